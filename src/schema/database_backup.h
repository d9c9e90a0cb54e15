#pragma once
// A copy of a database's tables (or of one table) with every setting of the tables, their
// fields and charts, put back when a synchronisation stops half-way: a project is either
// brought up to date completely or left as it was, never saved half-updated.
#include <string>
#include <utility>
#include <vector>

#include "core/auto_object.h"

namespace vareru {

class AGProperties;
class DIZDatabase;
class DIZTable;

class DatabaseBackup {
 public:
  // Copies every table of the database.
  explicit DatabaseBackup(DIZDatabase& db);
  // Copies one table.
  DatabaseBackup(DIZDatabase& db, DIZTable& table);
  // Puts the copies back: the tables (or the one table) as they were when copied.
  void restore();

 private:
  using Settings = std::vector<std::pair<std::string, Variant>>;
  struct TableCopy {
    Settings table;
    std::vector<Settings> fields, charts;
  };
  static Settings copyOf(const AGProperties& bag);
  static void restoreInto(AGProperties& bag, const Settings& settings);
  static TableCopy copyOf(DIZTable& t);
  static void restoreInto(DIZTable& t, const TableCopy& copy);

  DIZDatabase& db_;
  bool whole_;
  std::string tableName_;
  std::vector<TableCopy> tables_;
};

}  // namespace vareru
