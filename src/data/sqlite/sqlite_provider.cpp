// The SQLite provider: a database file opened natively with libsqlite3. The catalog comes from
// sqlite_master and the table_info / index_list / index_info pragmas; result columns take their
// ADO type from the declared type of the column they come from.
#include <sqlite3.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "core/text.h"
#include "core/variant_convert.h"
#include "data/provider.h"
#include "data/sql/sql_lexer.h"
#include "data/sqlite/sqlite_types.h"
#include "data/value_text.h"

namespace vareru::data {

namespace {

// Source name put in every ErrorRecord this provider raises.
constexpr const char* kSource = "Vareru SQLite Provider";
// The size reported for a text column declared without a length.
constexpr int32_t kUnboundedTextSize = 2147483647;

using Clock = std::chrono::steady_clock;

// Deleters that let unique_ptr close the database and finalize statements on every exit path,
// exceptions included.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& context = "") {
  int32_t number = hr::Fail;
  // With a connection the message is its latest error text; without one, SQLite's generic text for
  // the code.
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Extended result codes keep the primary code in the low byte, so masking lets every variant of
  // a code match the tests below.
  int primary = rc & 0xff;
  // An interrupt comes from progress returning 1 after the deadline, so it is reported as a
  // time-out with a fixed message.
  if (primary == SQLITE_INTERRUPT) {
    number = hr::Timeout;
    message = "Query timeout expired";
  } else if (primary == SQLITE_ERROR) {
    // Plain SQL errors are split by SQLite's message text into a missing table and any other
    // command error.
    number = message.starts_with("no such table") ? hr::NoSuchTable : hr::CommandError;
  } else if (primary == SQLITE_AUTH || primary == SQLITE_PERM) {
    number = hr::LoginFailed;
  }
  // context is appended as given, with no separator.
  if (!context.empty()) message += context;
  throw ProviderError({ErrorRecord{number, message, kSource, "", rc}});
}

// A NULL value gives an empty string; the byte count is used so text holding zero bytes is kept
// whole.
std::string columnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// What the catalog knows about one table, read once per table and kept for the connection's
// life, so reading a thousand tables runs each pragma once per table.
struct TableFacts {
  bool isView = false;
  struct Column {
    std::string name, declared;
    bool notNull = false;
    int pk = 0;  // position in the primary key from 1, 0 when not part of it
    std::optional<std::string> defaultValue;
  };
  std::vector<Column> columns;
  std::string rowidAlias;  // the INTEGER PRIMARY KEY column (auto-increment), if any
  struct Index {
    std::string name;
    bool unique = false;
    bool primaryKey = false;
    std::vector<std::string> columns;      // "" for a key part that is an expression
    std::vector<std::string> expressions;  // that expression, "" for a column
    std::vector<bool> descending;
    std::string where;                     // a partial index's condition
  };
  std::vector<Index> indexes;
  struct ForeignKey {
    std::string table;  // the referenced table
    std::vector<std::string> from, to;
    std::string onUpdate, onDelete;
  };
  std::vector<ForeignKey> foreignKeys;
};

// The key parts and the condition of a CREATE INDEX statement as they were written: the
// pragmas give no text for a key part that is an expression, nor a partial index's WHERE.
struct IndexText {
  std::vector<std::string> parts;  // without ASC/DESC and COLLATE
  std::string where;
};

// Returns no parts when the text cannot be tokenized or has no ( after ON; the caller then leaves
// expressions empty because the part count does not match.
IndexText indexText(std::string_view sql) {
  IndexText out;
  std::vector<Token> toks;
  try {
    toks = tokenizeSql(sql, DBMSKind::Other);
  } catch (const SqlSyntaxError&) {
    return out;
  }
  // Trailing end markers and semicolons are dropped so toks.back() is the last real token of a
  // WHERE condition.
  while (!toks.empty() && (toks.back().kind == TokenKind::End || (toks.back().kind == TokenKind::Symbol && toks.back().text == ";")))
    toks.pop_back();
  auto isWord = [&](size_t i, const char* w) { return i < toks.size() && toks[i].kind == TokenKind::Word && text::iequals(toks[i].text, w); };
  auto isSymbol = [&](size_t i, const char* c) { return i < toks.size() && toks[i].kind == TokenKind::Symbol && toks[i].text == c; };
  size_t i = 0;
  while (i < toks.size() && !isWord(i, "ON")) ++i;
  while (i < toks.size() && !isSymbol(i, "(")) ++i;
  if (i >= toks.size()) return out;
  auto part = [&](size_t from, size_t to) {  // tokens [from, to)
    // ASC/DESC is removed before COLLATE because it is written after it: lower(name) COLLATE
    // NOCASE DESC becomes lower(name).
    if (to > from && (isWord(to - 1, "ASC") || isWord(to - 1, "DESC"))) --to;
    // to > from + 2 requires at least one expression token before COLLATE and its name.
    if (to > from + 2 && isWord(to - 2, "COLLATE")) to -= 2;
    if (to <= from) return std::string();
    // The part is cut from the original text by token spans, so spacing and quoting stay as
    // written.
    return std::string(sql.substr(toks[from].begin, toks[to - 1].end - toks[from].begin));
  };
  int depth = 0;
  size_t begin = i + 1, end = toks.size();
  // depth counts parentheses; only commas at depth 1 separate key parts, so the comma in substr(a,
  // 1) stays inside its part.
  for (size_t k = i; k < toks.size(); ++k) {
    if (isSymbol(k, "(")) {
      ++depth;
    } else if (isSymbol(k, ")") && --depth == 0) {
      out.parts.push_back(part(begin, k));
      end = k + 1;
      break;
    } else if (isSymbol(k, ",") && depth == 1) {
      out.parts.push_back(part(begin, k));
      begin = k + 1;
    }
  }
  // A partial index has WHERE right after the list; its condition runs to the end of the last
  // token.
  if (isWord(end, "WHERE") && end + 1 < toks.size())
    out.where = std::string(sql.substr(toks[end + 1].begin, toks.back().end - toks[end + 1].begin));
  return out;
}

class SqliteRows;

class SqliteConnection : public ProviderConnection {
 public:
  // SQLite calls progress every 10000 virtual machine steps; it returns 1 once the deadline has
  // passed, which interrupts the statement.
  explicit SqliteConnection(Db db) : db_(std::move(db)) {
    sqlite3_progress_handler(db_.get(), 10000, &SqliteConnection::progress, this);
  }

