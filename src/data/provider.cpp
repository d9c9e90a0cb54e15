/*
 * Holds the shared pieces of the provider layer: provider errors with passwords masked, column
 * attribute flags, an in-memory row source, and default ProviderConnection behaviour built on
 * execute and tables. openProvider first tries a per-thread opener installed by
 * ProviderOpenerScope. It then dispatches on the provider kind of the connection string and raises
 * ProviderNotFound when no kind matches.
 */
#include "data/provider.h"

namespace vareru::data {

namespace {
// Returns the front record, or a static "Unspecified error" record when the list is empty, so the
// base error always has a number and text.
const ErrorRecord& firstOf(const std::vector<ErrorRecord>& records) {
  static const ErrorRecord kUnknown{hr::Fail, "Unspecified error", "", "", 0};
  return records.empty() ? kUnknown : records.front();
}
}  // namespace

// A driver may quote the connection string, password and all, in its message; no error text
// leaves the data layer with a password in it.
ProviderError::ProviderError(std::vector<ErrorRecord> records)
    : AutoError(firstOf(records).number, maskPasswords(firstOf(records).description), firstOf(records).source),
      records_(std::move(records)) {
  // The base was built from the parameter before the move. An empty list gets the fallback record
  // appended, so records_ is never empty.
  if (records_.empty()) records_.push_back(firstOf(records_));
  for (ErrorRecord& r : records_) r.description = maskPasswords(r.description);
}

ProviderError::ProviderError(int32_t number, std::string description, std::string source)
    : AutoError(number, maskPasswords(description), source),
      records_{ErrorRecord{number, maskPasswords(description), std::move(source), "", 0}} {}

int32_t ColumnInfo::attributes() const {
  int32_t a = 0;
  if (updatable) a |= ado::FldUpdatable;
  if (adoTypeIsFixed(type)) a |= ado::FldFixed;
  // A nullable column sets both nullable flags. For example, an updatable, nullable, fixed-size
  // type yields FldUpdatable | FldFixed | FldIsNullable | FldMayBeNull.
  if (nullable) a |= ado::FldIsNullable | ado::FldMayBeNull;
  if (adoTypeIsLong(type)) a |= ado::FldLong;
  if (keyColumn) a |= ado::FldKeyColumn;
  return a;
}

bool MemoryRowSource::fetch(std::vector<Variant>& row) {
  if (next_ >= rows_.size()) return false;
  // Rows are moved out, so each is handed over once and the source cannot be rewound.
  row = std::move(rows_[next_++]);
  return true;
}

std::vector<ForeignKeyEntry> ProviderConnection::foreignKeys(const CatalogFilter&) { return {}; }

std::vector<std::string> ProviderConnection::views() {
  std::vector<std::string> out;
  // Views are taken from the unfiltered table list, matching the type string "VIEW" exactly.
  for (auto& t : tables({}))
    if (t.type == "VIEW") out.push_back(t.name);
  return out;
}

std::unique_ptr<RowSource> ProviderConnection::executeBound(const std::string& sql, std::span<const BoundValue> params,
                                                            int32_t timeoutSeconds) {
  // With no parameters this falls back to plain execute; any bound value raises NotSupported.
  if (params.empty()) return execute(sql, timeoutSeconds);
  throw ProviderError(hr::NotSupported, "This provider cannot bind parameters to a statement.", "ADODB.Command");
}

// The default transactions are plain SQL statements run with a timeout of 0, and their result
// sources are dropped.
void ProviderConnection::beginTransaction() { execute("BEGIN TRANSACTION", 0); }
void ProviderConnection::commitTransaction() { execute("COMMIT", 0); }
void ProviderConnection::rollbackTransaction() { execute("ROLLBACK", 0); }

// Doubles each embedded quote, so the name a"b becomes "a""b".
std::string ProviderConnection::quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

namespace {
ProviderOpener& openerSlot() {
  // Each thread has its own opener, and an empty one means no override is installed.
  thread_local ProviderOpener opener;
  return opener;
}
}  // namespace

// Saves the thread's current opener and installs the new one. The destructor restores the saved
// one, so nested scopes unwind in reverse order.
ProviderOpenerScope::ProviderOpenerScope(ProviderOpener opener) : previous_(std::move(openerSlot())) {
  openerSlot() = std::move(opener);
}

ProviderOpenerScope::~ProviderOpenerScope() { openerSlot() = std::move(previous_); }

std::shared_ptr<ProviderConnection> openProvider(const std::string& connectionString, const OpenOptions& options) {
  ConnectionString cs(connectionString);
  // An installed opener gets the first try, and a null result falls through to the built-in
  // providers.
  if (const ProviderOpener& opener = openerSlot())
    if (auto connection = opener(cs, options)) return connection;
  switch (providerKindOf(cs)) {
    case ProviderKind::SQLite: return openSqlite(cs, options);
    case ProviderKind::Odbc: return openOdbc(cs, options);
    case ProviderKind::Access: return openAccess(cs, options);
    case ProviderKind::Unknown: break;
  }
  // A missing Provider key gives an empty name and selects the generic message.
  std::string provider = cs.get("Provider").value_or("");
  throw ProviderError(hr::ProviderNotFound,
                      provider.empty() ? "Provider cannot be found. The connection string names no provider, "
                                         "data source name or driver."
                                       : "Provider cannot be found. It may not be properly installed: " + provider,
                      "ADODB.Connection");
}

}  // namespace vareru::data
