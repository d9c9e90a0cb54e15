#pragma once
// A database's schema as the schema readers see it through the connection interface: tables
// and views with their result columns (ADO type, size, precision and scale, nullability,
// auto-increment, default), primary keys, indexes (with descending and expression key parts
// and the condition of a partial index) and foreign keys, and for Access files the saved
// queries with their SQL. Read with the same calls the readers make: one schema rowset per
// question and table, one empty SELECT per table. What it holds is what the database says:
// a view's columns are as nullable as its catalog says and never generate values.
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"

namespace vareru::data {

struct OutlineColumn {
  std::string name;
  int32_t type = 0;
  int32_t size = 0;
  int32_t precision = 0, scale = 0;  // for the exact numeric types (DECIMAL(10,2)); 0 otherwise
  bool nullable = true;
  bool autoIncrement = false;
  std::optional<std::string> defaultValue;  // as the catalog writes it
};

// One key part of an index: a column, or an expression (CREATE INDEX ... (lower(Name))).
struct OutlineKeyPart {
  std::string column;
  std::string expression;
  bool descending = false;
  // The column name or the expression, as shown.
  const std::string& shown() const { return column.empty() ? expression : column; }
};

struct OutlineIndex {
  std::string name;
  bool unique = false;
  bool primaryKey = false;
  std::vector<OutlineKeyPart> keys;
  std::string where;  // the condition of a partial index
};

struct OutlineForeignKey {
  std::string name;  // empty when the database does not name it
  std::vector<std::string> columns;
  std::string referencedSchema, referencedTable;
  std::vector<std::string> referencedColumns;
  std::string onUpdate, onDelete;  // "NO ACTION", "CASCADE", "SET NULL", ...
};

struct OutlineTable {
  std::string schema;  // empty when the source has none
  std::string name;
  std::string type;    // "TABLE" or "VIEW"
  std::vector<OutlineColumn> columns;
  std::vector<std::string> primaryKey;
  std::vector<OutlineIndex> indexes;
  std::vector<OutlineForeignKey> foreignKeys;
  std::string error;   // why the table could not be read, if it could not
};

struct OutlineQuery {
  std::string name;
  std::string kind;  // "select", "union", "crosstab", "append", ...
  bool view = false;
  std::string sql;
};

struct SchemaOutline {
  std::string dbmsName, dbmsVersion, providerName, providerVersion;
  std::vector<OutlineTable> tables;
  std::vector<OutlineQuery> queries;  // Access files only
};

// Reads the outline over an open connection. Provider errors while listing the tables are
// raised; a table that cannot be read keeps its error text and the others are still read.
// `accessPath` (the file of an Access connection) adds the saved queries.
SchemaOutline readSchemaOutline(Connection& connection, const std::string& accessPath = "");

}  // namespace vareru::data
