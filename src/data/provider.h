#pragma once
// What a data provider offers the connection and recordset classes: open a connection from a
// connection string, describe itself, run a statement and hand back its rows, and answer the
// catalog questions (tables, columns, primary keys, indexes). Each provider (SQLite, ODBC,
// Access) implements this once; the ADO-shaped classes above it never see which one is used.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/auto_error.h"
#include "core/auto_object.h"
#include "data/connection_string.h"
#include "data/data_types.h"

namespace vareru::data {

// One error record as the connection's error collection shows it.
struct ErrorRecord {
  int32_t number = hr::Fail;
  std::string description;
  std::string source;
  std::string sqlState;
  int32_t nativeError = 0;
};

// A failure reported by a provider. It is an automation error (number, description and source
// of the first record) carrying every record the provider gave.
class ProviderError : public AutoError {
 public:
  explicit ProviderError(std::vector<ErrorRecord> records);
  ProviderError(int32_t number, std::string description, std::string source);
  const std::vector<ErrorRecord>& records() const noexcept { return records_; }

 private:
  std::vector<ErrorRecord> records_;
};

// A result column.
struct ColumnInfo {
  std::string name;
  int32_t type = ado::VarWChar;   // ADO type number
  int32_t definedSize = 0;        // characters for texts, bytes otherwise
  int32_t precision = 0;
  int32_t numericScale = 0;
  bool nullable = true;
  bool autoIncrement = false;
  bool updatable = false;
  bool keyColumn = false;
  std::string baseCatalog, baseSchema, baseTable, baseColumn;  // where the column comes from

  // The ADO attribute bits of the column.
  int32_t attributes() const;
};

// Rows of an executed statement, read forward once.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual const std::vector<ColumnInfo>& columns() const = 0;
  // Fills the next row (one value per column); false after the last row.
  virtual bool fetch(std::vector<Variant>& row) = 0;
};

