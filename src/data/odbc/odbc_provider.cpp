// The ODBC provider: any data source or driver that unixODBC reaches (PostgreSQL, MariaDB,
// SQLite ODBC, ...). Text travels as UTF-16 through the wide entry points, so names and data
// keep every character whatever the driver's own encoding. The catalog comes from SQLTables,
// SQLColumns, SQLPrimaryKeys and SQLStatistics.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "data/odbc/odbc_types.h"
#include "data/provider.h"
#include "data/value_text.h"

#if defined(__SANITIZE_ADDRESS__)
// Defined when the build uses AddressSanitizer, which brings LeakSanitizer; it turns on the
// library pinning in openOdbc and the suppression list at the end of the file.
#define VARERU_LSAN_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARERU_LSAN_HOOK 1
#endif
#endif

namespace vareru::data {

namespace {

// The Source given to every error record this provider makes.
constexpr const char* kSource = "Vareru ODBC Provider";

using WString = std::basic_string<SQLWCHAR>;

// Decodes UTF-8 one code point at a time into UTF-16. A code point above U+FFFF becomes a
// surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800+0x3D = 0xD83D, then
// 0xDC00+0x200 = 0xDE00.
WString toW(std::string_view s) {
  WString out;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = text::decode(s, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<SQLWCHAR>(0xD800 + (c >> 10));
      out += static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<SQLWCHAR>(c);
    }
  }
  return out;
}

// Converts n UTF-16 units to UTF-8, joining a high surrogate with a low one that directly follows
// it; an unpaired surrogate is passed to text::append on its own.
std::string fromW(const SQLWCHAR* w, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    text::append(out, c);
  }
  return out;
}

// An ODBC handle that frees itself.
class Handle {
 public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE h) : type_(type), h_(h) {}
  // The source is left holding a null handle, so only one Handle ever frees a given handle.
  Handle(Handle&& o) noexcept : type_(o.type_), h_(std::exchange(o.h_, SQLHANDLE{})) {}
  // Assignment swaps, so the handle this object held passes to the moved-from object and is freed
  // when that object is destroyed.
  Handle& operator=(Handle&& o) noexcept {
    std::swap(type_, o.type_);
    std::swap(h_, o.h_);
    return *this;
  }
  ~Handle() {
    if (h_ != SQL_NULL_HANDLE) {
      // A connection handle is disconnected before it is freed, the order ODBC requires for a
      // handle that may still be connected.
      if (type_ == SQL_HANDLE_DBC) SQLDisconnect(h_);
      SQLFreeHandle(type_, h_);
    }
  }
  SQLHANDLE get() const { return h_; }
  SQLSMALLINT type() const { return type_; }

 private:
  // Type 0 with a null handle is an empty Handle, which frees nothing.
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// SQL_SUCCESS_WITH_INFO counts as success; callers that also accept SQL_NO_DATA test for it
// themselves.
bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Sorts a failure into one of the hr numbers: authentication first, then time-out, missing table,
// then any 42 or 37 class state or a "syntax error" message, else hr::Fail. State 42P01 is tested
// before the 42 prefix, so it gives NoSuchTable and not CommandError.
int32_t numberFor(const std::string& state, const std::string& message) {
  std::string lower = text::lower(message);
  if (state == "28000" || state == "28P01" || lower.find("password authentication failed") != std::string::npos ||
      lower.find("access denied for user") != std::string::npos)
    return hr::LoginFailed;
  // 57014: PostgreSQL cancelled the statement at the session's statement_timeout.
  if (state == "HYT00" || state == "HYT01" || state == "57014") return hr::Timeout;
  if (state == "42S02" || state == "42P01") return hr::NoSuchTable;
  if (state.starts_with("42") || state.starts_with("37") || lower.find("syntax error") != std::string::npos)
    return hr::CommandError;
  return hr::Fail;
}

// Every diagnostic record of a handle.
std::vector<ErrorRecord> diagnostics(const Handle& h) {
  std::vector<ErrorRecord> out;
  // Record numbers start at 1. At most 19 records are read, and the first record number the driver
  // manager does not answer ends the loop.
  for (SQLSMALLINT i = 1; i < 20; ++i) {
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLWCHAR msg[2048];
    SQLSMALLINT len = 0;
    // For the wide function the buffer length and len are counted in characters; len can be larger
    // than the buffer when the message was cut, which is why it is clamped to 2047 below.
    SQLRETURN rc = SQLGetDiagRecW(h.type(), h.get(), i, state, &native, msg, 2048, &len);
    if (!ok(rc)) break;
    ErrorRecord r;
    // A SQLSTATE is always five characters; the sixth slot of the array holds the terminator.
    r.sqlState = fromW(state, 5);
    r.description = fromW(msg, static_cast<size_t>(std::min<SQLSMALLINT>(len, 2047)));
    // Trailing line breaks are dropped so the description reads as one message.
    while (!r.description.empty() && (r.description.back() == '\n' || r.description.back() == '\r'))
      r.description.pop_back();
    r.nativeError = native;
    r.source = kSource;
    r.number = numberFor(r.sqlState, r.description);
    out.push_back(std::move(r));
  }
  // A login refusal decides the number of the whole failure, wherever its record stands.
  for (const auto& r : out)
    if (r.number == hr::LoginFailed) out.front().number = hr::LoginFailed;
  return out;
}

// Returns quietly on success and on SQL_NO_DATA. Otherwise it throws ProviderError with the
// handle's diagnostics, or, when the driver gave none, with a single hr::Fail record that names
// the call.
void check(SQLRETURN rc, const Handle& h, const char* what) {
  if (ok(rc) || rc == SQL_NO_DATA) return;
  auto records = diagnostics(h);
  if (records.empty()) records.push_back({hr::Fail, std::string("ODBC call failed: ") + what, kSource, "", 0});
  throw ProviderError(std::move(records));
}

// Drivers return an empty string where there is no catalog or schema; the readers store these as
// absent.
std::optional<std::string> nullIfEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// Escapes the search-pattern characters of a catalog argument so it matches one name only.
WString pattern(const std::string& name, const std::string& escape) {
  // With no escape character from the driver, the name goes unchanged, so a _ or % in it still
  // acts as a wildcard.
  if (escape.empty()) return toW(name);
  std::string out;
  for (char c : name) {
    // With the escape "\", my_table becomes my\_table; a one-character escape that occurs in the
    // name is itself escaped, so a\b becomes a\\b.
    if (c == '_' || c == '%' || (escape.size() == 1 && c == escape[0])) out += escape;
    out += c;
  }
  return toW(out);
}

class OdbcConnection;

