#pragma once
// Custom views: table entries of type "CUSTOMVIEW" whose fields are the columns of an SQL
// SELECT the user wrote, each with the table and field it shows (from the column source
// parser), optionally taking over the user's settings of those fields.
#include <cstdint>
#include <string>

namespace vareru::data {
class Connection;
}

namespace vareru {

class DIZ;
class DIZDatabase;
class DIZTable;

// LoadCustomView of DIZ: adds the view; ProjErr empty on success.
void LoadCustomView(DIZ& project, const std::string& tableName, const std::string& sql, bool copyFields);
// Opens `connStr`, adds the table entry and reads the view into it; 0 success, 1 not read
// (the entry is removed again), 3 connection error reported in ProjErr.
int16_t LoadADOCustomView(DIZDatabase& db, const std::string& connStr, const std::string& tableName,
                          const std::string& sql);
// Reads the view's columns through the open connection.
void Load_ADOCustomView(DIZTable& table, data::Connection& connection, const std::string& tableName,
                        const std::string& sql);
// The source name, table, field and alias flag of each field, from the view's SQL.
void ParseCustomSql(DIZTable& table);
// ParseCustomSql of DIZ: the view of that name in the current database.
void ParseCustomSql(DIZ& project, const std::string& tableName);

// The text the schema readers give a custom view named with a space on Oracle.
std::string oracleViewNameMessage(const std::string& name);

}  // namespace vareru