// A row source over rows already in memory (schema rowsets, small results).
class MemoryRowSource : public RowSource {
 public:
  MemoryRowSource(std::vector<ColumnInfo> columns, std::vector<std::vector<Variant>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  const std::vector<ColumnInfo>& columns() const override { return columns_; }
  bool fetch(std::vector<Variant>& row) override;

 private:
  std::vector<ColumnInfo> columns_;
  std::vector<std::vector<Variant>> rows_;
  size_t next_ = 0;
};

// Catalog entries. Empty optional texts are nulls in the schema rowsets.
struct TableEntry {
  std::optional<std::string> catalog, schema;
  std::string name;
  std::string type;  // "TABLE", "VIEW", "SYSTEM TABLE", "ACCESS TABLE", "LINK", ...
  std::string description;
};

struct ColumnEntry {
  std::optional<std::string> catalog, schema;
  std::string table;
  std::string name;
  int32_t ordinal = 0;  // from 1
  std::optional<std::string> defaultValue;
  bool nullable = true;
  int32_t dataType = ado::VarWChar;
  int32_t maxLength = 0;  // characters; 0 when the type has no length
  int32_t precision = 0;
  int32_t scale = 0;
  bool autoIncrement = false;
  std::string typeName;  // the provider's own type name
  std::string description;
};

struct KeyEntry {
  std::optional<std::string> catalog, schema;
  std::string table;
  std::string column;
  int32_t ordinal = 0;
  std::string keyName;
};

struct IndexEntry {
  std::optional<std::string> catalog, schema;
  std::string table;
  std::string indexName;
  bool unique = false;
  std::optional<bool> primaryKey;  // nothing when the provider cannot tell
  int32_t ordinal = 0;              // position of the column in the index, from 1
  std::string column;               // empty for a key part that is an expression
  std::string expression;           // that expression, as the index was written
  bool descending = false;
  std::string filter;               // the condition of a partial index (WHERE ...)
};

// One column pair of a foreign key: the referencing (foreign key) table's column and the
// column of the referenced (primary key) table it points at.
struct ForeignKeyEntry {
  std::optional<std::string> pkCatalog, pkSchema;
  std::string pkTable, pkColumn;
  std::optional<std::string> fkCatalog, fkSchema;
  std::string fkTable, fkColumn;
  int32_t ordinal = 0;  // position of the pair in the key, from 1
  std::string updateRule = "NO ACTION", deleteRule = "NO ACTION";  // CASCADE, SET NULL, SET DEFAULT, RESTRICT
  std::string fkName, pkName;
};

// Which entries a catalog question is about; an empty member matches everything.
struct CatalogFilter {
  std::optional<std::string> catalog, schema, table;
};

struct ProviderInfo {
  std::string dbmsName, dbmsVersion, providerName, providerVersion;
};

struct OpenOptions {
  std::string user, password;
  int32_t connectionTimeout = 15;  // seconds; 0 waits without limit
  int32_t commandTimeout = 30;     // seconds; 0 waits without limit
};

// A value bound to a "?" marker of a statement, with the ADO type the caller gave it (ado::Empty
// when it gave none: the value's own type decides).
struct BoundValue {
  Variant value;
  int32_t adoType = ado::Empty;
};

class ProviderConnection : public std::enable_shared_from_this<ProviderConnection> {
 public:
  virtual ~ProviderConnection() = default;
  virtual ProviderInfo info() = 0;
  // Runs a statement; statements without rows give a source without columns.
  virtual std::unique_ptr<RowSource> execute(const std::string& sql, int32_t timeoutSeconds) = 0;
  // Runs one statement with values bound to its "?" markers: the values travel beside the text,
  // never inside it, so no value can change what the statement does. Without parameters this is
  // execute(); a provider that cannot bind refuses parameters.
  virtual std::unique_ptr<RowSource> executeBound(const std::string& sql, std::span<const BoundValue> params,
                                                  int32_t timeoutSeconds);
  // Rows changed by the last statement that ran; -1 when the provider cannot tell.
  virtual int64_t rowsAffected() { return -1; }
  // The key the database gave the row most recently inserted on this connection, if it can tell.
  virtual std::optional<int64_t> lastInsertId() { return std::nullopt; }
  // Transactions: the default runs the standard statements.
  virtual void beginTransaction();
  virtual void commitTransaction();
  virtual void rollbackTransaction();
  // An identifier quoted the way this database reads one (an embedded quote doubled).
  virtual std::string quoteIdentifier(std::string_view name);
  // Whether the connection takes no changes (an Access file here, an SQLite file opened with
  // Mode=Read): ADO reports it as the connection's Mode adModeRead, so pages can say so before
  // a user fills a form in vain.
  virtual bool readOnly() const { return false; }
  virtual std::vector<TableEntry> tables(const CatalogFilter& f) = 0;
  virtual std::vector<ColumnEntry> columns(const CatalogFilter& f) = 0;
  virtual std::vector<KeyEntry> primaryKeys(const CatalogFilter& f) = 0;
  virtual std::vector<IndexEntry> indexes(const CatalogFilter& f) = 0;
  // The foreign keys of the tables the filter names (the referencing side); none by default.
  virtual std::vector<ForeignKeyEntry> foreignKeys(const CatalogFilter& f);
  // The names of the views (ADOX Views); by default the tables of type "VIEW".
  virtual std::vector<std::string> views();
};

// Opens the provider the connection string names. Raises ProviderError when it cannot.
std::shared_ptr<ProviderConnection> openProvider(const std::string& connectionString, const OpenOptions& options);

// A provider supplied from outside: it answers the connection strings it recognises (returns a
// connection) and leaves the others to the built-in providers (returns null). Tests use it to
// replay the catalog of a DBMS this machine does not run; an embedder may add a data source of
// its own. Installed for the calling thread, for the life of the scope.
using ProviderOpener =
    std::function<std::shared_ptr<ProviderConnection>(const ConnectionString&, const OpenOptions&)>;
class ProviderOpenerScope {
 public:
  explicit ProviderOpenerScope(ProviderOpener opener);
  ~ProviderOpenerScope();
  ProviderOpenerScope(const ProviderOpenerScope&) = delete;
  ProviderOpenerScope& operator=(const ProviderOpenerScope&) = delete;

 private:
  ProviderOpener previous_;
};

// Provider entry points (one per folder).
std::shared_ptr<ProviderConnection> openSqlite(const ConnectionString& cs, const OpenOptions& options);
std::shared_ptr<ProviderConnection> openOdbc(const ConnectionString& cs, const OpenOptions& options);
std::shared_ptr<ProviderConnection> openAccess(const ConnectionString& cs, const OpenOptions& options);

}  // namespace vareru::data
