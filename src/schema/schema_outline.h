#pragma once
// A database's schema as the schema readers see it through the connection interface: tables
// and views with their result columns (ADO type, size, nullability, auto-increment), primary
// keys and indexes, and for Access files the saved queries with their SQL. Read with the
// same calls the readers make: one schema rowset per question and table, one empty SELECT
// per table.
#include <string>
#include <vector>

#include "data/connection.h"

namespace vareru::data {

struct OutlineColumn {
  std::string name;
  int32_t type = 0;
  int32_t size = 0;
  bool nullable = true;
  bool autoIncrement = false;
};

struct OutlineIndex {
  std::string name;
  bool unique = false;
  bool primaryKey = false;
  std::vector<std::string> columns;
};

struct OutlineTable {
  std::string schema;  // empty when the source has none
  std::string name;
  std::string type;    // "TABLE" or "VIEW"
  std::vector<OutlineColumn> columns;
  std::vector<std::string> primaryKey;
  std::vector<OutlineIndex> indexes;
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
