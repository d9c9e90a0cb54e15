#pragma once
// The ADO schema reader: the tables and views of an ODBC data source or a connection string,
// with their columns (ADO types, sizes, attributes, auto-increment), primary keys,
// nullability and single-column unique indexes, read through the ADO-shaped connection.
#include <cstdint>
#include <string>

namespace vareru::data {
class Field;
}

namespace vareru {

class SchemaTarget;
struct ColumnFacts;

struct AdoSource {
  std::string dbType;     // "ODBC" or "CONNECTIONSTRING"
  std::string dbName;     // the data source name ("ODBC")
  std::string uid, pwd;
  std::string connStr;    // the connection string (any type but "ODBC")
  std::string tableName;  // empty: a full load; else the one table or view to read
  std::string schema;     // the Oracle owner schema, or empty
};

// Reads into `target`. A full load writes the database settings, lists every table and view
// and shows its progress in the status window the caller opened; a single-table load reads
// that table only. Returns 0 on success, 1 when the connection did not open, 3 when an error
// was reported in ProjErr.
int16_t readAdoSchema(SchemaTarget& target, const AdoSource& source);

// What a column of an open recordset tells: name, type, defined size, attributes and the
// provider's ISAUTOINCREMENT.
ColumnFacts adoColumnFacts(data::Field& field);

}  // namespace vareru