  ProviderInfo info() override {
    return {"SQLite", sqlite3_libversion(), "SQLite", sqlite3_libversion()};
  }

  std::unique_ptr<RowSource> execute(const std::string& sql, int32_t timeoutSeconds) override;
  std::unique_ptr<RowSource> executeBound(const std::string& sql, std::span<const BoundValue> params,
                                          int32_t timeoutSeconds) override;
  int64_t rowsAffected() override { return sqlite3_changes64(db_.get()); }
  std::optional<int64_t> lastInsertId() override { return sqlite3_last_insert_rowid(db_.get()); }
  // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown database name,
  // so only 1 counts.
  bool readOnly() const override { return sqlite3_db_readonly(db_.get(), "main") == 1; }

  std::vector<TableEntry> tables(const CatalogFilter& f) override {
    std::vector<TableEntry> out;
    // ?1 IS NULL lets one statement serve filtered and unfiltered listings; the ORDER BY puts
    // sqlite_ names last, escaping _ so LIKE takes it literally rather than as any character.
    Stmt s = prepare(
        "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND (?1 IS NULL OR name = ?1) "
        "ORDER BY CASE WHEN name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 1 ELSE 0 END, type, name");
    bindOptional(s.get(), 1, f.table);
    while (step(s.get())) {
      TableEntry t;
      t.name = columnText(s.get(), 0);
      // Names starting with sqlite_ are SQLite's own tables and are reported as system tables.
      bool system = t.name.starts_with("sqlite_");
      t.type = columnText(s.get(), 1) == "view" ? "VIEW" : (system ? "SYSTEM TABLE" : "TABLE");
      out.push_back(std::move(t));
    }
    // sqlite_master is added only for an unfiltered listing.
    if (!f.table || *f.table == "sqlite_master") {
      // The catalog table itself is not listed in itself.
      if (!f.table) out.push_back({std::nullopt, std::nullopt, "sqlite_master", "SYSTEM TABLE", ""});
    }
    return out;
  }

