// The Access provider: ADO connections to .mdb/.accdb files read through mdbtools. Tables,
// columns, keys and indexes come from the file's table definitions; the views are the saved
// select queries; statements run on the file's rows (access_select.cpp).
#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "data/access/access_catalog.h"
#include "data/access/access_select.h"
#include "data/provider.h"

namespace vareru::data {

namespace {

// mdbtools reads Access files but cannot write them: a statement that would change the file
// is refused with the reason, instead of failing later as a syntax error.
void refuseWrites(const std::string& sql) {
  // Skips leading white space and opening parentheses so that "  (DELETE ..." still shows its
  // verb; the run of letters after them is taken as the verb.
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  // Lower-cased so that letter case does not matter: "  (Insert Into T" gives i past "  (", j at
  // the space after "Insert", and the verb "insert".
  std::string verb = text::lower(sql.substr(i, j - i));
  if (verb == "insert" || verb == "update" || verb == "delete" || verb == "create" || verb == "drop" ||
      verb == "alter")
    throw ProviderError(hr::Fail,
                        "Cannot update. Database or object is read-only: Access files are read here through "
                        "mdbtools, which cannot write them.",
                        "Vareru Access Provider");
}

// One connection per opened file; every catalog call answers from the AccessCatalog it shares, and
// every statement goes through the write check and then the select runner.
class AccessConnection : public ProviderConnection {
 public:
  explicit AccessConnection(std::shared_ptr<AccessCatalog> catalog) : catalog_(std::move(catalog)) {}

  ProviderInfo info() override {
    std::string v = catalog_->file().versionText();
    // Jet 3.0 is reported as "03.50.0000" and 4.0 as "04.00.0000"; any other version text only
    // gets ".0000" appended.
    std::string dbmsVersion = v == "3.0" ? "03.50.0000" : v == "4.0" ? "04.00.0000" : v + ".0000";
    return {"MS Jet", dbmsVersion, "mdbtools", mdb::File::libraryVersion()};
  }

  // The trailing timeout argument is not used.
  std::unique_ptr<RowSource> execute(const std::string& sql, int32_t) override {
    refuseWrites(sql);
    return runAccessSelect(*catalog_, sql, {});
  }
  std::unique_ptr<RowSource> executeBound(const std::string& sql, std::span<const BoundValue> params,
                                          int32_t) override {
    refuseWrites(sql);
    return runAccessSelect(*catalog_, sql, params);
  }
  bool readOnly() const override { return true; }
  // Transactions do nothing: no statement can change the file, so there is never anything to
  // commit or undo.
  void beginTransaction() override {}
  void commitTransaction() override {}
  void rollbackTransaction() override {}
  std::string quoteIdentifier(std::string_view name) override { return "[" + std::string(name) + "]"; }

  // The tables come first, in the catalog's order, then the saved queries that count as views; the
  // name filter is an exact, case-sensitive match.
  std::vector<TableEntry> tables(const CatalogFilter& f) override {
    std::vector<TableEntry> out;
    for (const auto& o : catalog_->tableObjects()) {
      if (f.table && *f.table != o.name) continue;
      // An object whose flags share any bit with this mask is listed as a system table.
      bool system = (o.flags & static_cast<int32_t>(0x80000002u)) != 0;
      out.push_back({std::nullopt, std::nullopt, o.name, system ? "SYSTEM TABLE" : "TABLE", ""});
    }
    for (const auto& q : catalog_->queries())
      if (q.isView() && (!f.table || *f.table == q.name)) out.push_back({std::nullopt, std::nullopt, q.name, "VIEW", ""});
    return out;
  }

  std::vector<ColumnEntry> columns(const CatalogFilter& f) override {
    std::vector<ColumnEntry> out;
    // Built on tables(f), so the same filter and order apply; views are described from the query's
    // columns and tables from their definitions.
    for (const auto& t : tables(f)) {
      std::vector<ColumnInfo> cols;
      std::vector<std::optional<std::string>> defaults;
      if (t.type == "VIEW") {
        // Each query column is wrapped in a one-column table because accessColumnInfo takes a
        // whole table; the empty default keeps defaults in step with cols.
        for (const auto& c : catalog_->queryColumns(t.name)) {
          mdb::Table one;
          one.columns.push_back(c);
          auto info = accessColumnInfo(one);
          cols.push_back(info.front());
          defaults.emplace_back();
        }
      } else {
        const mdb::Table* def = definition(t.name);
        // An unreadable table is left out instead of failing the whole listing.
        if (!def) continue;
        cols = accessColumnInfo(*def);
        for (const auto& c : def->columns) {
          // accessColumnInfo makes one entry per definition column in the same order, so
          // defaults[i] belongs to cols[i].
          auto it = c.properties.find("DefaultValue");
          defaults.push_back(it == c.properties.end() ? std::nullopt : std::optional<std::string>(it->second));
        }
        // Columns of a primary-key index are reported not nullable whatever their Required
        // property says.
        for (const auto& ix : def->indexes)
          if (ix.primary)
            for (auto& c : cols)
              if (std::find(ix.columns.begin(), ix.columns.end(), c.name) != ix.columns.end()) c.nullable = false;
      }
      // Ordinals start again at 1 for every table.
      int32_t ordinal = 0;
      for (size_t i = 0; i < cols.size(); ++i) {
        const ColumnInfo& c = cols[i];
        ColumnEntry e;
        e.table = t.name;
        e.name = c.name;
        e.ordinal = ++ordinal;
        e.defaultValue = defaults[i];
        e.nullable = c.nullable;
        e.dataType = c.type;
        bool isText = c.type == ado::VarWChar || c.type == ado::LongVarWChar || c.type == ado::WChar;
        // Only text columns report a maximum length; every other type reports 0.
        e.maxLength = isText ? c.definedSize : 0;
        e.precision = c.precision;
        e.scale = c.numericScale;
        e.autoIncrement = c.autoIncrement;
        out.push_back(std::move(e));
      }
    }
    return out;
  }

