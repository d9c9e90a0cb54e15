/*
 * Implements ADODB.Connection over a shared provider connection. Open takes the connection from
 * the current pool, or opens it directly when there is no pool, and Close or the destructor
 * returns it through giveBack. Provider calls run inside guarded, so Errors holds a failure before
 * it propagates. A counter of open transactions lets an unfinished one be rolled back before the
 * connection is reused.
 */
#include "asp/ado/ado_connection.h"

#include "asp/ado/ado_recordset.h"
#include "asp/ado/connection_pool.h"
#include "core/variant_convert.h"
#include "data/connection_string.h"

namespace vareru::asp {

namespace {
constexpr const char* kSource = "ADODB.Connection";
// Missing, Empty and Null count as not given, so Open keeps the stored string and sets no user or
// password.
bool given(const Variant& v) { return !v.isMissing() && !v.isEmpty() && !v.isNull(); }
}  // namespace

void adoClosed(const char* source) {
  throw data::ProviderError(data::hr::ObjectClosed, "Operation is not allowed when the object is closed.", source);
}

void adoOpen(const char* source) {
  throw data::ProviderError(data::hr::ObjectOpen, "Operation is not allowed when the object is open.", source);
}

void adoError(int32_t number, const std::string& text, const char* source) {
  throw data::ProviderError(number, text, source);
}

AdoConnection::AdoConnection() : errors_(makeRef<data::Errors>()) {}

AdoConnection::~AdoConnection() { giveBack(); }

// conn_ is emptied first, so State reads 0 and a repeated call does nothing even if rollback
// fails. A connection whose rollback fails is dropped rather than pooled. Without a current pool,
// the connection is released when its last owner goes.
void AdoConnection::giveBack() {
  if (!conn_) return;
  auto conn = std::move(conn_);
  conn_.reset();
  if (transactionLevel_ > 0) {
    // A transaction left open by the page is rolled back: half a change never stays.
    transactionLevel_ = 0;
    try {
      conn->rollbackTransaction();
    } catch (const std::exception&) {
      return;  // a connection that cannot roll back is not reused
    }
  }
  if (ConnectionPool* pool = currentConnectionPool()) pool->release(poolKey_, std::move(conn));
}

void AdoConnection::setConnectionString(const std::string& s) {
  if (conn_) adoOpen(kSource);
  connectionString_ = s;
}

// The pool key is computed from the same string and options used to acquire, so giveBack returns
// the connection under the key it was taken with. A failed open is recorded by guarded and leaves
// the object closed.
void AdoConnection::Open(const Variant& cs, const Variant& user, const Variant& password, int32_t) {
  if (conn_) adoOpen(kSource);
  if (given(cs)) connectionString_ = toString(valueOf(cs));
  data::OpenOptions options;
  options.connectionTimeout = connectionTimeout_;
  options.commandTimeout = commandTimeout_;
  if (given(user)) options.user = toString(valueOf(user));
  if (given(password)) options.password = toString(valueOf(password));
  errors_->Clear();
  poolKey_ = ConnectionPool::keyOf(connectionString_, options);
  conn_ = guarded([&] {
    if (ConnectionPool* pool = currentConnectionPool()) return pool->acquire(connectionString_, options);
    return data::openProvider(connectionString_, options);
  });
  // adModeRead, as ADO reports a data source that was opened for reading only.
  if (conn_->readOnly()) mode_ = 1;
}

void AdoConnection::Close() {
  if (!conn_) adoClosed(kSource);
  giveBack();
}

data::ProviderConnection& AdoConnection::provider() const {
  if (!conn_) adoClosed(kSource);
  return *conn_;
}

// Read from the stored string, so it works while closed. SQLite and ODBC give fixed names, and
// Access gives the string's Provider key or the Jet name. Unknown kinds give the string's Provider
// key or MSDASQL.
std::string AdoConnection::Provider() const {
  data::ConnectionString cs(connectionString_);
  switch (data::providerKindOf(cs)) {
    case data::ProviderKind::SQLite: return "SQLite";
    case data::ProviderKind::Odbc: return "MSDASQL";
    case data::ProviderKind::Access: return cs.get("Provider").value_or("Microsoft.Jet.OLEDB.4.0");
    case data::ProviderKind::Unknown: break;
  }
  return cs.get("Provider").value_or("MSDASQL");
}

// provider() is called inside guarded, so even the closed-connection error lands in Errors.
std::unique_ptr<data::RowSource> AdoConnection::run(const std::string& sql, std::span<const data::BoundValue> params,
                                                    int32_t timeout) {
  return guarded([&] { return provider().executeBound(sql, params, timeout); });
}

Ref<AdoRecordset> AdoConnection::Execute(const std::string& sql, Variant& recordsAffected, int32_t options) {
  auto rows = run(sql, {}, commandTimeout_);
  int64_t n = provider().rowsAffected();
  recordsAffected = Variant(static_cast<int32_t>(n < 0 ? -1 : n > INT32_MAX ? INT32_MAX : n));
  auto rs = makeRef<AdoRecordset>();
  // adExecuteNoRecords (128): the caller wants no recordset.
  if (!(options > 0 && (options & 128)) && !rows->columns().empty())
    rs->attach(Ref<AdoConnection>(this), std::move(rows), sql, 0, 1);
  return rs;
}

// The level rises only after the provider begins the transaction, and nested calls each add one.
int32_t AdoConnection::BeginTrans() {
  guarded([&] { provider().beginTransaction(); });
  return ++transactionLevel_;
}

void AdoConnection::CommitTrans() {
  // The level drops only after the provider commits, so a failed commit stays counted and giveBack
  // rolls it back.
  if (transactionLevel_ == 0) adoError(data::hr::Fail, "No transaction is active.", kSource);
  guarded([&] { provider().commitTransaction(); });
  --transactionLevel_;
}

void AdoConnection::RollbackTrans() {
  if (transactionLevel_ == 0) adoError(data::hr::Fail, "No transaction is active.", kSource);
  guarded([&] { provider().rollbackTransaction(); });
  --transactionLevel_;
}

const MemberTable& AdoConnection::members() {
  static const MemberTable t("Connection", {
      prop("ConnectionString", &AdoConnection::ConnectionString, &AdoConnection::setConnectionString).asDefault(),
      method("Open", &AdoConnection::Open,
             {Variant::missing(), Variant::missing(), Variant::missing(), Variant(int32_t(-1))}),
      method("Close", &AdoConnection::Close),
      prop("State", &AdoConnection::State),
      method("Execute", &AdoConnection::Execute, {Variant(), Variant(int32_t(-1))}),
      method("BeginTrans", &AdoConnection::BeginTrans),
      method("CommitTrans", &AdoConnection::CommitTrans),
      method("RollbackTrans", &AdoConnection::RollbackTrans),
      prop("Errors", &AdoConnection::ErrorsOf),
      prop("CommandTimeout", &AdoConnection::CommandTimeout, &AdoConnection::setCommandTimeout),
      prop("ConnectionTimeout", &AdoConnection::ConnectionTimeout, &AdoConnection::setConnectionTimeout),
      prop("CursorLocation", &AdoConnection::CursorLocation, &AdoConnection::setCursorLocation),
      prop("Mode", &AdoConnection::Mode, &AdoConnection::setMode),
      prop("Provider", &AdoConnection::Provider),
      prop("Version", &AdoConnection::Version),
  });
  return t;
}

}  // namespace vareru::asp