  std::vector<ColumnEntry> columns(const CatalogFilter& f) override {
    std::vector<ColumnEntry> out;
    for (const std::string& name : tableNames(f)) {
      const TableFacts& t = facts(name);
      int32_t ordinal = 0;
      for (const auto& c : t.columns) {
        DeclaredType d = sqliteDeclaredType(c.declared);
        ColumnEntry e;
        e.table = name;
        e.name = c.name;
        e.ordinal = ++ordinal;
        e.defaultValue = c.defaultValue;
        // Primary key columns are reported non-nullable even when NOT NULL was not written.
        e.nullable = !c.notNull && c.pk == 0;
        e.dataType = d.adoType;
        e.maxLength = textSize(d);
        e.precision = d.precision;
        e.scale = d.scale;
        // The emptiness test keeps a table with no rowid alias from matching a column with an
        // empty name.
        e.autoIncrement = c.name == t.rowidAlias && !t.rowidAlias.empty();
        e.typeName = c.declared;
        out.push_back(std::move(e));
      }
    }
    return out;
  }

  std::vector<KeyEntry> primaryKeys(const CatalogFilter& f) override {
    std::vector<KeyEntry> out;
    for (const std::string& name : tableNames(f)) {
      const TableFacts& t = facts(name);
      if (t.isView) continue;
      // The map orders key columns by their position in the key, not by their position in the
      // table.
      std::map<int, std::string> byPosition;
      for (const auto& c : t.columns)
        if (c.pk > 0) byPosition[c.pk] = c.name;
      std::string keyName;
      // The name comes from the index marked as primary key; for a rowid key that is the PRIMARY
      // KEY entry facts adds.
      for (const auto& ix : t.indexes)
        if (ix.primaryKey) keyName = ix.name;
      for (const auto& [pos, col] : byPosition) out.push_back({std::nullopt, std::nullopt, name, col, pos, keyName});
    }
    return out;
  }

  std::vector<IndexEntry> indexes(const CatalogFilter& f) override {
    std::vector<IndexEntry> out;
    for (const std::string& name : tableNames(f)) {
      const TableFacts& t = facts(name);
      for (const auto& ix : t.indexes) {
        // One entry per key column, numbered from 1.
        for (size_t k = 0; k < ix.columns.size(); ++k) {
          IndexEntry e;
          e.table = name;
          e.indexName = ix.name;
          e.unique = ix.unique;
          e.primaryKey = ix.primaryKey;
          e.ordinal = static_cast<int32_t>(k + 1);
          e.column = ix.columns[k];
          // expressions is filled only for expression or partial indexes, so the size check keeps
          // the read in range and other entries keep their default.
          if (k < ix.expressions.size()) e.expression = ix.expressions[k];
          if (k < ix.descending.size()) e.descending = ix.descending[k];
          e.filter = ix.where;
          out.push_back(std::move(e));
        }
      }
    }
    return out;
  }

  std::vector<ForeignKeyEntry> foreignKeys(const CatalogFilter& f) override {
    std::vector<ForeignKeyEntry> out;
    for (const std::string& name : tableNames(f)) {
      for (const auto& k : facts(name).foreignKeys) {
        // A key that names no columns of its parent points at the parent's primary key.
        std::vector<std::string> to = k.to;
        if (std::all_of(to.begin(), to.end(), [](const std::string& c) { return c.empty(); })) {
          std::map<int, std::string> key;
          // A parent that cannot be read leaves key empty, so the referenced columns come out as
          // empty names instead of failing the whole listing.
          try {
            for (const auto& c : facts(k.table).columns)
              if (c.pk > 0) key[c.pk] = c.name;
          } catch (const ProviderError&) {
          }
          to.clear();
          for (const auto& [pos, c] : key) to.push_back(c);
          // resize makes to exactly as long as from, padding with empty names or dropping extras,
          // so to[i] below stays in range.
          to.resize(k.from.size());
        }
        for (size_t i = 0; i < k.from.size(); ++i) {
          ForeignKeyEntry e;
          e.pkTable = k.table;
          e.pkColumn = to[i];
          e.fkTable = name;
          e.fkColumn = k.from[i];
          e.ordinal = static_cast<int32_t>(i + 1);
          e.updateRule = k.onUpdate;
          e.deleteRule = k.onDelete;
          out.push_back(std::move(e));
        }
      }
    }
    return out;
  }