// Reads column values of the current row of a statement.
class ValueReader {
 public:
  // Keeps the raw statement handle for the data calls and the owning Handle only for diagnostics;
  // a reader is made per row and must not outlive either.
  explicit ValueReader(SQLHSTMT stmt, const Handle& handle) : stmt_(stmt), handle_(handle) {}

  // Reads a column as UTF-16 in chunks of 2048 units. SQLGetData returns SQL_SUCCESS_WITH_INFO
  // while data remains and SQL_NO_DATA once the column is used up. A null value gives nullopt, an
  // empty value an empty string.
  std::optional<std::string> text(SQLUSMALLINT col) {
    std::string out;
    SQLWCHAR buf[2048];
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(stmt_, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      check(rc, handle_, "SQLGetData");
      if (ind == SQL_NULL_DATA) return std::nullopt;
      // ind holds the bytes still left before this call, or SQL_NO_TOTAL. When they do not fit,
      // the buffer holds 2047 units plus the terminator the driver adds: ind 10000 reads 2047
      // units now and the rest on later passes.
      size_t chars = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? (sizeof buf / sizeof(SQLWCHAR)) - 1
                                                                                    : static_cast<size_t>(ind) / sizeof(SQLWCHAR);
      // A surrogate pair split between two chunks is joined by reading on: keep the high half.
      out += fromW(buf, chars);
      if (rc == SQL_SUCCESS) break;
    }
    return out;
  }

  // Binary data has no terminator, so a full chunk holds all 8192 bytes; otherwise the loop works
  // like the text one.
  std::optional<std::vector<uint8_t>> binary(SQLUSMALLINT col) {
    std::vector<uint8_t> out;
    uint8_t buf[8192];
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(stmt_, col, SQL_C_BINARY, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      check(rc, handle_, "SQLGetData");
      if (ind == SQL_NULL_DATA) return std::nullopt;
      size_t n = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf : static_cast<size_t>(ind);
      out.insert(out.end(), buf, buf + n);
      if (rc == SQL_SUCCESS) break;
    }
    return out;
  }

  // Reads a fixed-size value in one call. cType names the C type the driver converts into, and T
  // must have that type's size.
  template <class T>
  std::optional<T> fixed(SQLUSMALLINT col, SQLSMALLINT cType) {
    T v{};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(stmt_, col, cType, &v, sizeof v, &ind);
    check(rc, handle_, "SQLGetData");
    if (ind == SQL_NULL_DATA) return std::nullopt;
    return v;
  }

  // Every integer type is read as a signed 64-bit value and narrowed afterwards by valueOf.
  std::optional<int64_t> integer(SQLUSMALLINT col) { return fixed<int64_t>(col, SQL_C_SBIGINT); }

 private:
  SQLHSTMT stmt_;
  const Handle& handle_;
};

// Picks the C type to fetch by the column's ADO type. Types not listed here, GUID, Decimal and the
// character types among them, are read as text.
Variant valueOf(ValueReader& r, SQLUSMALLINT col, int32_t adoType) {
  switch (adoType) {
    case ado::Boolean: {
      auto v = r.fixed<unsigned char>(col, SQL_C_BIT);
      return v ? Variant(*v != 0) : Variant::null();
    }
    case ado::SmallInt: case ado::Integer: case ado::TinyInt: case ado::UnsignedTinyInt:
    case ado::UnsignedSmallInt: case ado::UnsignedInt: case ado::BigInt: case ado::UnsignedBigInt: {
      auto v = r.integer(col);
      if (!v) return Variant::null();
      // An integer keeps its narrow type where the value fits, otherwise it widens: a SmallInt of
      // 40000 becomes a 32-bit Long, and any value outside 32 bits becomes a Double.
      if (adoType == ado::SmallInt && *v >= INT16_MIN && *v <= INT16_MAX) return Variant(static_cast<int16_t>(*v));
      if (adoType == ado::UnsignedTinyInt && *v >= 0 && *v <= 255) return Variant(static_cast<uint8_t>(*v));
      if (*v >= INT32_MIN && *v <= INT32_MAX) return Variant(static_cast<int32_t>(*v));
      return Variant(static_cast<double>(*v));
    }
    case ado::Single: case ado::Double: {
      auto v = r.fixed<double>(col, SQL_C_DOUBLE);
      if (!v) return Variant::null();
      return adoType == ado::Single ? Variant(static_cast<float>(*v)) : Variant(*v);
    }
    // Exact numbers are read as text so that no digits are lost through a double. Currency tries
    // the currency parse first, then the decimal one, and text that parses as neither stays a
    // string.
    case ado::Numeric: case ado::Currency: {
      auto t = r.text(col);
      if (!t) return Variant::null();
      if (adoType == ado::Currency)
        if (auto c = parseCurrency(*t)) return Variant(*c);
      if (auto d = parseDecimal(*t)) return Variant(*d);
      return Variant(*t);
    }
    case ado::DBDate: {
      auto v = r.fixed<SQL_DATE_STRUCT>(col, SQL_C_TYPE_DATE);
      if (!v) return Variant::null();
      // Dates become serial day numbers: a date alone is a whole day, a time alone a fraction of a
      // day.
      return Variant(Date{datetime::serialFromDate(v->year, v->month, v->day)});
    }
    case ado::DBTime: {
      auto v = r.fixed<SQL_TIME_STRUCT>(col, SQL_C_TYPE_TIME);
      if (!v) return Variant::null();
      return Variant(Date{datetime::serialFromTime(v->hour, v->minute, v->second)});
    }
    case ado::DBTimeStamp: {
      auto v = r.fixed<SQL_TIMESTAMP_STRUCT>(col, SQL_C_TYPE_TIMESTAMP);
      if (!v) return Variant::null();
      double day = datetime::serialFromDate(v->year, v->month, v->day);
      // fraction is in nanoseconds; dividing by 1e9 and then by 86400 turns it into a fraction of
      // a day, so 500000000 adds 0.5/86400.
      double time = datetime::serialFromTime(v->hour, v->minute, v->second) + v->fraction / 1e9 / 86400.0;
      return Variant(Date{datetime::combine(day, time)});
    }
    case ado::Binary: case ado::VarBinary: case ado::LongVarBinary: {
      auto b = r.binary(col);
      if (!b) return Variant::null();
      return byteArray(b->data(), b->size());
    }
    default: {
      auto t = r.text(col);
      return t ? Variant(std::move(*t)) : Variant::null();
    }
  }
}

