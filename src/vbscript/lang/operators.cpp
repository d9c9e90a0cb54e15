#include "vbscript/lang/operators.h"

#include <cmath>
#include <limits>

#include "core/auto_object.h"
#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru::vbs {

namespace {

[[noreturn]] void raise(int32_t n) { throw AutoError(n); }

// The plain value of an operand: objects give their default property.
const Variant& plain(const Variant& v, Variant& holder) {
  if (!v.isObject()) return v;
  holder = valueOf(v);
  return holder;
}

// Result-type ranks for + - *.
enum Rank : int { RByte = 1, RInteger, RLong, RSingle, RDouble, RCurrency, RDate };

Rank rankOf(const Variant& v) {
  switch (v.type()) {
    case VT::Byte: return RByte;
    case VT::Empty: case VT::Boolean: case VT::Integer: return RInteger;
    case VT::Long: return RLong;
    case VT::Single: return RSingle;
    case VT::Currency: return RCurrency;
    case VT::Date: return RDate;
    case VT::Double: case VT::String: return RDouble;
    case VT::Error: case VT::Array: default: raise(err::TypeMismatch);
  }
}

int64_t intOf(const Variant& v) {
  switch (v.type()) {
    case VT::Byte: return v.byteValue();
    case VT::Integer: return v.intValue();
    case VT::Long: return v.longValue();
    case VT::Boolean: return v.boolValue() ? -1 : 0;
    default: return 0;
  }
}

// An integer result of the given rank, promoted when it does not fit.
Variant fitInteger(int64_t r, Rank rank) {
  if (rank == RByte && r >= 0 && r <= 255) return Variant(static_cast<uint8_t>(r));
  if (rank <= RInteger && r >= -32768 && r <= 32767) return Variant(static_cast<int16_t>(r));
  if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(r));
  return Variant(static_cast<double>(r));
}

Variant fromDouble(double d, Rank rank) {
  if (rank == RSingle) {
    if (std::fabs(d) <= std::numeric_limits<float>::max() || std::isnan(d)) return Variant(static_cast<float>(d));
    return Variant(d);
  }
  if (std::isinf(d)) raise(err::Overflow);
  return Variant(d);
}

Variant currencyOf(long double v) {
  long double scaled = std::nearbyint(v * Currency::kScale);
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)) raise(err::Overflow);
  return Variant(Currency{static_cast<int64_t>(scaled)});
}

enum class Arith { Add, Sub, Mul };

Variant arithmetic(Arith op, const Variant& a0, const Variant& b0) {
  // Integers of the common kinds first: this is what loops do.
  VT ta = a0.type(), tb = b0.type();
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    int64_t x = intOf(a0), y = intOf(b0);
    int64_t r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
    return fitInteger(r, (ta == VT::Long || tb == VT::Long) ? RLong : RInteger);
  }
  if (ta == VT::Double && tb == VT::Double) {
    double x = a0.doubleValue(), y = b0.doubleValue();
    return fromDouble(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y, RDouble);
  }
  if (ta == VT::Null || tb == VT::Null) return Variant::null();
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) return Variant::null();
  if (op == Arith::Add && (a.isString() || b.isString())) {
    if (a.isString() && b.isString()) return opConcat(a, b);
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
  }
  Rank ra = rankOf(a), rb = rankOf(b);
  Rank rank = std::max(ra, rb);
  if (rank == RDate) {
    if (op == Arith::Mul) rank = RDouble;
    else {
      double x = toDouble(a), y = toDouble(b);
      double r = op == Arith::Add ? x + y : x - y;
      if (op == Arith::Sub && ra == RDate && rb == RDate) return Variant(r);
      if (!datetime::inRange(r)) raise(err::Overflow);
      return Variant(vareru::Date{r});
    }
  }
  if (rank == RCurrency) {
    long double x = static_cast<long double>(toCurrency(a).scaled) / Currency::kScale;
    long double y = static_cast<long double>(toCurrency(b).scaled) / Currency::kScale;
    if (ra != RCurrency) x = static_cast<long double>(toDouble(a));
    if (rb != RCurrency) y = static_cast<long double>(toDouble(b));
    return currencyOf(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
  }
  // A Single with a Long needs a Double to hold the Long exactly.
  if (rank == RSingle && (ra == RLong || rb == RLong)) rank = RDouble;
  if (rank <= RLong) {
    int64_t x = intOf(a), y = intOf(b);
    int64_t r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
    return fitInteger(r, rank);
  }
  double x = toDouble(a), y = toDouble(b);
  return fromDouble(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y, rank);
}

// Operand of \, Mod and the logical operators: an integer of the narrowest fitting rank.
struct IntOperand {
  int64_t value;
  Rank rank;
};

IntOperand integerOperand(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: return {0, RInteger};
    case VT::Boolean: return {v.boolValue() ? -1 : 0, RInteger};
    case VT::Byte: return {v.byteValue(), RByte};
    case VT::Integer: return {v.intValue(), RInteger};
    case VT::Long: return {v.longValue(), RLong};
    case VT::Array: case VT::Error: raise(err::TypeMismatch);
    default: return {toLong(v), RLong};
  }
}