  sqlite3* db() const { return db_.get(); }
  // The facts of a table, read on first use.
  const TableFacts& facts(const std::string& table);
  int32_t textSize(const DeclaredType& d) const {
    // Text declared without a length reports kUnboundedTextSize; long text a fixed size; every
    // other type 0.
    if (d.adoType == ado::VarWChar || d.adoType == ado::WChar) return d.size ? d.size : kUnboundedTextSize;
    if (d.adoType == ado::LongVarWChar) return 1073741823;
    return 0;
  }

  // On failure the statement, possibly null, is finalized before fail throws, so nothing is left
  // open.
  Stmt prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      fail(db_.get(), rc);
    }
    return Stmt(s);
  }
  // Any code other than ROW or DONE throws through fail, so callers only see true for a row or
  // false for the end.
  bool step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_.get(), rc);
  }
  void setDeadline(int32_t seconds) {
    // A timeout of zero or less means no deadline: time_point::max() is never passed, so progress
    // never interrupts.
    deadline_ = seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
  }
  void clearDeadline() { deadline_ = Clock::time_point::max(); }

 private:
  static int progress(void* self) {
    return Clock::now() > static_cast<SqliteConnection*>(self)->deadline_ ? 1 : 0;
  }
  static void bindOptional(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
    if (v) sqlite3_bind_text(s, i, v->c_str(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, i);
  }
  std::vector<std::string> tableNames(const CatalogFilter& f) {
    // With a filter the name must match exactly, and an unknown table gives an empty list instead
    // of an error.
    if (f.table) {
      std::vector<std::string> one;
      Stmt s = prepare("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1");
      bindOptional(s.get(), 1, f.table);
      while (step(s.get())) one.push_back(columnText(s.get(), 0));
      return one;
    }
    std::vector<std::string> all;
    // Without a filter the list reuses tables() and drops the sqlite_master entry it appends.
    for (auto& t : tables(f))
      if (t.name != "sqlite_master") all.push_back(t.name);
    return all;
  }

  Db db_;
  // Read by progress on every callback; max() whenever no timed step is running.
  Clock::time_point deadline_ = Clock::time_point::max();
  // Facts by exact table name; std::map keeps references to its values valid across later inserts,
  // so an earlier result stays usable while facts reads another table.
  std::map<std::string, TableFacts> facts_;
  // Catalog statements prepared on the first call of facts and reused for every table by reset and
  // rebind.
  Stmt tableInfo_, indexList_, indexInfo_, indexSql_, foreignKeyList_, tableType_;
};