  // One entry per column of each primary index, numbered from 1 in the index's column order, with
  // the index name as the key name.
  std::vector<KeyEntry> primaryKeys(const CatalogFilter& f) override {
    std::vector<KeyEntry> out;
    for (const auto& t : tables(f)) {
      if (t.type == "VIEW") continue;
      const mdb::Table* def = definition(t.name);
      if (!def) continue;
      for (const auto& ix : def->indexes) {
        if (!ix.primary) continue;
        int32_t n = 0;
        for (const auto& c : ix.columns) out.push_back({std::nullopt, std::nullopt, t.name, c, ++n, ix.name});
      }
    }
    return out;
  }

  std::vector<IndexEntry> indexes(const CatalogFilter& f) override {
    std::vector<IndexEntry> out;
    for (const auto& t : tables(f)) {
      if (t.type == "VIEW") continue;
      const mdb::Table* def = definition(t.name);
      if (!def) continue;
      for (const auto& ix : def->indexes) {
        // One row per column of each index; a column without a descending flag counts as
        // ascending.
        for (size_t k = 0; k < ix.columns.size(); ++k) {
          IndexEntry e;
          e.table = t.name;
          e.indexName = ix.name;
          e.unique = ix.unique;
          e.primaryKey = ix.primary;
          e.ordinal = static_cast<int32_t>(k + 1);
          e.column = ix.columns[k];
          e.descending = k < ix.descending.size() && ix.descending[k];
          out.push_back(std::move(e));
        }
      }
    }
    return out;
  }

  // The relationships that enforce referential integrity, as Jet's own provider lists them.
  std::vector<ForeignKeyEntry> foreignKeys(const CatalogFilter& f) override {
    std::vector<ForeignKeyEntry> out;
    for (const auto& r : catalog_->relationships()) {
      // The filter names the referencing table, not the referenced one.
      if (!r.enforced || (f.table && *f.table != r.table)) continue;
      for (size_t i = 0; i < r.columns.size(); ++i) {
        ForeignKeyEntry e;
        e.pkTable = r.referencedTable;
        // referencedColumns[i] pairs with columns[i], so it must hold at least as many names as
        // columns.
        e.pkColumn = r.referencedColumns[i];
        e.fkTable = r.table;
        e.fkColumn = r.columns[i];
        e.ordinal = static_cast<int32_t>(i + 1);
        e.updateRule = r.cascadeUpdates ? "CASCADE" : "NO ACTION";
        e.deleteRule = r.cascadeDeletes ? "CASCADE" : "NO ACTION";
        e.fkName = r.name;
        out.push_back(std::move(e));
      }
    }
    return out;
  }

  // The same names as the VIEW rows of an unfiltered tables().
  std::vector<std::string> views() override {
    std::vector<std::string> out;
    for (const auto& q : catalog_->queries())
      if (q.isView()) out.push_back(q.name);
    return out;
  }

 private:
  // A table's definition, or null when it cannot be read: one damaged table leaves the
  // others readable.
  const mdb::Table* definition(const std::string& name) {
    try {
      // The catalog raises ProviderError for a table it cannot read; that becomes null here, and
      // callers skip the table.
      return &catalog_->table(name);
    } catch (const ProviderError&) {
      return nullptr;
    }
  }

  std::shared_ptr<AccessCatalog> catalog_;
};

}  // namespace

std::shared_ptr<ProviderConnection> openAccess(const ConnectionString& cs, const OpenOptions&) {
  // "Data Source" or "DBQ" name the file; a missing or empty value is refused before anything is
  // opened.
  auto path = cs.getAny({"Data Source", "DBQ"});
  if (!path || path->empty())
    throw ProviderError(hr::Fail, "The connection string names no database file (Data Source).", "Vareru Access Provider");
  // AccessCatalog::open reads the file; the connection keeps the catalog through a shared pointer.
  return std::make_shared<AccessConnection>(AccessCatalog::open(*path));
}

}  // namespace vareru::data
