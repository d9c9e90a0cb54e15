/*
 * Implements ADODB.Parameter, its Parameters collection and ADODB.Command. statement() checks the
 * connection and the command text, and boundValues() turns the parameters, or Execute's array,
 * into typed BoundValues through each parameter's bound(). Both go to AdoConnection::run, which
 * hands them to the provider. Execute wraps the resulting rows in a new recordset; executeInto
 * fills one the caller supplies.
 */
#include "asp/ado/ado_command.h"

#include <cmath>

#include "asp/ado/ado_connection.h"
#include "asp/ado/ado_recordset.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "data/item_lookup.h"

namespace vareru::asp {

namespace {

constexpr const char* kSource = "ADODB.Command";

// Being [[noreturn]], it lets bound() call it in the middle of a switch with no return after it,
// and lets bound() rename coercion failures.
[[noreturn]] void wrongType() {
  adoError(static_cast<int32_t>(0x800A0D5Du), "Application uses a value of the wrong type for the current operation.",
           "ADODB.Parameter");
}

}  // namespace

// ---- Parameter

void AdoParameter::setValue(const Variant& v) { value_ = v.isObject() ? valueOf(v) : v; }

// A string or byte-array value keeps its bytes, and any other value starts empty; the chunk adds
// its raw bytes or its text. The result is a byte array if either side was one. Example: value
// "ab" plus chunk 5 gives the string "ab5".
void AdoParameter::AppendChunk(const Variant& data) {
  Variant d = valueOf(data);
  std::string bytes = value_.isString() || value_.isByteArray() ? value_.bytesValue() : std::string();
  bytes += d.isString() || d.isByteArray() ? d.bytesValue() : toString(d);
  value_ = value_.isByteArray() || d.isByteArray() ? Variant::fromBytes(std::move(bytes)) : Variant(std::move(bytes));
}

// Coerces by the parameter's Type, not by the value's own type. Empty, Null and missing values
// bind as Null of that type. A type mismatch or overflow while coercing becomes the ADO wrong-type
// error.
data::BoundValue AdoParameter::bound() const {
  namespace ado = data::ado;
  const Variant& v = value_;
  if (v.isEmpty() || v.isNull() || v.isMissing()) return {Variant::null(), type_};
  try {
    switch (type_) {
      case ado::TinyInt: case ado::SmallInt: case ado::Integer: case ado::UnsignedTinyInt: case ado::UnsignedSmallInt:
        return {Variant(toLong(v)), type_};
      // These types go through double so that values beyond Int32 survive. A fraction is refused,
      // a whole value that fits binds as a Long, and a larger one binds as a Double. Example:
      // 3000000000 binds as a Double, while 2.5 raises wrong type.
      case ado::BigInt: case ado::UnsignedInt: case ado::UnsignedBigInt: {
        double d = toDouble(v);
        if (d != std::floor(d)) wrongType();
        return {d >= INT32_MIN && d <= INT32_MAX ? Variant(static_cast<int32_t>(d)) : Variant(d), type_};
      }
      case ado::Single: case ado::Double: case ado::Numeric: case ado::Decimal: case ado::VarNumeric:
        return {Variant(toDouble(v)), type_};
      case ado::Currency: return {Variant(toCurrency(v)), type_};
      case ado::Boolean: return {Variant(toBool(v)), type_};
      case ado::Date: case ado::DBDate: case ado::DBTime: case ado::DBTimeStamp: return {Variant(toDate(v)), type_};
      case ado::Binary: case ado::VarBinary: case ado::LongVarBinary:
        if (v.isByteArray()) return {v, type_};
        return {Variant::fromBytes(v.isString() ? v.bytesValue() : toString(v)), type_};
      case ado::BSTR: case ado::Char: case ado::WChar: case ado::VarChar: case ado::VarWChar: case ado::LongVarChar:
      case ado::LongVarWChar: case ado::GUID:
        return {Variant(toString(v)), type_};
      // Type 0 (the default) and any unlisted type bind the value unchanged.
      default: return {v, type_};
    }
  } catch (const AutoError& e) {
    if (e.number() == err::TypeMismatch || e.number() == err::Overflow) wrongType();
    throw;
  }
}

const MemberTable& AdoParameter::members() {
  static const MemberTable t("Parameter", {
      prop("Value", &AdoParameter::Value, &AdoParameter::setValue).asDefault(),
      prop("Name", &AdoParameter::Name, &AdoParameter::setName),
      prop("Type", &AdoParameter::Type, &AdoParameter::setType),
      prop("Direction", &AdoParameter::Direction, &AdoParameter::setDirection),
      prop("Size", &AdoParameter::Size, &AdoParameter::setSize),
      prop("Precision", &AdoParameter::Precision, &AdoParameter::setPrecision),
      prop("NumericScale", &AdoParameter::NumericScale, &AdoParameter::setNumericScale),
      prop("Attributes", &AdoParameter::Attributes, &AdoParameter::setAttributes),
      method("AppendChunk", &AdoParameter::AppendChunk),
  });
  return t;
}

// ---- Parameters

void AdoParameters::Append(const Ref<AdoParameter>& p) {
  if (!p) throw AutoError(err::ObjectRequired);
  items_.push_back(p);
}

// lookupItem takes a name or an ordinal. No match raises ADO's item-not-found error, so Item never
// returns null.
Ref<AdoParameter> AdoParameters::Item(const Variant& index) const {
  if (auto p = data::lookupItem(items_, index)) return p;
  adoError(data::hr::ItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.",
           "ADODB.Parameters");
}

// Item raises for an unknown index before anything changes. After that, the first entry holding
// that same object is removed.
void AdoParameters::Delete(const Variant& index) {
  Ref<AdoParameter> p = Item(index);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == p) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Enumerates a copy, so changing the collection inside a For Each does not affect the loop.
Ref<AutoEnumerator> AdoParameters::newEnum() {
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

const MemberTable& AdoParameters::members() {
  static const MemberTable t("Parameters", {
      prop("Item", &AdoParameters::Item).asDefault(),
      prop("Count", &AdoParameters::Count),
      method("Append", &AdoParameters::Append),
      method("Delete", &AdoParameters::Delete),
      method("Refresh", &AdoParameters::Refresh),
  });
  return t;
}

// ---- Command

AdoCommand::AdoCommand() : parameters_(makeRef<AdoParameters>()) {}

Variant AdoCommand::ActiveConnection() const { return connection_ ? Variant(connection_) : Variant::nothing(); }

// An AdoConnection object is shared, and Nothing clears the link. Anything else is read as a
// connection string that opens a new connection; if that Open fails, the previous link stays.
void AdoCommand::setActiveConnection(const Variant& c) {
  if (auto* conn = dynamic_cast<AdoConnection*>(c.objectValue())) {
    connection_ = Ref<AdoConnection>(conn);
    return;
  }
  if (c.isObject() && !c.objectValue()) {
    connection_.reset();
    return;
  }
  auto conn = makeRef<AdoConnection>();
  conn->Open(Variant(toString(valueOf(c))), Variant::missing(), Variant::missing(), -1);
  connection_ = conn;
}

Ref<AdoParameter> AdoCommand::CreateParameter(const std::string& name, int32_t type, int32_t direction, int32_t size,
                                              const Variant& value) {
  auto p = makeRef<AdoParameter>();
  p->setName(name);
  p->setType(type);
  p->setDirection(direction);
  p->setSize(size);
  if (!value.isMissing()) p->setValue(value);
  return p;
}

// Needs an open connection (State 1) and non-empty text. CommandType 2 or 512 becomes SELECT *
// FROM the provider-quoted name, type 4 is refused, and other types run the text as written.
std::string AdoCommand::statement() const {
  if (!connection_ || connection_->State() != 1)
    adoError(static_cast<int32_t>(0x800A0E7Du),
             "The connection cannot be used to perform this operation. It is either closed or invalid in this context.",
             kSource);
  if (text_.empty()) adoError(static_cast<int32_t>(0x800A0E0Cu), "Command text was not set for the command object.", kSource);
  if (type_ == 2 || type_ == 512) return "SELECT * FROM " + connection_->provider().quoteIdentifier(text_);
  if (type_ == 4)
    adoError(data::hr::NotSupported, "Stored procedures are not available here; use a statement (adCmdText).", kSource);
  return text_;
}

// An array passed to Execute supplies this run's values. Each element is coerced by a copy of the
// parameter at the same position, so the stored value stays, and surplus elements bind as type 0.
// Otherwise (missing or any non-array value), only parameters with Direction 1 or 3 are bound, in
// collection order.
std::vector<data::BoundValue> AdoCommand::boundValues(const Variant& given) const {
  std::vector<data::BoundValue> out;
  Variant g = given.isMissing() ? Variant() : valueOf(given);
  if (const SafeArray* a = g.arrayValue()) {
    // Execute's Parameters argument: values for the markers, in order, over the parameters'
    // types where the command has them.
    for (size_t i = 0; i < a->size(); ++i) {
      if (i < parameters_->list().size()) {
        auto p = makeRef<AdoParameter>(*parameters_->list()[i]);
        p->setValue(a->data()[i]);
        out.push_back(p->bound());
      } else {
        out.push_back({a->data()[i], data::ado::Empty});
      }
    }
    return out;
  }
  for (const auto& p : parameters_->list())
    if (p->Direction() == 1 || p->Direction() == 3) out.push_back(p->bound());
  return out;
}

Ref<AdoRecordset> AdoCommand::Execute(Variant& recordsAffected, const Variant& parameters, int32_t options) {
  std::string sql = statement();
  std::vector<data::BoundValue> values = boundValues(parameters);
  auto rows = connection_->run(sql, values, timeout_);
  int64_t n = connection_->provider().rowsAffected();
  // The count is clamped to Int32: unknown gives -1, and 5000000000 gives 2147483647.
  recordsAffected = Variant(static_cast<int32_t>(n < 0 ? -1 : n > INT32_MAX ? INT32_MAX : n));
  auto rs = makeRef<AdoRecordset>();
  // The default options value -1 has every bit set, so the options > 0 test keeps it from meaning
  // no-records. A result without columns also leaves the recordset unopened.
  if (!(options > 0 && (options & 128)) && !rows->columns().empty())
    rs->attach(connection_, std::move(rows), sql, 0, 1, std::move(values));
  return rs;
}

// Unlike Execute, this attaches even column-less results and uses the caller's cursor and lock
// types. Values come only from the Parameters collection.
Ref<AdoRecordset> AdoCommand::executeInto(Ref<AdoRecordset> rs, int32_t cursorType, int32_t lockType) {
  std::string sql = statement();
  std::vector<data::BoundValue> values = boundValues(Variant::missing());
  auto rows = connection_->run(sql, values, timeout_);
  rs->attach(connection_, std::move(rows), sql, cursorType, lockType, std::move(values));
  return rs;
}

// Parameters is the default member. With no argument it returns the collection, and with one it
// returns the indexed parameter. Assignment needs exactly an index and a value, so cmd(0) = x sets
// that parameter's value.
const MemberTable& AdoCommand::members() {
  static const MemberTable t("Command", {
      raw("Parameters",
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            auto& c = static_cast<AdoCommand&>(o);
            if (a.empty()) return Variant(c.ParametersOf());
            return Variant(c.ParametersOf()->Item(a[0]));
          },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            if (a.size() != 2) throw AutoError(err::WrongArgCount);
            static_cast<AdoCommand&>(o).ParametersOf()->Item(a[0])->setValue(a[1]);
            return Variant();
          })
          .asDefault(),
      raw("ActiveConnection",
          [](AutoObject& o, std::span<Variant>) -> Variant { return static_cast<AdoCommand&>(o).ActiveConnection(); },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            static_cast<AdoCommand&>(o).setActiveConnection(a.back());
            return Variant();
          }),
      prop("CommandText", &AdoCommand::CommandText, &AdoCommand::setCommandText),
      prop("CommandType", &AdoCommand::CommandType, &AdoCommand::setCommandType),
      prop("CommandTimeout", &AdoCommand::CommandTimeout, &AdoCommand::setCommandTimeout),
      prop("Prepared", &AdoCommand::Prepared, &AdoCommand::setPrepared),
      prop("Name", &AdoCommand::Name, &AdoCommand::setName),
      prop("State", &AdoCommand::State),
      method("CreateParameter", &AdoCommand::CreateParameter,
             {Variant(""), Variant(int32_t(0)), Variant(int32_t(1)), Variant(int32_t(0)), Variant::missing()}),
      method("Execute", &AdoCommand::Execute, {Variant(), Variant::missing(), Variant(int32_t(-1))}),
      method("Cancel", &AdoCommand::Cancel),
  });
  return t;
}

}  // namespace vareru::asp
