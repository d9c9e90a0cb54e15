/*
 * Wraps a ProviderConnection behind an ADO-style Connection; a non-null provider_ is what makes
 * the state open. Open builds options from the timeouts and the user and password, opens the
 * provider under guarded, then rebuilds Properties from the provider's info. OpenSchema, Execute
 * and viewNames go through provider(), which raises "closed", and through guarded, which copies
 * failures into Errors. The connection string can change only while the connection is closed.
 */
#include "data/connection.h"

#include "core/variant_convert.h"
#include "data/recordset.h"
#include "data/schema_rowsets.h"

namespace vareru::data {

namespace {
constexpr const char* kSource = "ADODB.Connection";

[[noreturn]] void throwClosed() {
  throw ProviderError(hr::ObjectClosed, "Operation is not allowed when the object is closed.", kSource);
}

// Missing, Empty and Null all count as not given.
bool given(const Variant& v) { return !v.isMissing() && !v.isEmpty() && !v.isNull(); }
}  // namespace

Connection::Connection() : properties_(makeRef<data::Properties>()), errors_(makeRef<data::Errors>()) {}

Connection::~Connection() = default;

void Connection::Open(const Variant& connectionString, const Variant& user, const Variant& password, int32_t) {
  // A second Open without Close is refused.
  if (provider_) throw ProviderError(hr::ObjectOpen, "Operation is not allowed when the object is open.", kSource);
  // When no string is given, the one set earlier through ConnectionString is used.
  if (given(connectionString)) connectionString_ = toString(connectionString);
  OpenOptions options;
  options.connectionTimeout = connectionTimeout_;
  options.commandTimeout = commandTimeout_;
  if (given(user)) options.user = toString(user);
  if (given(password)) options.password = toString(password);
  // Cleared first so that Errors holds only the records of this attempt.
  errors_->Clear();
  // On failure provider_ stays null, so State stays closed and Properties keeps its old contents.
  provider_ = guarded([&] { return openProvider(connectionString_, options); });
  ProviderInfo info;
  // When info() fails, info keeps its default values and the properties below get them.
  try {
    info = provider_->info();
  } catch (const ProviderError&) {
    // A provider that cannot describe itself still serves; its properties stay empty.
  }
  // A new collection replaces the old one on each Open rather than being merged into it.
  properties_ = makeRef<data::Properties>();
  properties_->put("DBMS Name", Variant(info.dbmsName));
  properties_->put("DBMS Version", Variant(info.dbmsVersion));
  properties_->put("OLE DB Version", Variant("02.80"));
  properties_->put("Provider Name", Variant(info.providerName));
  properties_->put("Provider Version", Variant(info.providerVersion));
  // The first of these keys present in the string, else "".
  properties_->put("Data Source", Variant(data::ConnectionString(connectionString_).getAny({"Data Source", "DSN", "DBQ", "Database"}).value_or("")));
}

void Connection::Close() {
  if (!provider_) throwClosed();
  // Properties and Errors survive Close.
  provider_.reset();
}

void Connection::setConnectionString(const std::string& s) {
  if (provider_) throw ProviderError(hr::ObjectOpen, "Operation is not allowed when the object is open.", kSource);
  connectionString_ = s;
}

std::string Connection::Provider() const {
  data::ConnectionString cs(connectionString_);
  // The name comes from the provider kind. Access keeps an explicit Provider value, and an unknown
  // kind falls back to the Provider key or "MSDASQL".
  switch (providerKindOf(cs)) {
    case ProviderKind::SQLite: return "SQLite";
    case ProviderKind::Odbc: return "MSDASQL";
    case ProviderKind::Access: return cs.get("Provider").value_or("Microsoft.Jet.OLEDB.4.0");
    case ProviderKind::Unknown: break;
  }
  return cs.get("Provider").value_or("MSDASQL");
}

// Negative timeouts are stored as 0.
void Connection::setConnectionTimeout(int32_t s) { connectionTimeout_ = s < 0 ? 0 : s; }
void Connection::setCommandTimeout(int32_t s) { commandTimeout_ = s < 0 ? 0 : s; }

ProviderConnection& Connection::provider() const {
  if (!provider_) throwClosed();
  return *provider_;
}

Ref<Recordset> Connection::OpenSchema(int32_t query, const Variant& criteria, const Variant&) {
  std::vector<Variant> restrictions;
  // A missing or non-array criteria gives no restrictions; an array supplies them in order.
  Variant c = criteria.isMissing() ? Variant() : valueOf(criteria);
  if (SafeArray* a = c.arrayValue()) restrictions = a->data();
  auto rows = guarded([&] { return openSchemaRowset(provider(), query, restrictions); });
  return Recordset::fromSource(Ref<Connection>(this), std::move(rows));
}

Ref<Recordset> Connection::Execute(const std::string& sql, Variant& recordsAffected, int32_t) {
  auto rows = guarded([&] { return provider().execute(sql, commandTimeout_); });
  // Set to -1 for every statement.
  recordsAffected = Variant(int32_t(-1));
  return Recordset::fromSource(Ref<Connection>(this), std::move(rows));
}

std::vector<std::string> Connection::viewNames() {
  return guarded([&] { return provider().views(); });
}

// Packs the values into a SafeArray, the form OpenSchema reads its restrictions from.
Variant schemaCriteria(std::initializer_list<Variant> values) {
  return Variant(SafeArray::fromValues(std::vector<Variant>(values)));
}

const MemberTable& Connection::members() {
  // Open defaults to three missing arguments and options -1; Execute defaults to an Empty count
  // and -1.
  static const MemberTable t("Connection", {
      prop("ConnectionString", &Connection::ConnectionString, &Connection::setConnectionString).asDefault(),
      method("Open", &Connection::Open,
             {Variant::missing(), Variant::missing(), Variant::missing(), Variant(int32_t(-1))}),
      method("Close", &Connection::Close),
      prop("State", &Connection::State),
      prop("Version", &Connection::Version),
      prop("Provider", &Connection::Provider),
      prop("ConnectionTimeout", &Connection::ConnectionTimeout, &Connection::setConnectionTimeout),
      prop("CommandTimeout", &Connection::CommandTimeout, &Connection::setCommandTimeout),
      prop("Properties", &Connection::PropertiesOf),
      prop("Errors", &Connection::ErrorsOf),
      method("OpenSchema", &Connection::OpenSchema, {Variant::missing(), Variant::missing()}),
      method("Execute", &Connection::Execute, {Variant(), Variant(int32_t(-1))}),
  });
  return t;
}

}  // namespace vareru::data