// The result of one executed statement. The columns are described once when the object is built,
// then fetch reads one row per call until the driver reports no more data.
class OdbcRows : public RowSource {
 public:
  OdbcRows(std::shared_ptr<ProviderConnection> owner, Handle stmt) : owner_(std::move(owner)), stmt_(std::move(stmt)) {
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(stmt_.get(), &n), stmt_, "SQLNumResultCols");
    // ODBC numbers columns from 1; a statement without a result set reports 0 columns, so the list
    // stays empty.
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(n); ++i) columns_.push_back(describe(i));
  }

  const std::vector<ColumnInfo>& columns() const override { return columns_; }

  bool fetch(std::vector<Variant>& row) override {
    // With no columns the statement returned no rows (an update, say), so SQLFetch is never
    // called; done_ keeps a finished cursor from being fetched again.
    if (columns_.empty() || done_) return false;
    SQLRETURN rc = SQLFetch(stmt_.get());
    if (rc == SQL_NO_DATA) {
      done_ = true;
      // The cursor is closed as soon as it is exhausted, without waiting for the object to be
      // destroyed.
      SQLCloseCursor(stmt_.get());
      return false;
    }
    check(rc, stmt_, "SQLFetch");
    // The reader is made after the fetch, so each SQLGetData applies to the row just fetched.
    ValueReader reader(stmt_.get(), stmt_);
    row.clear();
    for (size_t i = 0; i < columns_.size(); ++i)
      row.push_back(valueOf(reader, static_cast<SQLUSMALLINT>(i + 1), columns_[i].type));
    return true;
  }

 private:
  // A string attribute of a column. For this call the buffer length and len are in bytes, hence
  // the division; a failed call gives an empty string.
  std::string attrText(SQLUSMALLINT col, SQLUSMALLINT field) {
    SQLWCHAR buf[512];
    SQLSMALLINT len = 0;
    if (!ok(SQLColAttributeW(stmt_.get(), col, field, buf, sizeof buf, &len, nullptr))) return "";
    return fromW(buf, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)) / sizeof(SQLWCHAR), 511));
  }
  SQLLEN attrNumber(SQLUSMALLINT col, SQLUSMALLINT field) {
    SQLLEN v = 0;
    // A numeric attribute comes back through the last argument; a failed call reads as 0.
    if (!ok(SQLColAttributeW(stmt_.get(), col, field, nullptr, 0, nullptr, &v))) return 0;
    return v;
  }

  ColumnInfo describe(SQLUSMALLINT i) {
    SQLWCHAR name[512];
    SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeColW(stmt_.get(), i, name, 512, &nameLen, &sqlType, &size, &digits, &nullable), stmt_,
          "SQLDescribeCol");
    ColumnInfo c;
    // nameLen is in characters; it is clamped to 511 when the name was cut.
    c.name = fromW(name, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLen, 0)), 511));
    bool isUnsigned = attrNumber(i, SQL_DESC_UNSIGNED) == SQL_TRUE;
    c.type = adoTypeFromOdbc(sqlType, isUnsigned);
    // Precision and scale are kept only for exact numerics, where the driver's column size and
    // digits are the digit count and the scale.
    c.precision = c.type == ado::Numeric ? static_cast<int32_t>(size) : 0;
    c.numericScale = c.type == ado::Numeric ? digits : 0;
    // Numbers and dates have the size of their type; the driver's column size is a precision.
    c.definedSize = adoFixedSize(c.type) ? adoFixedSize(c.type) : size > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(size);
    c.nullable = nullable != SQL_NO_NULLS;
    c.autoIncrement = attrNumber(i, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    SQLLEN updatable = attrNumber(i, SQL_DESC_UPDATABLE);
    c.baseTable = attrText(i, SQL_DESC_BASE_TABLE_NAME);
    c.baseColumn = attrText(i, SQL_DESC_BASE_COLUMN_NAME);
    c.baseSchema = attrText(i, SQL_DESC_SCHEMA_NAME);
    c.baseCatalog = attrText(i, SQL_DESC_CATALOG_NAME);
    // An auto-increment column is never updatable. A column the driver reports as unknown counts
    // as updatable, while a failed attribute call reads 0, the read-only value.
    c.updatable = !c.autoIncrement && updatable != SQL_ATTR_READONLY;
    return c;
  }

  std::shared_ptr<ProviderConnection> owner_;  // keeps the connection open while rows are read
  Handle stmt_;
  std::vector<ColumnInfo> columns_;
  bool done_ = false;
};