// Texts longer than this are refused ("Out of string space"), before memory runs out.
constexpr size_t kMaxText = size_t{1} << 28;

void checkLength(size_t n) {
  if (n > kMaxText) raise(err::OutOfStringSpace);
}

}  // namespace

Variant opAdd(const Variant& a, const Variant& b) { return arithmetic(Arith::Add, a, b); }
Variant opSub(const Variant& a, const Variant& b) { return arithmetic(Arith::Sub, a, b); }
Variant opMul(const Variant& a, const Variant& b) { return arithmetic(Arith::Mul, a, b); }

Variant opDiv(const Variant& a0, const Variant& b0) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) return Variant::null();
  Rank ra = rankOf(a), rb = rankOf(b);
  double x = toDouble(a), y = toDouble(b);
  if (y == 0) raise(x == 0 ? err::Overflow : err::DivisionByZero);
  double r = x / y;
  bool single = (ra == RSingle && (rb == RSingle || rb <= RInteger)) || (rb == RSingle && ra <= RInteger);
  return fromDouble(r, single ? RSingle : RDouble);
}

Variant opIntDiv(const Variant& a0, const Variant& b0) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) return Variant::null();
  IntOperand x = integerOperand(a), y = integerOperand(b);
  if (y.value == 0) raise(err::DivisionByZero);
  Rank rank = std::max(x.rank, y.rank);
  int64_t r = x.value / y.value;
  if (rank == RLong && r > std::numeric_limits<int32_t>::max()) raise(err::Overflow);
  return fitInteger(r, rank);
}

Variant opMod(const Variant& a0, const Variant& b0) {
  VT ta = a0.type(), tb = b0.type();
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    int64_t y = intOf(b0);
    if (y == 0) raise(err::DivisionByZero);
    return fitInteger(intOf(a0) % y, (ta == VT::Long || tb == VT::Long) ? RLong : RInteger);
  }
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) return Variant::null();
  IntOperand x = integerOperand(a), y = integerOperand(b);
  if (y.value == 0) raise(err::DivisionByZero);
  return fitInteger(x.value % y.value, std::max(x.rank, y.rank));
}

Variant opPow(const Variant& a0, const Variant& b0) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) return Variant::null();
  double x = toDouble(a), y = toDouble(b);
  double r = std::pow(x, y);
  if (std::isnan(r)) raise(err::InvalidProcedureCall);
  if (std::isinf(r)) raise(x == 0 ? err::DivisionByZero : err::Overflow);
  return Variant(r);
}

Variant opConcat(const Variant& a0, const Variant& b0) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() && b.isNull()) return Variant::null();
  std::string s = a.isNull() ? std::string() : toString(a);
  if (!b.isNull()) {
    if (b.isString()) {
      checkLength(s.size() + b.stringValue().size());
      s += b.stringValue();
    } else {
      s += toString(b);
    }
  }
  return Variant(std::move(s));
}

void appendText(Variant& target, const Variant& piece) {
  if (piece.isNull()) return;
  if (piece.isString()) {
    const std::string& p = piece.stringValue();
    if (p.empty()) return;
    checkLength(target.stringValue().size() + p.size());
    target.mutableString().append(p);
    return;
  }
  Variant h;
  const Variant& v = plain(piece, h);
  if (v.isNull()) return;
  target.mutableString().append(toString(v));
}

Variant opNeg(const Variant& a0) {
  Variant ha;
  const Variant& a = plain(a0, ha);
  switch (a.type()) {
    case VT::Null: return Variant::null();
    case VT::Empty: return Variant(int16_t{0});
    case VT::Boolean: return Variant(static_cast<int16_t>(a.boolValue() ? 1 : 0));
    case VT::Byte: return Variant(static_cast<int16_t>(-a.byteValue()));
    case VT::Integer: return fitInteger(-static_cast<int64_t>(a.intValue()), RInteger);
    case VT::Long: return fitInteger(-static_cast<int64_t>(a.longValue()), RLong);
    case VT::Single: return Variant(-a.singleValue());
    case VT::Double: return Variant(-a.doubleValue());
    case VT::Currency:
      if (a.currencyValue().scaled == std::numeric_limits<int64_t>::min()) raise(err::Overflow);
      return Variant(Currency{-a.currencyValue().scaled});
    case VT::Date: return Variant(vareru::Date{-a.doubleValue()});
    case VT::String: return Variant(-toDouble(a));
    default: raise(err::TypeMismatch);
  }
}

Variant opNot(const Variant& a0) {
  Variant ha;
  const Variant& a = plain(a0, ha);
  switch (a.type()) {
    case VT::Null: return Variant::null();
    case VT::Boolean: return Variant(!a.boolValue());
    case VT::Byte: return Variant(static_cast<uint8_t>(~a.byteValue()));
    case VT::Empty: return Variant(int16_t{-1});
    case VT::Integer: return Variant(static_cast<int16_t>(~a.intValue()));
    case VT::String:
      if (auto b = parseBoolWord(a.stringValue())) return Variant(!*b);
      return Variant(~toLong(a));
    default: return Variant(~toLong(a));
  }
}

