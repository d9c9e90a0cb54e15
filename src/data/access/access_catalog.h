#pragma once
// What an Access file holds, as both the ADO-shaped provider and the DAO-shaped classes see
// it: tables with their column and index definitions, saved queries with their SQL, and the
// columns a query returns (worked out from its SQL and the tables it reads).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/access/mdb_file.h"
#include "data/access/saved_queries.h"

namespace vareru::data {

struct SqlStatement;

// A relationship between two tables (MSysRelationships): the referencing table's columns and
// the referenced table's columns they point at, in order.
struct AccessRelationship {
  std::string name;
  std::string table, referencedTable;
  std::vector<std::string> columns, referencedColumns;
  bool enforced = true;  // referential integrity (a relationship drawn only for queries has none)
  bool cascadeUpdates = false, cascadeDeletes = false;
};

class AccessCatalog {
 public:
  // Opens a file; raises ProviderError when it cannot be read as an Access database.
  static std::shared_ptr<AccessCatalog> open(const std::string& path);
  // The catalog of a file already open.
  static std::shared_ptr<AccessCatalog> fromFile(std::shared_ptr<mdb::File> file);

  mdb::File& file() { return *file_; }
  // User and system tables (not linked ones), in catalog order.
  const std::vector<mdb::Object>& tableObjects() const { return tables_; }
  const std::vector<SavedQuery>& queries() const { return queries_; }
  const std::vector<AccessRelationship>& relationships() const { return relationships_; }
  const SavedQuery* query(const std::string& name) const;
  const mdb::Table& table(const std::string& name) { return file_->table(name); }
  bool hasTable(const std::string& name) const;

  // The columns a saved query returns. Each column's definition is the one of the table
  // field it shows; expressions get the type their operators and functions give.
  std::vector<mdb::Column> queryColumns(const std::string& queryName);
  // The same for any SELECT text.
  std::vector<mdb::Column> statementColumns(const SqlStatement& st, int depth = 0);

 private:
  std::shared_ptr<mdb::File> file_;
  std::vector<mdb::Object> tables_;
  std::vector<SavedQuery> queries_;
  std::vector<AccessRelationship> relationships_;
};

}  // namespace vareru::data