// One open ODBC connection. It owns the environment and connection handles and keeps per
// connection the search-pattern escape, whether the server is PostgreSQL, the current catalog, the
// last row count and the session time-out. Every statement is made through newStatement.
class OdbcConnection : public ProviderConnection {
 public:
  OdbcConnection(Handle env, Handle dbc, int32_t commandTimeout)
      : env_(std::move(env)), dbc_(std::move(dbc)), commandTimeout_(commandTimeout) {
    // Both are read once. The escape goes into each pattern argument of the catalog calls, and
    // postgres_ switches newStatement and the key and index readers to their PostgreSQL paths.
    escape_ = infoText(SQL_SEARCH_PATTERN_ESCAPE);
    postgres_ = text::lower(infoText(SQL_DBMS_NAME)).find("postgresql") != std::string::npos;
    SQLWCHAR buf[256];
    SQLINTEGER len = 0;
    // The current catalog is only requested when the driver reports catalog support ("Y"); the
    // attribute length comes back in bytes.
    if (infoText(SQL_CATALOG_NAME) == "Y" && ok(SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len)))
      currentCatalog_ = fromW(buf, std::min<size_t>(static_cast<size_t>(std::max<SQLINTEGER>(len, 0)) / sizeof(SQLWCHAR), 255));
  }

  // Asked afresh on each call, in this order: product name and version, then driver name and
  // version.
  ProviderInfo info() override {
    return {infoText(SQL_DBMS_NAME), infoText(SQL_DBMS_VER), infoText(SQL_DRIVER_NAME), infoText(SQL_DRIVER_VER)};
  }

  // Runs the text directly. The row count is taken before the rows are handed out, and
  // shared_from_this makes the rows keep the connection alive while they are read.
  std::unique_ptr<RowSource> execute(const std::string& sql, int32_t timeoutSeconds) override {
    Handle stmt = newStatement(timeoutSeconds);
    WString w = toW(sql);
    check(SQLExecDirectW(stmt.get(), w.data(), static_cast<SQLINTEGER>(w.size())), stmt, "SQLExecDirect");
    noteRowCount(stmt);
    return std::make_unique<OdbcRows>(shared_from_this(), std::move(stmt));
  }

  std::unique_ptr<RowSource> executeBound(const std::string& sql, std::span<const BoundValue> params,
                                          int32_t timeoutSeconds) override {
    // Without parameters there is nothing to bind, so the direct path is used.
    if (params.empty()) return execute(sql, timeoutSeconds);
    Handle stmt = newStatement(timeoutSeconds);
    WString w = toW(sql);
    check(SQLPrepareW(stmt.get(), w.data(), static_cast<SQLINTEGER>(w.size())), stmt, "SQLPrepare");
    // The buffers must stay where they are until the statement has run.
    std::deque<ParamBuffer> buffers;
    // A deque never moves its existing elements on emplace_back, so the addresses bound for
    // earlier parameters stay valid while later ones are added.
    for (size_t i = 0; i < params.size(); ++i) bindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), params[i], buffers.emplace_back());
    check(SQLExecute(stmt.get()), stmt, "SQLExecute");
    noteRowCount(stmt);
    return std::make_unique<OdbcRows>(shared_from_this(), std::move(stmt));
  }

  // -1 when the last statement gave no count or the driver could not tell.
  int64_t rowsAffected() override { return lastRowCount_; }

  // Picks the product's own last-generated-key query from the DBMS name; any product not listed
  // gives nothing. The query runs as an ordinary statement, so the row count is saved and put back
  // to keep rowsAffected about the caller's own statement.
  std::optional<int64_t> lastInsertId() override {
    std::string dbms = text::lower(infoText(SQL_DBMS_NAME));
    const char* query = dbms.find("postgres") != std::string::npos                                       ? "SELECT lastval()"
                        : dbms.find("mysql") != std::string::npos || dbms.find("maria") != std::string::npos ? "SELECT LAST_INSERT_ID()"
                        : dbms.find("sqlite") != std::string::npos                                         ? "SELECT last_insert_rowid()"
                        : dbms.find("sql server") != std::string::npos                                     ? "SELECT @@IDENTITY"
                                                                                                           : nullptr;
    if (!query) return std::nullopt;
    int64_t saved = lastRowCount_;
    try {
      auto rows = execute(query, commandTimeout_);
      lastRowCount_ = saved;
      std::vector<Variant> row;
      // The key passes through a double, so integers up to 2^53 come back exact.
      if (rows->fetch(row) && !row.empty() && !row[0].isNull()) return static_cast<int64_t>(toDouble(row[0]));
    } catch (const ProviderError&) {
      // No row was inserted with a generated key in this session: there is nothing to tell.
    }
    lastRowCount_ = saved;
    return std::nullopt;
  }

  // Turns autocommit off; while inTransaction_ is set, newStatement leaves PostgreSQL time-outs to
  // the driver.
  void beginTransaction() override {
    inTransaction_ = true;
    check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
          dbc_, "SQLSetConnectAttr");
  }
  // Commit and rollback share endTransaction and differ only in the completion type.
  void commitTransaction() override { endTransaction(SQL_COMMIT); }
  void rollbackTransaction() override { endTransaction(SQL_ROLLBACK); }

  // Uses the driver's identifier quote string, requested until a non-empty answer is cached. A
  // blank answer means the driver does not quote, and the name is returned as it is. Each
  // character of the quote string found in the name is doubled, so with a double quote, a"b
  // becomes "a""b".
  std::string quoteIdentifier(std::string_view name) override {
    if (quote_.empty()) quote_ = infoText(SQL_IDENTIFIER_QUOTE_CHAR);
    if (quote_.empty() || quote_ == " ") return std::string(name);
    std::string out = quote_;
    for (char c : name) {
      if (std::string_view(quote_).find(c) != std::string_view::npos) out += c;
      out += c;
    }
    return out + quote_;
  }

  std::vector<TableEntry> tables(const CatalogFilter& given) override {
    // A source whose catalogs are databases (MariaDB) lists every database's tables when no
    // catalog is named; the connection's own database is the one meant.
    CatalogFilter f = given;
    // A filter that names a catalog is used as it is.
    if (!f.catalog && !currentCatalog_.empty()) f.catalog = currentCatalog_;
    Handle stmt = newStatement(commandTimeout_);
    // The catalog is passed without escaping and the schema and table as escaped patterns; an
    // absent part goes as a null pointer with length 0.
    Arg cat(f.catalog, escape_, false), sch(f.schema, escape_, true), tab(f.table, escape_, true);
    check(SQLTablesW(stmt.get(), cat.ptr(), cat.len(), sch.ptr(), sch.len(), tab.ptr(), tab.len(), nullptr, 0), stmt,
          "SQLTables");
    std::vector<TableEntry> out;
    forEachRow(stmt, [&](ValueReader& r) {
      TableEntry t;
      t.catalog = r.text(1);
      t.schema = r.text(2);
      t.name = r.text(3).value_or("");
      t.type = r.text(4).value_or("");
      t.description = r.text(5).value_or("");
      // Some drivers report "BASE TABLE"; it is renamed so that keyTables, which keeps only
      // "TABLE", sees these tables too.
      if (t.type == "BASE TABLE") t.type = "TABLE";
      // An empty catalog or schema is stored as absent, the same as nullIfEmpty does in the other
      // readers.
      if (t.catalog && t.catalog->empty()) t.catalog.reset();
      if (t.schema && t.schema->empty()) t.schema.reset();
      out.push_back(std::move(t));
    });
    return out;
  }

  std::vector<ColumnEntry> columns(const CatalogFilter& given) override {
    CatalogFilter f = given;
    if (!f.catalog && !currentCatalog_.empty()) f.catalog = currentCatalog_;
    Handle stmt = newStatement(commandTimeout_);
    Arg cat(f.catalog, escape_, false), sch(f.schema, escape_, true), tab(f.table, escape_, true);
    check(SQLColumnsW(stmt.get(), cat.ptr(), cat.len(), sch.ptr(), sch.len(), tab.ptr(), tab.len(), nullptr, 0), stmt,
          "SQLColumns");
    std::vector<ColumnEntry> out;
    forEachRow(stmt, [&](ValueReader& r) {
      ColumnEntry c;
      c.catalog = nullIfEmpty(r.text(1).value_or(""));
      c.schema = nullIfEmpty(r.text(2).value_or(""));
      c.table = r.text(3).value_or("");
      c.name = r.text(4).value_or("");
      // Columns follow the standard SQLColumns result set: 5 is DATA_TYPE, 7 COLUMN_SIZE, 9
      // DECIMAL_DIGITS, 11 NULLABLE, 13 COLUMN_DEF and 17 ORDINAL_POSITION.
      int sqlType = static_cast<int>(r.integer(5).value_or(0));
      c.typeName = r.text(6).value_or("");
      int64_t size = r.integer(7).value_or(0);
      int64_t digits = r.integer(9).value_or(0);
      // A missing NULLABLE value counts as nullable.
      c.nullable = r.integer(11).value_or(SQL_NULLABLE) != SQL_NO_NULLS;
      c.description = r.text(12).value_or("");
      c.defaultValue = r.text(13);
      c.ordinal = static_cast<int32_t>(r.integer(17).value_or(0));
      // Whether the type is unsigned is taken from its type name, such as "int unsigned", because
      // SQLColumns has no flag for it.
      c.dataType = adoTypeFromOdbc(sqlType, text::lower(c.typeName).find("unsigned") != std::string::npos);
      bool isText = c.dataType == ado::Char || c.dataType == ado::VarChar || c.dataType == ado::LongVarChar ||
                    c.dataType == ado::WChar || c.dataType == ado::VarWChar || c.dataType == ado::LongVarWChar;
      // Only character types get a maximum length, capped at 0x7fffffff; all other types report 0.
      c.maxLength = isText ? static_cast<int32_t>(std::min<int64_t>(size, 0x7fffffff)) : 0;
      if (c.dataType == ado::Numeric) {
        c.precision = static_cast<int32_t>(size);
        c.scale = static_cast<int32_t>(digits);
      }
      out.push_back(std::move(c));
    });
    return out;
  }

  // Reads the primary keys of one table, or of every table SQLTables lists for the filter. For
  // PostgreSQL with no table named, a single query answers for all tables, and the per-table loop
  // runs only if that query fails.
  std::vector<KeyEntry> primaryKeys(const CatalogFilter& f) override {
    std::vector<KeyEntry> out;
    if (!f.table && postgres_) {
      if (auto all = postgresPrimaryKeys(f)) return *all;
    }
    for (const auto& t : keyTables(f)) {
      Handle stmt = newStatement(commandTimeout_);
      // These arguments are plain names, not patterns, so nothing is escaped.
      Arg cat(t.catalog, "", false), sch(t.schema, "", false), tab(t.name, "", false);
      check(SQLPrimaryKeysW(stmt.get(), cat.ptr(), cat.len(), sch.ptr(), sch.len(), tab.ptr(), tab.len()), stmt,
            "SQLPrimaryKeys");
      forEachRow(stmt, [&](ValueReader& r) {
        KeyEntry k;
        k.catalog = nullIfEmpty(r.text(1).value_or(""));
        k.schema = nullIfEmpty(r.text(2).value_or(""));
        k.table = r.text(3).value_or("");
        k.column = r.text(4).value_or("");
        k.ordinal = static_cast<int32_t>(r.integer(5).value_or(0));
        k.keyName = r.text(6).value_or("");
        out.push_back(std::move(k));
      });
    }
    return out;
  }

  // Works like primaryKeys, with the PostgreSQL shortcut first, then one SQLStatistics call per
  // table followed by the marking of the key index.
  std::vector<IndexEntry> indexes(const CatalogFilter& f) override {
    std::vector<IndexEntry> out;
    if (!f.table && postgres_) {
      if (auto all = postgresIndexes(f)) return *all;
    }
    for (const auto& t : keyTables(f)) {
      // The primary key tells which index is the key index: the one of its name, or, for a
      // driver that names them differently, the unique one over exactly the key columns.
      std::vector<KeyEntry> key = primaryKeys({t.catalog, t.schema, t.name});
      std::string keyName = key.empty() ? "" : key.front().keyName;
      Handle stmt = newStatement(commandTimeout_);
      Arg cat(t.catalog, "", false), sch(t.schema, "", false), tab(t.name, "", false);
      check(SQLStatisticsW(stmt.get(), cat.ptr(), cat.len(), sch.ptr(), sch.len(), tab.ptr(), tab.len(), SQL_INDEX_ALL,
                           SQL_QUICK),
            stmt, "SQLStatistics");
      // This table's rows start at first, so markPrimaryKey looks only at them.
      size_t first = out.size();
      SQLSMALLINT columnCount = 0;
      // The column count shows whether the driver returns the optional trailing columns; a failed
      // call leaves it at 0 and those columns are skipped.
      SQLNumResultCols(stmt.get(), &columnCount);
      forEachRow(stmt, [&](ValueReader& r) {
        IndexEntry x;
        x.catalog = nullIfEmpty(r.text(1).value_or(""));
        x.schema = nullIfEmpty(r.text(2).value_or(""));
        x.table = r.text(3).value_or("");
        auto nonUnique = r.integer(4);
        // Column 5 is read and dropped so that the reads stay in ascending column order, which
        // SQLGetData requires from drivers that lack SQL_GD_ANY_ORDER.
        r.text(5);
        auto name = r.text(6);
        auto type = r.integer(7);
        x.ordinal = static_cast<int32_t>(r.integer(8).value_or(0));
        x.column = r.text(9).value_or("");
        // Order and condition, where the driver gives the whole result set of the standard.
        if (columnCount >= 10) x.descending = r.text(10).value_or("A") == "D";
        if (columnCount >= 13) {
          r.text(11);
          r.text(12);
          x.filter = r.text(13).value_or("");
        }
        // A row with no index name or of type SQL_TABLE_STAT describes the table's statistics and
        // not an index column, so it is dropped after its columns are read; a missing type counts
        // as SQL_TABLE_STAT.
        if (!name || type.value_or(SQL_TABLE_STAT) == SQL_TABLE_STAT) return;
        x.indexName = *name;
        // NON_UNIQUE of 0 means unique; a missing value counts as not unique.
        x.unique = nonUnique.value_or(1) == 0;
        out.push_back(std::move(x));
      });
      markPrimaryKey(out, first, key, keyName);
    }
    return out;
  }

  // Lists the foreign keys held by each table the filter names: the primary-key arguments are null
  // and the table goes into the foreign-key arguments.
  std::vector<ForeignKeyEntry> foreignKeys(const CatalogFilter& f) override {
    std::vector<ForeignKeyEntry> out;
    for (const auto& t : keyTables(f)) {
      Handle stmt = newStatement(commandTimeout_);
      Arg cat(t.catalog, "", false), sch(t.schema, "", false), tab(t.name, "", false);
      check(SQLForeignKeysW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, cat.ptr(), cat.len(), sch.ptr(), sch.len(),
                            tab.ptr(), tab.len()),
            stmt, "SQLForeignKeys");
      forEachRow(stmt, [&](ValueReader& r) {
        ForeignKeyEntry k;
        k.pkCatalog = nullIfEmpty(r.text(1).value_or(""));
        k.pkSchema = nullIfEmpty(r.text(2).value_or(""));
        k.pkTable = r.text(3).value_or("");
        k.pkColumn = r.text(4).value_or("");
        k.fkCatalog = nullIfEmpty(r.text(5).value_or(""));
        k.fkSchema = nullIfEmpty(r.text(6).value_or(""));
        k.fkTable = r.text(7).value_or("");
        k.fkColumn = r.text(8).value_or("");
        k.ordinal = static_cast<int32_t>(r.integer(9).value_or(0));
        // The rules come as numbers; a missing one reads as NO ACTION.
        k.updateRule = ruleName(r.integer(10));
        k.deleteRule = ruleName(r.integer(11));
        k.fkName = r.text(12).value_or("");
        k.pkName = r.text(13).value_or("");
        out.push_back(std::move(k));
      });
    }
    return out;
  }

 private:
  static std::string ruleName(std::optional<int64_t> rule) {
    switch (rule.value_or(SQL_NO_ACTION)) {
      case SQL_CASCADE: return "CASCADE";
      case SQL_RESTRICT: return "RESTRICT";
      case SQL_SET_NULL: return "SET NULL";
      case SQL_SET_DEFAULT: return "SET DEFAULT";
      default: return "NO ACTION";
    }
  }

  // PostgreSQL answers the key and index questions for every table in one query each, where
  // the driver's SQLPrimaryKeys and SQLStatistics need a round trip (or several) per table.
  // The rows are the ones those functions give, for the tables SQLTables lists, in their order.
  // Nothing when the query fails (an old server): the caller asks per table instead.
  std::optional<std::vector<KeyEntry>> postgresPrimaryKeys(const CatalogFilter& f) {
    // unnest WITH ORDINALITY gives one row per key position of each index, and pos <= indnkeyatts
    // leaves out INCLUDE columns; rows are ordered by schema, table and position.
    static const char* const kSql =
        "SELECT n.nspname, c.relname, a.attname, k.pos, ci.relname "
        "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_class ci ON ci.oid = i.indexrelid "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE i.indisprimary AND k.pos <= i.indnkeyatts ORDER BY n.nspname, c.relname, k.pos";
    // The query returns every primary key in the database, so the tables are listed first and only
    // rows for those tables are kept.
    auto listed = listedTables(f);
    std::vector<KeyEntry> out;
    if (!query(kSql, [&](ValueReader& r) {
          KeyEntry k;
          k.schema = nullIfEmpty(r.text(1).value_or(""));
          k.table = r.text(2).value_or("");
          k.column = r.text(3).value_or("");
          k.ordinal = static_cast<int32_t>(r.integer(4).value_or(0));
          k.keyName = r.text(5).value_or("");
          // Tables are matched by schema and name; the catalog is not compared.
          if (listed.count({k.schema.value_or(""), k.table})) out.push_back(std::move(k));
        }))
      return std::nullopt;
    return out;
  }

  std::optional<std::vector<IndexEntry>> postgresIndexes(const CatalogFilter& f) {
    // Also reads uniqueness, the expression text for expression columns (attnum 0, hence the LEFT
    // JOIN and pg_get_indexdef), the descending flag from bit 0 of indoption, and a partial
    // index's predicate. ORDER BY NOT indisunique puts unique indexes first within each table.
    static const char* const kSql =
        "SELECT n.nspname, c.relname, i.indisunique, ci.relname, k.pos, "
        "COALESCE(a.attname, pg_catalog.pg_get_indexdef(i.indexrelid, k.pos::int, true)), i.indisprimary, "
        "(i.indoption[k.pos - 1] & 1) <> 0, COALESCE(pg_catalog.pg_get_expr(i.indpred, i.indrelid, true), '') "
        "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_catalog.pg_class ci ON ci.oid = i.indexrelid "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, pos) "
        "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum AND k.attnum > 0 "
        "WHERE k.pos <= i.indnkeyatts "
        "ORDER BY n.nspname, c.relname, NOT i.indisunique, ci.relname, k.pos";
    auto listed = listedTables(f);
    std::vector<IndexEntry> out;
    if (!query(kSql, [&](ValueReader& r) {
          IndexEntry x;
          x.schema = nullIfEmpty(r.text(1).value_or(""));
          x.table = r.text(2).value_or("");
          // Booleans are read as SQL_C_BIT, so true and false come back as 1 and 0.
          x.unique = r.fixed<unsigned char>(3, SQL_C_BIT).value_or(0) != 0;
          x.indexName = r.text(4).value_or("");
          x.ordinal = static_cast<int32_t>(r.integer(5).value_or(0));
          x.column = r.text(6).value_or("");
          x.primaryKey = r.fixed<unsigned char>(7, SQL_C_BIT).value_or(0) != 0;
          x.descending = r.fixed<unsigned char>(8, SQL_C_BIT).value_or(0) != 0;
          x.filter = r.text(9).value_or("");
          if (listed.count({x.schema.value_or(""), x.table})) out.push_back(std::move(x));
        }))
      return std::nullopt;
    return out;
  }

  // (schema, name) of the tables SQLTables lists for a filter.
  std::set<std::pair<std::string, std::string>> listedTables(const CatalogFilter& f) {
    // Built from keyTables, so only tables of type TABLE are included, or just the named table
    // when the filter has one.
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& t : keyTables(f)) out.emplace(t.schema.value_or(""), t.name);
    return out;
  }

  // Runs a catalog query of our own; false when it fails.
  template <class F>
  bool query(const char* sql, F&& onRow) {
    // Any ProviderError, whether from allocation, execution or reading rows, makes the result
    // false.
    try {
      Handle stmt = newStatement(commandTimeout_);
      WString w = toW(sql);
      check(SQLExecDirectW(stmt.get(), w.data(), static_cast<SQLINTEGER>(w.size())), stmt, "SQLExecDirect");
      forEachRow(stmt, onRow);
      return true;
    } catch (const ProviderError&) {
      return false;
    }
  }

  // A catalog argument: null when absent, escaped when the argument is a search pattern.
  struct Arg {
    // An absent value stays absent; a present one is converted to UTF-16 and escaped only when
    // isPattern is set.
    Arg(const std::optional<std::string>& v, const std::string& escape, bool isPattern) {
      if (v) {
        present = true;
        w = isPattern ? pattern(*v, escape) : toW(*v);
      }
    }
    // The pointer is not const because the wide functions take SQLWCHAR*. A present empty string
    // still gives a non-null pointer with length 0, unlike an absent one.
    SQLWCHAR* ptr() { return present ? w.data() : nullptr; }
    SQLSMALLINT len() const { return present ? static_cast<SQLSMALLINT>(w.size()) : 0; }
    bool present = false;
    WString w;
  };

  // Marks, among the rows from first on, each row whose index is the key: by the key name when
  // that is known, otherwise by a unique index whose sorted columns equal the sorted key columns.
  // An index named "PRIMARY" is always marked. A key on (b, a) with no name matches a unique index
  // on (a, b).
  static void markPrimaryKey(std::vector<IndexEntry>& rows, size_t first, const std::vector<KeyEntry>& key,
                             const std::string& keyName) {
    std::map<std::string, std::vector<std::string>> columnsOf;
    for (size_t i = first; i < rows.size(); ++i) columnsOf[rows[i].indexName].push_back(rows[i].column);
    std::vector<std::string> keyColumns;
    for (const auto& k : key) keyColumns.push_back(k.column);
    std::sort(keyColumns.begin(), keyColumns.end());
    for (size_t i = first; i < rows.size(); ++i) {
      // Copied rather than referenced, so sorting leaves columnsOf in its original order.
      auto cols = columnsOf[rows[i].indexName];
      std::sort(cols.begin(), cols.end());
      bool byName = !keyName.empty() && rows[i].indexName == keyName;
      bool byColumns = keyName.empty() && !keyColumns.empty() && rows[i].unique && cols == keyColumns;
      rows[i].primaryKey = byName || byColumns || rows[i].indexName == "PRIMARY";
    }
  }

  // The tables a key question is about: the named one, or every table.
  std::vector<TableEntry> keyTables(const CatalogFilter& f) {
    // A named table is used as given, without checking that it exists or what type it is.
    if (f.table) return {TableEntry{f.catalog, f.schema, *f.table, "TABLE", ""}};
    std::vector<TableEntry> out;
    for (auto& t : tables(f))
      if (t.type == "TABLE") out.push_back(std::move(t));
    return out;
  }

  // Fetches until SQL_NO_DATA, making a fresh reader for each row; a failing fetch throws out of
  // the loop.
  template <class F>
  void forEachRow(const Handle& stmt, F&& f) {
    for (;;) {
      SQLRETURN rc = SQLFetch(stmt.get());
      if (rc == SQL_NO_DATA) break;
      check(rc, stmt, "SQLFetch");
      ValueReader r(stmt.get(), stmt);
      f(r);
    }
  }

  Handle newStatement(int32_t timeoutSeconds) {
    // A negative time-out is treated as 0.
    timeoutSeconds = std::max(timeoutSeconds, 0);
    // PostgreSQL's driver wraps every statement that has a time-out in two more round trips
    // (SET statement_timeout before and after it). Outside a transaction the session's own
    // statement_timeout does the same job, set once and again only when the time-out changes;
    // inside one a SET would be undone with a rollback, so the driver's way is kept there.
    const bool sessionTimeout = postgres_ && !inTransaction_;
    if (sessionTimeout && sessionTimeout_ != timeoutSeconds) {
      SQLHANDLE h = SQL_NULL_HANDLE;
      check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h), dbc_, "SQLAllocHandle");
      Handle set(SQL_HANDLE_STMT, h);
      // statement_timeout is in milliseconds, so 30 seconds becomes "SET statement_timeout =
      // 30000"; 0 turns the limit off.
      WString w = toW("SET statement_timeout = " + std::to_string(timeoutSeconds * 1000));
      // The SET runs on its own statement handle, which is freed when this block ends.
      check(SQLExecDirectW(h, w.data(), static_cast<SQLINTEGER>(w.size())), set, "SQLExecDirect");
      // Stored only after the SET has succeeded, so a failed SET is tried again on the next call.
      sessionTimeout_ = timeoutSeconds;
    }
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h), dbc_, "SQLAllocHandle");
    // Outside the session-time-out case the statement gets its own query time-out, whose return
    // code is ignored; under the session time-out none is set, so the driver adds no SET round
    // trips of its own.
    Handle stmt(SQL_HANDLE_STMT, h);
    // Not every driver honours a query time-out; those that do stop a runaway statement.
    if (!sessionTimeout)
      SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)),
                     SQL_IS_UINTEGER);
    return stmt;
  }

  // The buffer holds 256 units; len comes back in bytes, hence the division, clamped to 255 when
  // the answer was cut. A failed call gives an empty string.
  std::string infoText(SQLUSMALLINT what) {
    SQLWCHAR buf[256];
    SQLSMALLINT len = 0;
    if (!ok(SQLGetInfoW(dbc_.get(), what, buf, sizeof buf, &len))) return "";
    return fromW(buf, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)) / sizeof(SQLWCHAR), 255));
  }

  // Storage for one parameter; only the member matching the value's type is used, and the driver
  // reads it during SQLExecute, so it must not move before then.
  struct ParamBuffer {
    WString text;
    std::string bytes;
    int64_t integer = 0;
    double number = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    SQLLEN indicator = 0;
  };

  void bindParameter(const Handle& stmt, SQLUSMALLINT i, const BoundValue& p, ParamBuffer& b) {
    // An object argument is replaced by its value before its type is examined.
    Variant v = p.value.isObject() ? valueOf(p.value) : p.value;
    // Binary is chosen by the declared ADO type or by a byte-array value; it matters only for
    // values that reach the default case.
    bool binary = p.adoType == ado::Binary || p.adoType == ado::VarBinary || p.adoType == ado::LongVarBinary ||
                  v.isByteArray();
    SQLRETURN rc;
    switch (v.type()) {
      case VT::Empty: case VT::Null:
        b.indicator = SQL_NULL_DATA;
        // A null goes as a VARCHAR with SQL_NULL_DATA and no data buffer.
        rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.indicator);
        break;
      case VT::Boolean:
        b.bit = v.boolValue() ? 1 : 0;
        rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &b.bit, 0, nullptr);
        break;
      case VT::Byte: case VT::Integer: case VT::Long:
        b.integer = toLong(v);
        // Byte, Integer and Long all go as 64-bit integers; 19 is the digit count of a BIGINT.
        rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.integer, 0, nullptr);
        break;
      case VT::Single: case VT::Double: case VT::Currency:
        b.number = toDouble(v);
        // Currency also goes through a double; 15 is the precision declared.
        rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.number, 0, nullptr);
        break;
      case VT::Date: {
        // The serial date is split into parts; the fraction field is always 0, so values are bound
        // to the whole second.
        datetime::Parts d = datetime::split(v.dateValue().serial);
        b.stamp = {static_cast<SQLSMALLINT>(d.year), static_cast<SQLUSMALLINT>(d.month), static_cast<SQLUSMALLINT>(d.day),
                   static_cast<SQLUSMALLINT>(d.hour), static_cast<SQLUSMALLINT>(d.minute), static_cast<SQLUSMALLINT>(d.second), 0};
        rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &b.stamp, 0,
                              nullptr);
        break;
      }
      default:
        if (binary) {
          // Strings and byte arrays give their raw bytes; any other value is bound as its text
          // form.
          b.bytes = v.isString() || v.isByteArray() ? v.bytesValue() : toString(v);
          b.indicator = static_cast<SQLLEN>(b.bytes.size());
          // The declared column size is never below 1, even for an empty value.
          rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                std::max<SQLULEN>(b.bytes.size(), 1), 0, b.bytes.data(), b.indicator, &b.indicator);
        } else {
          b.text = toW(toString(v));
          // The indicator is the length in bytes, two per UTF-16 unit.
          b.indicator = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
          // Above 4000 UTF-16 units the parameter is declared as long text, so 4001 units go as
          // SQL_WLONGVARCHAR.
          SQLSMALLINT type = b.text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
          rc = SQLBindParameter(stmt.get(), i, SQL_PARAM_INPUT, SQL_C_WCHAR, type, std::max<SQLULEN>(b.text.size(), 1), 0,
                                b.text.data(), b.indicator, &b.indicator);
        }
    }
    check(rc, stmt, "SQLBindParameter");
  }

  // -1 when the driver cannot give a count.
  void noteRowCount(const Handle& stmt) {
    SQLLEN n = -1;
    lastRowCount_ = ok(SQLRowCount(stmt.get(), &n)) ? static_cast<int64_t>(n) : -1;
  }

  // Autocommit is turned back on and the state reset before the result is checked, so even after a
  // failed commit or rollback the connection is back in autocommit mode and its time-out will be
  // set again.
  void endTransaction(SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), how);
    SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    // The driver's own SETs inside the transaction may have left the session's time-out changed.
    inTransaction_ = false;
    // -1 equals no time-out a caller can ask for, so the next newStatement outside a transaction
    // sends its SET again.
    sessionTimeout_ = -1;
    check(rc, dbc_, "SQLEndTran");
  }

  Handle env_;
  Handle dbc_;
  int32_t commandTimeout_;
  std::string escape_;
  std::string currentCatalog_;
  // Empty until quoteIdentifier gets a non-empty answer from the driver.
  std::string quote_;
  // Set by noteRowCount after each caller statement.
  int64_t lastRowCount_ = -1;
  bool postgres_ = false;
  int32_t sessionTimeout_ = 0;  // the session's statement_timeout in seconds (PostgreSQL); -1 unknown
  bool inTransaction_ = false;
};

}  // namespace

