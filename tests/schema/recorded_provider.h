#pragma once
// A provider that replays the catalog of a DBMS this machine does not run (SQL Server,
// Oracle): tables, columns, keys and indexes as their providers report them, and the empty
// SELECT of each table. It answers the connection strings a test names and records every
// connection string opened and every statement run.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/provider.h"

namespace vareru::test {

struct RecordedTable {
  std::string schema;  // empty: none
  std::string name;
  std::string type = "TABLE";
  std::vector<data::ColumnInfo> columns;
  std::vector<std::string> key;
  std::vector<std::string> notNull;
  std::vector<data::IndexEntry> indexes;  // table, schema filled in by the provider
};

inline data::ColumnInfo recordedColumn(const std::string& name, int32_t type, int32_t size, bool nullable = true,
                                       bool autoIncrement = false) {
  data::ColumnInfo c;
  c.name = name;
  c.type = type;
  c.definedSize = size;
  c.nullable = nullable;
  c.autoIncrement = autoIncrement;
  c.updatable = !autoIncrement;
  return c;
}

struct RecordedDatabase {
  data::ProviderInfo info;
  std::vector<RecordedTable> tables;
  std::vector<std::string> opened;      // connection strings, in order
  std::vector<std::string> statements;  // SQL run, in order
};

class RecordedConnection : public data::ProviderConnection {
 public:
  explicit RecordedConnection(std::shared_ptr<RecordedDatabase> db) : db_(std::move(db)) {}

  data::ProviderInfo info() override { return db_->info; }

  std::unique_ptr<data::RowSource> execute(const std::string& sql, int32_t) override {
    db_->statements.push_back(sql);
    // The table named before " WHERE 0=1", its quote characters dropped.
    std::string bare;
    for (char c : sql)
      if (c != '[' && c != ']' && c != '"' && c != '`') bare += c;
    for (const auto& t : db_->tables) {
      std::string from = " " + (t.schema.empty() ? "" : t.schema + ".") + t.name + " WHERE 0=1";
      if (bare.size() >= from.size() && bare.compare(bare.size() - from.size(), from.size(), from) == 0)
        return std::make_unique<data::MemoryRowSource>(t.columns, std::vector<std::vector<Variant>>{});
    }
    throw data::ProviderError(data::hr::NoSuchTable, "Invalid object name in: " + sql, "Recorded provider");
  }

  std::vector<data::TableEntry> tables(const data::CatalogFilter& f) override {
    std::vector<data::TableEntry> out;
    for (const auto& t : db_->tables)
      if (matches(f, t)) out.push_back({std::nullopt, schemaOf(t), t.name, t.type, ""});
    return out;
  }

  std::vector<data::ColumnEntry> columns(const data::CatalogFilter& f) override {
    std::vector<data::ColumnEntry> out;
    for (const auto& t : db_->tables) {
      if (!matches(f, t)) continue;
      int32_t ordinal = 0;
      for (const auto& c : t.columns) {
        data::ColumnEntry e;
        e.schema = schemaOf(t);
        e.table = t.name;
        e.name = c.name;
        e.ordinal = ++ordinal;
        e.nullable = std::find(t.notNull.begin(), t.notNull.end(), c.name) == t.notNull.end();
        e.dataType = c.type;
        out.push_back(std::move(e));
      }
    }
    return out;
  }

  std::vector<data::KeyEntry> primaryKeys(const data::CatalogFilter& f) override {
    std::vector<data::KeyEntry> out;
    for (const auto& t : db_->tables) {
      if (!matches(f, t)) continue;
      int32_t ordinal = 0;
      for (const auto& k : t.key) out.push_back({std::nullopt, schemaOf(t), t.name, k, ++ordinal, "PK_" + t.name});
    }
    return out;
  }

  std::vector<data::IndexEntry> indexes(const data::CatalogFilter& f) override {
    std::vector<data::IndexEntry> out;
    for (const auto& t : db_->tables) {
      if (!matches(f, t)) continue;
      for (auto x : t.indexes) {
        x.schema = schemaOf(t);
        x.table = t.name;
        out.push_back(std::move(x));
      }
    }
    return out;
  }

 private:
  static std::optional<std::string> schemaOf(const RecordedTable& t) {
    return t.schema.empty() ? std::nullopt : std::optional<std::string>(t.schema);
  }
  static bool matches(const data::CatalogFilter& f, const RecordedTable& t) {
    return (!f.table || *f.table == t.name) && (!f.schema || *f.schema == t.schema);
  }
  std::shared_ptr<RecordedDatabase> db_;
};

// Answers the connection strings for which `accepts` is true with the recorded database.
inline data::ProviderOpener recordedOpener(std::shared_ptr<RecordedDatabase> db,
                                           std::function<bool(const data::ConnectionString&)> accepts) {
  return [db, accepts](const data::ConnectionString& cs, const data::OpenOptions&)
             -> std::shared_ptr<data::ProviderConnection> {
    if (!accepts(cs)) return nullptr;
    db->opened.push_back(cs.text());
    return std::make_shared<RecordedConnection>(db);
  };
}

}  // namespace vareru::test