const TableFacts& SqliteConnection::facts(const std::string& table) {
  auto it = facts_.find(table);
  if (it != facts_.end()) return it->second;
  // All six are prepared together, so a null tableInfo_ means none exist yet.
  if (!tableInfo_) {
    tableInfo_ = prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    // origin is 'pk' for the index behind a PRIMARY KEY constraint, and partial is 1 for an index
    // with a WHERE condition.
    indexList_ = prepare("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) ORDER BY seq DESC");
    // key = 1 keeps only the key columns and drops the auxiliary rowid columns; cid is -2 for an
    // expression, whose name is NULL.
    indexInfo_ = prepare("SELECT name, \"desc\", cid FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
    indexSql_ = prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    foreignKeyList_ = prepare(
        "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1) ORDER BY id, seq");
    tableType_ = prepare("SELECT type FROM sqlite_master WHERE name = ?1");
  }
  TableFacts t;
  // Resetting first also recovers a shared statement left mid-run when step threw; the reset after
  // the rows frees its read state.
  auto run = [&](sqlite3_stmt* s, const std::string& arg, auto&& onRow) {
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, arg.c_str(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    while (step(s)) onRow(s);
    sqlite3_reset(s);
  };
  run(tableType_.get(), table, [&](sqlite3_stmt* s) { t.isView = columnText(s, 0) == "view"; });
  run(tableInfo_.get(), table, [&](sqlite3_stmt* s) {
    TableFacts::Column c;
    c.name = columnText(s, 0);
    c.declared = columnText(s, 1);
    c.notNull = sqlite3_column_int(s, 2) != 0;
    if (sqlite3_column_type(s, 3) != SQLITE_NULL) c.defaultValue = columnText(s, 3);
    c.pk = sqlite3_column_int(s, 4);
    t.columns.push_back(std::move(c));
  });
  bool pkIndex = false;
  std::vector<bool> partial;
  run(indexList_.get(), table, [&](sqlite3_stmt* s) {
    TableFacts::Index ix;
    ix.name = columnText(s, 0);
    ix.unique = sqlite3_column_int(s, 1) != 0;
    ix.primaryKey = columnText(s, 2) == "pk";
    // partial is kept beside indexes by position for the loop below.
    partial.push_back(sqlite3_column_int(s, 3) != 0);
    pkIndex = pkIndex || ix.primaryKey;
    t.indexes.push_back(std::move(ix));
  });
  for (size_t n = 0; n < t.indexes.size(); ++n) {
    TableFacts::Index& ix = t.indexes[n];
    bool anyExpression = false;
    run(indexInfo_.get(), ix.name, [&](sqlite3_stmt* s) {
      ix.columns.push_back(columnText(s, 0));
      ix.descending.push_back(sqlite3_column_int(s, 1) != 0);
      anyExpression = anyExpression || sqlite3_column_int(s, 2) == -2;
    });
    // Only expression or partial indexes need their CREATE INDEX text; the others keep empty
    // expressions and where.
    if (!anyExpression && !partial[n]) continue;
    IndexText written;
    run(indexSql_.get(), ix.name, [&](sqlite3_stmt* s) { written = indexText(columnText(s, 0)); });
    ix.where = written.where;
    ix.expressions.resize(ix.columns.size());
    if (written.parts.size() == ix.columns.size())
      for (size_t k = 0; k < ix.columns.size(); ++k)
        if (ix.columns[k].empty()) ix.expressions[k] = written.parts[k];
  }
  int lastKey = -1;
  run(foreignKeyList_.get(), table, [&](sqlite3_stmt* s) {
    // Rows of one key share its id and come in column order.
    int id = sqlite3_column_int(s, 0);
    // A new id starts a new key; the emptiness test covers the first row.
    if (id != lastKey || t.foreignKeys.empty()) {
      lastKey = id;
      t.foreignKeys.push_back({columnText(s, 1), {}, {}, columnText(s, 4), columnText(s, 5)});
    }
    t.foreignKeys.back().from.push_back(columnText(s, 2));
    t.foreignKeys.back().to.push_back(columnText(s, 3));
  });
  // A single-column key declared exactly INTEGER is the rowid itself: SQLite numbers new rows
  // in it, and no index is built for it. It is shown as a unique primary key index so that
  // readers see the same key every other database reports.
  int pkCount = 0;
  const TableFacts::Column* pkColumn = nullptr;
  for (const auto& c : t.columns)
    if (c.pk > 0) {
      ++pkCount;
      pkColumn = &c;
    }
  // A view or a key that already has its own index is left alone; the declared type must be
  // exactly INTEGER, so an INT or BIGINT key gets no entry here.
  if (!t.isView && pkCount == 1 && !pkIndex && text::iequals(pkColumn->declared, "INTEGER")) {
    t.rowidAlias = pkColumn->name;
    // Inserted first so it leads the index list; its one column is ascending and not an
    // expression.
    t.indexes.insert(t.indexes.begin(), TableFacts::Index{"PRIMARY KEY", true, true, {pkColumn->name}, {""}, {false}, {}});
  }
  // The cached entry's reference lives as long as the connection.
  return facts_.emplace(table, std::move(t)).first->second;
}

class SqliteRows : public RowSource {
 public:
  SqliteRows(std::shared_ptr<SqliteConnection> owner, Stmt stmt, int32_t timeout)
      : owner_(std::move(owner)), conn_(*owner_), stmt_(std::move(stmt)) {
    sqlite3_stmt* s = stmt_.get();
    int n = sqlite3_column_count(s);
    // The deadline covers only the first step; later fetches run without one.
    conn_.setDeadline(timeout);
    try {
      // The first step runs the statement, so its errors (and time-outs) belong to the open.
      hasRow_ = conn_.step(s);
    } catch (...) {
      conn_.clearDeadline();
      throw;
    }
    conn_.clearDeadline();
    // Columns are described after the first step so an expression's type can come from its first
    // value.
    for (int i = 0; i < n; ++i) columns_.push_back(describe(i));
  }

  const std::vector<ColumnInfo>& columns() const override { return columns_; }

  bool fetch(std::vector<Variant>& row) override {
    if (!hasRow_) return false;
    sqlite3_stmt* s = stmt_.get();
    row.clear();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row.push_back(value(i));
    // Values are read before stepping because the step replaces the current row; a failing later
    // row raises from this fetch.
    hasRow_ = conn_.step(s);
    return true;
  }

 private:
  ColumnInfo describe(int i) {
    sqlite3_stmt* s = stmt_.get();
    ColumnInfo c;
    c.name = sqlite3_column_name(s, i) ? sqlite3_column_name(s, i) : "";
    const char* decl = sqlite3_column_decltype(s, i);
    const char* table = sqlite3_column_table_name(s, i);
    const char* origin = sqlite3_column_origin_name(s, i);
    // Used for a column with no declared type when there is no first row or its first value is
    // text or NULL.
    DeclaredType d{ado::VarWChar, 0, 0, 0};
    if (decl) {
      d = sqliteDeclaredType(decl);
    } else if (hasRow_) {
      // An expression has no declared type: its first value tells what it holds.
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: d = {ado::Integer, 0, 10, 0}; break;
        case SQLITE_FLOAT: d = {ado::Double, 0, 15, 0}; break;
        case SQLITE_BLOB: d = {ado::LongVarBinary, 0, 0, 0}; break;
        default: break;
      }
    }
    c.type = d.adoType;
    c.precision = d.precision;
    c.numericScale = d.scale;
    c.definedSize = definedSize(d);
    // Both names exist only for a result column taken straight from a table column; expressions
    // keep the defaults.
    if (table && origin) {
      c.baseTable = table;
      c.baseColumn = origin;
      const TableFacts& t = conn_.facts(table);
      for (const auto& col : t.columns)
        if (col.name == origin) {
          c.nullable = !col.notNull && col.pk == 0;
          c.keyColumn = col.pk > 0;
        }
      c.autoIncrement = !t.rowidAlias.empty() && t.rowidAlias == origin;
      // Rows of a view and the rowid alias, which SQLite numbers itself, are marked not updatable.
      c.updatable = !t.isView && !c.autoIncrement;
    }
    return c;
  }

  int32_t definedSize(const DeclaredType& d) const {
    if (d.adoType == ado::LongVarBinary) return 2147483647;
    if (int32_t fixed = adoFixedSize(d.adoType)) return fixed;
    return conn_.textSize(d);
  }

  Variant value(int i) {
    sqlite3_stmt* s = stmt_.get();
    int storage = sqlite3_column_type(s, i);
    if (storage == SQLITE_NULL) return Variant::null();
    int32_t type = columns_[static_cast<size_t>(i)].type;
    // A BLOB is returned as bytes whatever the declared type.
    if (storage == SQLITE_BLOB) {
      return byteArray(sqlite3_column_blob(s, i), static_cast<size_t>(sqlite3_column_bytes(s, i)));
    }
    if (storage == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(s, i);
      switch (type) {
        case ado::Boolean: return Variant(v != 0);
        // A whole number in a currency column is scaled into Currency's fixed-point form.
        case ado::Currency: return Variant(Currency{v * Currency::kScale});
        case ado::Double: case ado::Numeric: return Variant(static_cast<double>(v));
        // Numbers in date columns are taken as Date serial values.
        case ado::DBTimeStamp: case ado::DBDate: case ado::DBTime: return Variant(Date{static_cast<double>(v)});
        default: break;
      }
      // Values outside the int32 range become double, for example 3000000000; SmallInt and
      // UnsignedTinyInt narrow only when the value fits, else it stays int32.
      if (v >= INT32_MIN && v <= INT32_MAX) {
        if (type == ado::SmallInt && v >= INT16_MIN && v <= INT16_MAX) return Variant(static_cast<int16_t>(v));
        if (type == ado::UnsignedTinyInt && v >= 0 && v <= 255) return Variant(static_cast<uint8_t>(v));
        return Variant(static_cast<int32_t>(v));
      }
      return Variant(static_cast<double>(v));
    }
    if (storage == SQLITE_FLOAT) {
      double d = sqlite3_column_double(s, i);
      // Inside the bounded range a currency float is rounded half away from zero to the
      // fixed-point scale; outside it the plain double is returned.
      if (type == ado::Currency && d > -9.2e14 && d < 9.2e14)
        return Variant(Currency{static_cast<int64_t>(d * Currency::kScale + (d < 0 ? -0.5 : 0.5))});
      if (type == ado::Single) return Variant(static_cast<float>(d));
      return Variant(d);
    }
    std::string t = columnText(s, i);
    // Text in date, currency or boolean columns is converted when it parses; any other text, or a
    // failed parse, stays a string.
    switch (type) {
      case ado::DBTimeStamp: case ado::DBDate: case ado::DBTime:
        if (auto d = parseIsoDateTime(t)) return Variant(Date{*d});
        break;
      case ado::Currency:
        if (auto c = parseCurrency(t)) return Variant(*c);
        break;
      case ado::Boolean:
        if (text::iequals(t, "true")) return Variant(true);
        if (text::iequals(t, "false")) return Variant(false);
        break;
      default: break;
    }
    return Variant(std::move(t));
  }

  std::shared_ptr<SqliteConnection> owner_;  // keeps the database open while rows are read
  SqliteConnection& conn_;
  Stmt stmt_;
  bool hasRow_ = false;
  std::vector<ColumnInfo> columns_;
};

std::unique_ptr<RowSource> SqliteConnection::execute(const std::string& sql, int32_t timeoutSeconds) {
  // Several statements may be given; all but the last run for their effect.
  const char* tail = sql.c_str();
  const char* end = sql.c_str() + sql.size();
  Stmt last;
  while (tail < end) {
    sqlite3_stmt* s = nullptr;
    // tail moves past each prepared statement, so the loop walks the text one statement at a time.
    int rc = sqlite3_prepare_v2(db_.get(), tail, static_cast<int>(end - tail), &s, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      fail(db_.get(), rc);
    }
    if (!s) continue;  // white space or a comment
    // The previous statement runs to completion, under its own deadline, once the next one is
    // prepared; the last is left for SqliteRows to run.
    if (last) {
      setDeadline(timeoutSeconds);
      try {
        while (step(last.get())) {}
      } catch (...) {
        clearDeadline();
        // s is not owned by last yet, so it is finalized by hand before rethrowing.
        sqlite3_finalize(s);
        throw;
      }
      clearDeadline();
    }
    last.reset(s);
  }
  // Text holding only white space or comments prepares to nothing.
  if (!last)
    throw ProviderError({ErrorRecord{hr::CommandError, "The statement is empty.", kSource, "", SQLITE_MISUSE}});
  // shared_from_this gives the rows a shared owner so the connection outlives them.
  return std::make_unique<SqliteRows>(std::static_pointer_cast<SqliteConnection>(shared_from_this()), std::move(last),
                                      timeoutSeconds);
}

void bindValue(sqlite3_stmt* s, int i, const BoundValue& p) {
  // Object values are reduced to their plain value before binding.
  Variant v = p.value.isObject() ? valueOf(p.value) : p.value;
  // A binary ADO parameter type makes strings bind as blobs instead of text.
  bool binary = p.adoType == ado::Binary || p.adoType == ado::VarBinary || p.adoType == ado::LongVarBinary;
  switch (v.type()) {
    case VT::Empty: case VT::Null: sqlite3_bind_null(s, i); return;
    case VT::Boolean: sqlite3_bind_int(s, i, v.boolValue() ? 1 : 0); return;
    case VT::Byte: case VT::Integer: case VT::Long: sqlite3_bind_int64(s, i, toLong(v)); return;
    case VT::Single: case VT::Double: sqlite3_bind_double(s, i, toDouble(v)); return;
    // Currency is bound as a double: its scaled integer divided by the scale.
    case VT::Currency: sqlite3_bind_double(s, i, static_cast<double>(v.currencyValue().scaled) / Currency::kScale); return;
    case VT::Date: {
      // Dates are stored as ISO text, the form value() parses back for date columns.
      std::string t = formatIsoDateTime(v.dateValue().serial);
      sqlite3_bind_text(s, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      return;
    }
    case VT::ByteArray: binary = true; break;
    default: break;
  }
  // A const reference to toString's temporary extends its life to the end of the function, past
  // the bind calls; SQLITE_TRANSIENT makes SQLite copy the bytes.
  const std::string& bytes = v.isString() || v.isByteArray() ? v.bytesValue() : toString(v);
  if (binary) sqlite3_bind_blob64(s, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  else sqlite3_bind_text64(s, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

std::unique_ptr<RowSource> SqliteConnection::executeBound(const std::string& sql, std::span<const BoundValue> params,
                                                          int32_t timeoutSeconds) {
  // Without parameters the text may hold several statements and goes through execute.
  if (params.empty()) return execute(sql, timeoutSeconds);
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
  Stmt s(raw);
  // s owns raw from here, so a throw leaves nothing to finalize by hand.
  if (rc != SQLITE_OK) fail(db_.get(), rc);
  if (!s) throw ProviderError({ErrorRecord{hr::CommandError, "The statement is empty.", kSource, "", SQLITE_MISUSE}});
  // Only white space and semicolons may follow the first statement; any other character, a comment
  // included, is rejected.
  for (const char* p = tail; p && *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
      throw ProviderError({ErrorRecord{hr::CommandError, "A statement with parameters must be a single statement.",
                                       kSource, "", SQLITE_MISUSE}});
  // The marker count must equal the values given: two ? markers with three values raises an error
  // naming both numbers.
  int markers = sqlite3_bind_parameter_count(s.get());
  if (markers != static_cast<int>(params.size()))
    throw ProviderError({ErrorRecord{hr::CommandError,
                                     "The statement has " + std::to_string(markers) + " parameter markers but " +
                                         std::to_string(params.size()) + " values were given.",
                                     kSource, "", SQLITE_RANGE}});
  // SQLite parameter indexes start at 1.
  for (size_t i = 0; i < params.size(); ++i) bindValue(s.get(), static_cast<int>(i + 1), params[i]);
  return std::make_unique<SqliteRows>(std::static_pointer_cast<SqliteConnection>(shared_from_this()), std::move(s),
                                      timeoutSeconds);
}

std::shared_ptr<ProviderConnection> openSqlite(const ConnectionString& cs, const OpenOptions& options) {
  auto path = cs.getAny({"Data Source", "Database", "DBQ"});
  // A missing or empty file name is refused before SQLite is called.
  if (!path || path->empty())
    throw ProviderError({ErrorRecord{hr::Fail, "The connection string names no database file (Data Source).", kSource, "", 0}});
  // Mode=Read opens read-only, anything else read-write; without SQLITE_OPEN_CREATE a missing file
  // is not created.
  bool readOnly = text::iequals(cs.get("Mode").value_or(""), "Read");
  // NOMUTEX turns off SQLite's own locking for this connection, so it must not be used from two
  // threads at once.
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  // Names starting with file: are opened as URIs so options written in them take effect.
  if (path->starts_with("file:")) flags |= SQLITE_OPEN_URI;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path->c_str(), &raw, flags, nullptr);
  // Db takes raw even on failure, since sqlite3_open_v2 can return a handle that still has to be
  // closed.
  Db db(raw);
  // Another process holding a lock makes SQLite answer "database is locked" at once; a
  // server would have kept trying for the connection time-out, so SQLite waits as long
  // (0, no limit, waits as long as it takes) before giving that answer. From here on, reading
  // the catalog included.
  if (raw) {
    const int32_t seconds = options.connectionTimeout;
    // Seconds become milliseconds; zero, negative, or a count whose milliseconds would overflow
    // int32 becomes INT32_MAX. For 30 seconds the wait is 30000 ms.
    sqlite3_busy_timeout(raw, seconds <= 0 || seconds > INT32_MAX / 1000 ? INT32_MAX : seconds * 1000);
  }
  if (rc != SQLITE_OK) {
    std::error_code ec;
    // A missing file gets its own message; otherwise the handle's SQLite message is used.
    std::string why = std::filesystem::exists(*path, ec) ? sqlite3_errmsg(raw) : "the file does not exist";
    throw ProviderError({ErrorRecord{hr::Fail, "Unable to open database file " + *path + ": " + why, kSource, "", rc}});
  }
  // SQLite reads the file lazily; reading the catalog now makes a file that is not a database
  // fail here, where the caller expects it, and not at the first statement.
  rc = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db.get());
    throw ProviderError({ErrorRecord{hr::Fail, "Unable to open database file " + *path + ": " + msg, kSource, "", rc}});
  }
  return std::make_shared<SqliteConnection>(std::move(db));
}

}  // namespace vareru::data