Variant opLogic(Op op, const Variant& a0, const Variant& b0) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  auto boolish = [](const Variant& v, bool& out) {
    if (v.type() == VT::Boolean) { out = v.boolValue(); return true; }
    if (v.isString()) {
      if (auto w = parseBoolWord(v.stringValue())) { out = *w; return true; }
    }
    return false;
  };
  bool x, y;
  if (boolish(a, x) && boolish(b, y)) {
    switch (op) {
      case Op::And: return Variant(x && y);
      case Op::Or: return Variant(x || y);
      case Op::Xor: return Variant(x != y);
      case Op::Eqv: return Variant(x == y);
      default: return Variant(!x || y);
    }
  }
  if (a.isNull() || b.isNull()) {
    // Null is "unknown": the result is known only where the other side decides it.
    const Variant& other = a.isNull() ? b : a;
    if (other.isNull()) return Variant::null();
    bool otherBool;
    int64_t bits = boolish(other, otherBool) ? (otherBool ? -1 : 0) : integerOperand(other).value;
    auto typed = [&](int64_t v) -> Variant {
      if (other.type() == VT::Boolean || other.isString()) return Variant(v != 0);
      return fitInteger(v, integerOperand(other).rank);
    };
    switch (op) {
      case Op::And: return bits == 0 ? typed(0) : Variant::null();
      case Op::Or: return bits == -1 ? typed(-1) : Variant::null();
      case Op::Imp:
        if (a.isNull()) return bits == -1 ? typed(-1) : Variant::null();
        return bits == 0 ? typed(-1) : Variant::null();
      default: return Variant::null();
    }
  }
  IntOperand p = integerOperand(a), q = integerOperand(b);
  if (a.isString() && boolish(a, x)) p = {x ? -1 : 0, RInteger};
  if (b.isString() && boolish(b, y)) q = {y ? -1 : 0, RInteger};
  int64_t r;
  switch (op) {
    case Op::And: r = p.value & q.value; break;
    case Op::Or: r = p.value | q.value; break;
    case Op::Xor: r = p.value ^ q.value; break;
    case Op::Eqv: r = ~(p.value ^ q.value); break;
    default: r = ~p.value | q.value; break;
  }
  Rank rank = std::max(p.rank, q.rank);
  if (rank == RByte) return Variant(static_cast<uint8_t>(r));
  if (rank == RInteger) return Variant(static_cast<int16_t>(r));
  return Variant(static_cast<int32_t>(r));
}

Variant opIs(const Variant& a, const Variant& b) {
  if (!a.isObject() || !b.isObject()) raise(err::ObjectRequired);
  return Variant(a.objectValue() == b.objectValue());
}

int compareValues(const Variant& a0, const Variant& b0, bool& isNull) {
  isNull = false;
  VT ta = a0.type(), tb = b0.type();
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    int64_t x = intOf(a0), y = intOf(b0);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    isNull = true;
    return 0;
  }
  if (a.isArray() || b.isArray() || a.type() == VT::Error || b.type() == VT::Error) raise(err::TypeMismatch);
  bool sa = a.isString(), sb = b.isString();
  if (sa && sb) {
    int c = text::compare(a.stringValue(), b.stringValue());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (sa || sb) {
    // Empty is the empty text; any other value is less than a text.
    const Variant& other = sa ? b : a;
    if (other.isEmpty()) {
      bool textEmpty = (sa ? a : b).stringValue().empty();
      int c = textEmpty ? 0 : -1;  // "" vs "x": Empty is the smaller
      return sa ? -c : c;
    }
    return sa ? 1 : -1;
  }
  if (a.type() == VT::Currency && b.type() == VT::Currency) {
    int64_t x = a.currencyValue().scaled, y = b.currencyValue().scaled;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  double x = toDouble(a), y = toDouble(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

Variant opCompare(Op op, const Variant& a, const Variant& b) {
  bool isNull;
  int c = compareValues(a, b, isNull);
  if (isNull) return Variant::null();
  switch (op) {
    case Op::Eq: return Variant(c == 0);
    case Op::Ne: return Variant(c != 0);
    case Op::Lt: return Variant(c < 0);
    case Op::Le: return Variant(c <= 0);
    case Op::Gt: return Variant(c > 0);
    default: return Variant(c >= 0);
  }
}

Variant binaryOp(Op op, const Variant& a, const Variant& b) {
  switch (op) {
    case Op::Add: return opAdd(a, b);
    case Op::Sub: return opSub(a, b);
    case Op::Mul: return opMul(a, b);
    case Op::Div: return opDiv(a, b);
    case Op::IntDiv: return opIntDiv(a, b);
    case Op::Mod: return opMod(a, b);
    case Op::Pow: return opPow(a, b);
    case Op::Concat: return opConcat(a, b);
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: return opCompare(op, a, b);
    case Op::Is: return opIs(a, b);
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp: return opLogic(op, a, b);
    default: raise(err::TypeMismatch);
  }
}

}  // namespace vareru::vbs