// Rewrites the ADO-style connection string into ODBC keywords, opens it without prompting, and
// hands both handles to a new OdbcConnection. A user or password given in the options overrides
// the one in the string.
std::shared_ptr<ProviderConnection> openOdbc(const ConnectionString& given, const OpenOptions& options) {
  // ADO-style names become the ODBC ones; the provider keyword is ours, not the driver's.
  ConnectionString cs = given;
  cs.remove("Provider");
  // Data Source becomes DSN only when no DSN is given, so "Data Source=sales" becomes "DSN=sales".
  if (auto ds = cs.get("Data Source"); ds && !cs.has("DSN")) {
    cs.remove("Data Source");
    cs.set("DSN", *ds);
  }
  if (auto u = cs.get("User ID")) {
    cs.remove("User ID");
    cs.set("UID", *u);
  }
  if (auto p = cs.get("Password")) {
    cs.remove("Password");
    cs.set("PWD", *p);
  }
  if (!options.user.empty()) cs.set("UID", options.user);
  if (!options.password.empty()) cs.set("PWD", options.password);

#ifdef VARERU_LSAN_HOOK
  // Drivers load unixODBC's ini library and unload it with themselves; kept loaded, what it
  // keeps can be named (and is, in the suppressions at the end of this file).
  static void* const pinned = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
  (void)pinned;
#endif
  SQLHANDLE h = SQL_NULL_HANDLE;
  if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
    throw ProviderError(hr::Fail, "The ODBC driver manager could not be initialised.", kSource);
  Handle env(SQL_HANDLE_ENV, h);
  // The ODBC 3 behaviour has to be chosen before a connection handle can be allocated; the return
  // code here is ignored.
  SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  check(SQLAllocHandle(SQL_HANDLE_DBC, env.get(), &h), env, "SQLAllocHandle");
  // The handle is freed (not disconnected) when the connection fails.
  Handle dbc(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // Frees the not-yet-connected handle on every exit, throws included, until a Handle takes it
  // over.
  struct PendingDbc {
    SQLHANDLE h;
    ~PendingDbc() { if (h) SQLFreeHandle(SQL_HANDLE_DBC, h); }
  } pending{h};
  // One value, at least 0 and in seconds, serves as both the login and the connection time-out.
  auto timeout = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(options.connectionTimeout, 0)));
  SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, timeout, SQL_IS_UINTEGER);
  SQLSetConnectAttr(h, SQL_ATTR_CONNECTION_TIMEOUT, timeout, SQL_IS_UINTEGER);
  WString w = toW(cs.text());
  // out receives the completed connection string, which is not used further.
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnectW(h, nullptr, w.data(), static_cast<SQLSMALLINT>(w.size()), out, 1024, &outLen,
                                   SQL_DRIVER_NOPROMPT);
  if (!ok(rc)) {
    // On failure the handle moves from pending to a temporary connection Handle, which reads the
    // diagnostics and then disconnects and frees it.
    SQLHANDLE failed = pending.h;
    pending.h = SQL_NULL_HANDLE;
    auto records = diagnostics(Handle(SQL_HANDLE_DBC, failed));
    if (records.empty()) records.push_back({hr::Fail, "The ODBC connection could not be opened.", kSource, "", 0});
    throw ProviderError(std::move(records));
  }
  // Ownership passes from pending to dbc; clearing pending keeps it from freeing the same handle.
  dbc = Handle(SQL_HANDLE_DBC, pending.h);
  pending.h = SQL_NULL_HANDLE;
  return std::make_shared<OdbcConnection>(std::move(env), std::move(dbc), options.commandTimeout);
}

}  // namespace vareru::data

#ifdef VARERU_LSAN_HOOK
// Under LeakSanitizer: unixODBC keeps the odbc.ini / odbcinst.ini it parsed for the life of
// the process and the drivers (and the Kerberos libraries PostgreSQL's client loads) keep
// per-process state of their own; none of it is ours to free, so it is not reported. This sits here, in the file every ODBC user links, because a
// static library member defining only this hook would never be linked in.
extern "C" const char* __lsan_default_suppressions() {
  // Each line is a leak: pattern matched against the library names on the stack of a reported
  // leak.
  return "leak:libodbcinst.so\nleak:libodbc.so\nleak:psqlodbcw.so\nleak:libmaodbc.so\nleak:libsqlite3odbc\nleak:libkrb5support.so\nleak:libkrb5.so\nleak:libgssapi_krb5.so\n";
}
#endif
