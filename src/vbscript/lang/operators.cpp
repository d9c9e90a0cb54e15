/*
 * Implements the script's binary and unary operators on Variant values. binaryOp sends each Op to
 * a helper; the helpers generally reduce object operands to their default value with plain, let
 * Null win, then choose the result type from the operands' ranks and compute. Every function
 * returns 0 or an error number instead of throwing, and slowly turns the exceptions of core
 * conversions into such numbers. Integer and Long pairs take a short path in arithmetic, modulo
 * and compareValues before any of this.
 */
#include "vbscript/lang/operators.h"

#include <cmath>
#include <limits>

#include "core/auto_object.h"
#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru::vbs {

namespace {

// The plain value of an operand: objects give their default property (which may throw).
const Variant& plain(const Variant& v, Variant& holder) {
  // A non-object comes back as the same reference, without a copy; an object's value goes into the
  // caller's holder, which must outlive the returned reference.
  if (!v.isObject()) return v;
  holder = valueOf(v);
  return holder;
}

// Runs a conversion of the core that raises, turning what it raises into an error number.
// Only the rare texts (exponents, radix forms) and objects come this way.
template <class F>
int32_t slowly(F&& f) {
  // Only AutoError is turned into a number; any other exception passes through.
  try {
    f();
    return 0;
  } catch (const AutoError& e) {
    return e.number();
  }
}

// The number a text means. Plain decimal texts are read here; texts that are no number at
// all fail here too, without an exception.
int32_t textNumber(const std::string& s, double& out) {
  // Texts without 'e', 'E' or '&' are read by parseNumber; "1e3" or "&h10" go to the core
  // conversion instead.
  if (s.find_first_of("eE&") == std::string::npos) {
    auto p = parseNumber(s);
    // A text that is no number is Type mismatch.
    if (!p) return err::TypeMismatch;
    out = *p;
    return 0;
  }
  return slowly([&] { out = toDouble(Variant(s)); });
}

// The number of a plain (not object) operand.
int32_t numberOf(const Variant& v, double& out) {
  switch (v.type()) {
    // Empty counts as 0 and True as -1, as everywhere in these operators.
    case VT::Empty: out = 0; return 0;
    case VT::Null: return err::InvalidUseOfNull;
    case VT::Boolean: out = v.boolValue() ? -1 : 0; return 0;
    case VT::Byte: out = v.byteValue(); return 0;
    case VT::Integer: out = v.intValue(); return 0;
    case VT::Long: out = v.longValue(); return 0;
    case VT::Single: out = v.singleValue(); return 0;
    case VT::Double: case VT::Date: out = v.doubleValue(); return 0;
    // Currency holds an integer scaled by kScale; dividing gives its numeric value.
    case VT::Currency: out = static_cast<double>(v.currencyValue().scaled) / Currency::kScale; return 0;
    case VT::String: return textNumber(v.stringValue(), out);
    default: return err::TypeMismatch;
  }
}

// The 32-bit integer of a plain operand, rounded half to even.
int32_t longOf(const Variant& v, int64_t& out) {
  switch (v.type()) {
    // Floating, date and text operands are rounded here; every other kind goes to toLong.
    case VT::Single: case VT::Double: case VT::Date: case VT::String: {
      double d;
      if (int32_t e = numberOf(v, d)) return e;
      // NaN has no integer and counts as Overflow.
      if (std::isnan(d)) return err::Overflow;
      // Texts holding '&', such as "&hFF", are converted by toLong instead of being rounded from
      // the double.
      if (v.isString() && v.stringValue().find('&') != std::string::npos) {
        int32_t l = 0;
        int32_t e = slowly([&] { l = toLong(v); });
        out = l;
        return e;
      }
      // Half to even: 2.5 becomes 2, 3.5 becomes 4, -2.5 becomes -2.
      d = roundHalfEven(d);
      // Checked after rounding: 2147483647.4 fits, while 2147483647.5 rounds to 2147483648 and
      // overflows.
      if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) return err::Overflow;
      out = static_cast<int64_t>(d);
      return 0;
    }
    default: {
      int32_t l = 0;
      int32_t e = slowly([&] { l = toLong(v); });
      out = l;
      return e;
    }
  }
}

// Result-type ranks for + - *.
enum Rank : int { RNone = 0, RByte = 1, RInteger, RLong, RSingle, RDouble, RCurrency, RDate };

// Empty and Boolean rank as Integer and a text ranks as Double, so "2" + 1 reaches the numeric
// path and gives Double 3.
Rank rankOf(const Variant& v) {
  switch (v.type()) {
    case VT::Byte: return RByte;
    case VT::Empty: case VT::Boolean: case VT::Integer: return RInteger;
    case VT::Long: return RLong;
    case VT::Single: return RSingle;
    case VT::Currency: return RCurrency;
    case VT::Date: return RDate;
    case VT::Double: case VT::String: return RDouble;
    default: return RNone;  // arrays, errors: Type mismatch
  }
}

// Only integer kinds are read; Empty falls to the default and counts as 0. Callers use it only
// when the rank is Long or below.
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
  // A Byte result needs a Byte rank and a value in 0..255: Byte 200 + Byte 100 = 300 becomes an
  // Integer.
  if (rank == RByte && r >= 0 && r <= 255) return Variant(static_cast<uint8_t>(r));
  if (rank <= RInteger && r >= -32768 && r <= 32767) return Variant(static_cast<int16_t>(r));
  // A result too big for its rank widens to Long, and past 32 bits to Double: Integer 32767 + 1
  // gives Long 32768.
  if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(r));
  return Variant(static_cast<double>(r));
}

int32_t fromDouble(double d, Rank rank, Variant& out) {
  // A Single result that fits a float (or is NaN) stays Single; a larger magnitude becomes a
  // Double rather than an overflow.
  if (rank == RSingle) {
    if (std::fabs(d) <= std::numeric_limits<float>::max() || std::isnan(d)) {
      out = Variant(static_cast<float>(d));
      return 0;
    }
    out = Variant(d);
    return 0;
  }
  // An infinite Double result is Overflow.
  if (std::isinf(d)) return err::Overflow;
  out = Variant(d);
  return 0;
}

int32_t currencyOf(long double v, Variant& out) {
  // nearbyint rounds at the Currency scale with the current rounding mode; the negated range test
  // also rejects NaN.
  long double scaled = std::nearbyint(v * Currency::kScale);
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)) return err::Overflow;
  out = Variant(Currency{static_cast<int64_t>(scaled)});
  return 0;
}

// Declared ahead because arithmetic calls it when + joins two texts.
int32_t concat(const Variant& a, const Variant& b, Variant& out);

enum class Arith { Add, Sub, Mul };

template <class T>
T apply(Arith op, T x, T y) {
  return op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
}

int32_t arithmetic(Arith op, const Variant& a0, const Variant& b0, Variant& out) {
  // Integers of the common kinds first: this is what loops do.
  VT ta = a0.type(), tb = b0.type();
  // Computed in 64 bits, so an Integer or Long sum never overflows before fitInteger widens it:
  // Integer 30000 + 30000 gives Long 60000.
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    out = fitInteger(apply(op, intOf(a0), intOf(b0)), (ta == VT::Long || tb == VT::Long) ? RLong : RInteger);
    return 0;
  }
  if (ta == VT::Double && tb == VT::Double) return fromDouble(apply(op, a0.doubleValue(), b0.doubleValue()), RDouble, out);
  // Raw Nulls are checked before plain, and again after, since an object's default value may
  // itself be Null.
  if (ta == VT::Null || tb == VT::Null) {
    out = Variant::null();
    return 0;
  }
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    out = Variant::null();
    return 0;
  }
  // + with texts: two texts are joined; a text with Empty gives the other side unchanged; a text
  // with a number falls through to the numeric path at Double rank.
  if (op == Arith::Add && (a.isString() || b.isString())) {
    if (a.isString() && b.isString()) return concat(a, b, out);
    if (a.isEmpty()) {
      out = b;
      return 0;
    }
    if (b.isEmpty()) {
      out = a;
      return 0;
    }
  }
  Rank ra = rankOf(a), rb = rankOf(b);
  if (ra == RNone || rb == RNone) return err::TypeMismatch;
  // The higher of the two ranks decides the result type.
  Rank rank = std::max(ra, rb);
  // With a Date, * gives a Double; + and - give a Date, except Date - Date, which gives the
  // difference in days as a Double.
  if (rank == RDate) {
    if (op == Arith::Mul) {
      rank = RDouble;
    } else {
      double x, y;
      if (int32_t e = numberOf(a, x)) return e;
      if (int32_t e = numberOf(b, y)) return e;
      double r = op == Arith::Add ? x + y : x - y;
      if (op == Arith::Sub && ra == RDate && rb == RDate) {
        out = Variant(r);
        return 0;
      }
      // A sum outside the range of dates is Overflow.
      if (!datetime::inRange(r)) return err::Overflow;
      out = Variant(vareru::Date{r});
      return 0;
    }
  }
  // Currency arithmetic runs in long double; a Currency operand is taken exactly from its scaled
  // integer, any other operand through numberOf.
  if (rank == RCurrency) {
    double dx, dy;
    if (int32_t e = numberOf(a, dx)) return e;
    if (int32_t e = numberOf(b, dy)) return e;
    long double x = ra == RCurrency ? static_cast<long double>(a.currencyValue().scaled) / Currency::kScale : dx;
    long double y = rb == RCurrency ? static_cast<long double>(b.currencyValue().scaled) / Currency::kScale : dy;
    return currencyOf(apply(op, x, y), out);
  }
  // A Single with a Long needs a Double to hold the Long exactly.
  if (rank == RSingle && (ra == RLong || rb == RLong)) rank = RDouble;
  // Byte, Integer and Long ranks compute in integers and widen as needed.
  if (rank <= RLong) {
    out = fitInteger(apply(op, intOf(a), intOf(b)), rank);
    return 0;
  }
  // What is left is Single or Double rank, computed in doubles.
  double x, y;
  if (int32_t e = numberOf(a, x)) return e;
  if (int32_t e = numberOf(b, y)) return e;
  return fromDouble(apply(op, x, y), rank, out);
}

// Operand of \, Mod and the logical operators: an integer of the narrowest fitting rank.
struct IntOperand {
  // The operand as an integer.
  int64_t value;
  // Byte, Integer or Long, used to choose the result's type.
  Rank rank;
};

// Empty, Boolean and Integer give Integer rank, Byte and Long keep theirs; every other kind goes
// through longOf at Long rank, so Double 2.5 becomes Long 2.
int32_t integerOperand(const Variant& v, IntOperand& out) {
  switch (v.type()) {
    case VT::Empty: out = {0, RInteger}; return 0;
    case VT::Boolean: out = {v.boolValue() ? -1 : 0, RInteger}; return 0;
    case VT::Byte: out = {v.byteValue(), RByte}; return 0;
    case VT::Integer: out = {v.intValue(), RInteger}; return 0;
    case VT::Long: out = {v.longValue(), RLong}; return 0;
    case VT::Array: case VT::Error: return err::TypeMismatch;
    case VT::Null: return err::InvalidUseOfNull;
    default: {
      out.rank = RLong;
      return longOf(v, out.value);
    }
  }
}

// Texts longer than this are refused ("Out of string space"), before memory runs out.
constexpr size_t kMaxText = size_t{1} << 28;

// Arrays and Error values have no text; other kinds go through the core's toString.
int32_t textOf(const Variant& v, std::string& out) {
  if (v.isString()) {
    out = v.stringValue();
    return 0;
  }
  if (v.isArray() || v.type() == VT::Error) return err::TypeMismatch;
  return slowly([&] { out = toString(v); });
}

// Null counts as empty text unless both sides are Null: "a" & Null is "a", Null & Null is Null.
int32_t concat(const Variant& a0, const Variant& b0, Variant& out) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() && b.isNull()) {
    out = Variant::null();
    return 0;
  }
  std::string s;
  if (!a.isNull())
    if (int32_t e = textOf(a, s)) return e;
  if (!b.isNull()) {
    if (b.isString()) {
      // The length limit is checked before appending, so the joined text never exceeds kMaxText.
      if (s.size() + b.stringValue().size() > kMaxText) return err::OutOfStringSpace;
      s += b.stringValue();
    } else {
      std::string t;
      if (int32_t e = textOf(b, t)) return e;
      s += t;
    }
  }
  out = Variant(std::move(s));
  return 0;
}

// / always gives a floating result, Single or Double.
int32_t divide(const Variant& a0, const Variant& b0, Variant& out) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    out = Variant::null();
    return 0;
  }
  Rank ra = rankOf(a), rb = rankOf(b);
  if (ra == RNone || rb == RNone) return err::TypeMismatch;
  double x, y;
  if (int32_t e = numberOf(a, x)) return e;
  if (int32_t e = numberOf(b, y)) return e;
  // 0 / 0 is Overflow; any other number divided by 0 is Division by zero.
  if (y == 0) return x == 0 ? err::Overflow : err::DivisionByZero;
  // Single only for Single with Single, or Single with an Integer-or-lower rank (Byte, Integer,
  // Empty, Boolean); Single with Long or Double gives Double.
  bool single = (ra == RSingle && (rb == RSingle || rb <= RInteger)) || (rb == RSingle && ra <= RInteger);
  return fromDouble(x / y, single ? RSingle : RDouble, out);
}

int32_t integerDivide(const Variant& a0, const Variant& b0, Variant& out) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    out = Variant::null();
    return 0;
  }
  IntOperand x, y;
  if (int32_t e = integerOperand(a, x)) return e;
  if (int32_t e = integerOperand(b, y)) return e;
  if (y.value == 0) return err::DivisionByZero;
  Rank rank = std::max(x.rank, y.rank);
  int64_t r = x.value / y.value;
  if (rank == RLong && r > std::numeric_limits<int32_t>::max()) return err::Overflow;
  out = fitInteger(r, rank);
  return 0;
}

// The result takes the dividend's sign: -7 Mod 3 is -1. Integer and Long pairs skip plain and the
// Null checks.
int32_t modulo(const Variant& a0, const Variant& b0, Variant& out) {
  VT ta = a0.type(), tb = b0.type();
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    int64_t y = intOf(b0);
    if (y == 0) return err::DivisionByZero;
    out = fitInteger(intOf(a0) % y, (ta == VT::Long || tb == VT::Long) ? RLong : RInteger);
    return 0;
  }
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    out = Variant::null();
    return 0;
  }
  IntOperand x, y;
  if (int32_t e = integerOperand(a, x)) return e;
  if (int32_t e = integerOperand(b, y)) return e;
  if (y.value == 0) return err::DivisionByZero;
  out = fitInteger(x.value % y.value, std::max(x.rank, y.rank));
  return 0;
}

// ^ always gives a Double.
int32_t power(const Variant& a0, const Variant& b0, Variant& out) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    out = Variant::null();
    return 0;
  }
  double x, y;
  if (int32_t e = numberOf(a, x)) return e;
  if (int32_t e = numberOf(b, y)) return e;
  double r = std::pow(x, y);
  // NaN arises from a negative base with a fractional exponent, e.g. (-8) ^ 0.5, and is Invalid
  // procedure call.
  if (std::isnan(r)) return err::InvalidProcedureCall;
  // 0 raised to a negative power is infinite and means Division by zero; other infinities are
  // Overflow.
  if (std::isinf(r)) return x == 0 ? err::DivisionByZero : err::Overflow;
  out = Variant(r);
  return 0;
}

// True for a Boolean, or a text that parseBoolWord recognises; out then holds its truth value.
bool boolish(const Variant& v, bool& out) {
  if (v.type() == VT::Boolean) {
    out = v.boolValue();
    return true;
  }
  if (v.isString()) {
    if (auto w = parseBoolWord(v.stringValue())) {
      out = *w;
      return true;
    }
  }
  return false;
}

int32_t logic(Op op, const Variant& a0, const Variant& b0, Variant& out) {
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  bool x, y;
  // When both sides are boolean-like the result is a Boolean.
  if (boolish(a, x) && boolish(b, y)) {
    switch (op) {
      case Op::And: out = Variant(x && y); break;
      case Op::Or: out = Variant(x || y); break;
      case Op::Xor: out = Variant(x != y); break;
      case Op::Eqv: out = Variant(x == y); break;
      // The default case is Imp: false only for True Imp False.
      default: out = Variant(!x || y); break;
    }
    return 0;
  }
  // Null is unknown: Null And 0 is 0, Null Or -1 is -1, other pairs with Null are Null.
  if (a.isNull() || b.isNull()) {
    // Null is "unknown": the result is known only where the other side decides it.
    const Variant& other = a.isNull() ? b : a;
    if (other.isNull()) {
      out = Variant::null();
      return 0;
    }
    bool otherBool;
    IntOperand io{0, RInteger};
    int64_t bits;
    if (boolish(other, otherBool)) {
      bits = otherBool ? -1 : 0;
    } else {
      if (int32_t e = integerOperand(other, io)) return e;
      bits = io.value;
    }
    auto typed = [&](int64_t v) -> Variant {
      // A decided result takes the other operand's kind: Boolean for a Boolean or word text,
      // otherwise an integer of its rank.
      if (other.type() == VT::Boolean || other.isString()) return Variant(v != 0);
      return fitInteger(v, io.rank);
    };
    switch (op) {
      case Op::And: out = bits == 0 ? typed(0) : Variant::null(); break;
      case Op::Or: out = bits == -1 ? typed(-1) : Variant::null(); break;
      case Op::Imp:
        // Null Imp x is decided only when x is all ones (-1); x Imp Null only when x is 0.
        if (a.isNull()) out = bits == -1 ? typed(-1) : Variant::null();
        else out = bits == 0 ? typed(-1) : Variant::null();
        break;
      // Xor and Eqv with Null are always Null.
      default: out = Variant::null(); break;
    }
    return 0;
  }
  IntOperand p, q;
  // A word text such as "True" counts as Integer -1 or 0; anything else must convert to an integer
  // operand.
  if (a.isString() && boolish(a, x)) p = {x ? -1 : 0, RInteger};
  else if (int32_t e = integerOperand(a, p)) return e;
  if (b.isString() && boolish(b, y)) q = {y ? -1 : 0, RInteger};
  else if (int32_t e = integerOperand(b, q)) return e;
  int64_t r;
  switch (op) {
    case Op::And: r = p.value & q.value; break;
    case Op::Or: r = p.value | q.value; break;
    case Op::Xor: r = p.value ^ q.value; break;
    // The bits are combined in 64 bits and cut to the wider rank: 5 Eqv 3 is ~(5 Xor 3) = ~6 =
    // Integer -7.
    case Op::Eqv: r = ~(p.value ^ q.value); break;
    default: r = ~p.value | q.value; break;
  }
  Rank rank = std::max(p.rank, q.rank);
  if (rank == RByte) out = Variant(static_cast<uint8_t>(r));
  else if (rank == RInteger) out = Variant(static_cast<int16_t>(r));
  else out = Variant(static_cast<int32_t>(r));
  return 0;
}

// Is requires two objects and compares their object values; anything else is Object required.
int32_t identity(const Variant& a, const Variant& b, Variant& out) {
  if (!a.isObject() || !b.isObject()) return err::ObjectRequired;
  out = Variant(a.objectValue() == b.objectValue());
  return 0;
}

int32_t comparison(Op op, const Variant& a, const Variant& b, Variant& out) {
  int c;
  bool isNull;
  // An error of compareValues passes straight through.
  if (int32_t e = compareValues(a, b, c, isNull)) return e;
  if (isNull) {
    out = Variant::null();
    return 0;
  }
  switch (op) {
    case Op::Eq: out = Variant(c == 0); break;
    case Op::Ne: out = Variant(c != 0); break;
    case Op::Lt: out = Variant(c < 0); break;
    case Op::Le: out = Variant(c <= 0); break;
    case Op::Gt: out = Variant(c > 0); break;
    default: out = Variant(c >= 0); break;
  }
  return 0;
}

}  // namespace

// Sets result to -1, 0 or 1, or sets isNull when either side is Null after plain; returns an error
// number for arrays, Error values or failed conversions.
int32_t compareValues(const Variant& a0, const Variant& b0, int& result, bool& isNull) {
  isNull = false;
  result = 0;
  VT ta = a0.type(), tb = b0.type();
  if ((ta == VT::Integer || ta == VT::Long) && (tb == VT::Integer || tb == VT::Long)) {
    int64_t x = intOf(a0), y = intOf(b0);
    result = x < y ? -1 : x > y ? 1 : 0;
    return 0;
  }
  Variant ha, hb;
  const Variant& a = plain(a0, ha);
  const Variant& b = plain(b0, hb);
  if (a.isNull() || b.isNull()) {
    isNull = true;
    return 0;
  }
  if (a.isArray() || b.isArray() || a.type() == VT::Error || b.type() == VT::Error) return err::TypeMismatch;
  bool sa = a.isString(), sb = b.isString();
  if (sa && sb) {
    // Two texts are compared by text::compare; only the sign of its result is kept.
    int c = text::compare(a.stringValue(), b.stringValue());
    result = c < 0 ? -1 : c > 0 ? 1 : 0;
    return 0;
  }
  if (sa || sb) {
    // Empty is the empty text; any other value is less than a text.
    const Variant& other = sa ? b : a;
    // Empty equals "" and is less than any other text: "x" against Empty gives 1.
    if (other.isEmpty()) {
      bool textEmpty = (sa ? a : b).stringValue().empty();
      int c = textEmpty ? 0 : -1;  // "" vs "x": Empty is the smaller
      result = sa ? -c : c;
      return 0;
    }
    // A number is less than any text: 5 < "1" is True.
    result = sa ? 1 : -1;
    return 0;
  }
  // Two Currency values are compared exactly on their scaled integers.
  if (a.type() == VT::Currency && b.type() == VT::Currency) {
    int64_t x = a.currencyValue().scaled, y = b.currencyValue().scaled;
    result = x < y ? -1 : x > y ? 1 : 0;
    return 0;
  }
  // All remaining pairs compare as doubles, with Empty as 0 and True as -1.
  double x, y;
  if (int32_t e = numberOf(a, x)) return e;
  if (int32_t e = numberOf(b, y)) return e;
  // A Single meets a Double at the Single's precision, so CSng(0.1) = 0.1 holds: widening the
  // Single instead would compare the float's binary error against the literal's.
  if ((a.type() == VT::Single && b.type() == VT::Double) || (a.type() == VT::Double && b.type() == VT::Single)) {
    x = static_cast<float>(x);
    y = static_cast<float>(y);
  }
  result = x < y ? -1 : x > y ? 1 : 0;
  return 0;
}

// Each Op goes to its helper; any Op not listed is Type mismatch.
int32_t binaryOp(Op op, const Variant& a, const Variant& b, Variant& out) {
  switch (op) {
    case Op::Add: return arithmetic(Arith::Add, a, b, out);
    case Op::Sub: return arithmetic(Arith::Sub, a, b, out);
    case Op::Mul: return arithmetic(Arith::Mul, a, b, out);
    case Op::Div: return divide(a, b, out);
    case Op::IntDiv: return integerDivide(a, b, out);
    case Op::Mod: return modulo(a, b, out);
    case Op::Pow: return power(a, b, out);
    case Op::Concat: return concat(a, b, out);
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: return comparison(op, a, b, out);
    case Op::Is: return identity(a, b, out);
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp: return logic(op, a, b, out);
    default: return err::TypeMismatch;
  }
}

// Appends piece to target in place; target must hold a text. A Null or empty piece leaves target
// unchanged, and a result longer than kMaxText is Out of string space.
int32_t appendText(Variant& target, const Variant& piece) {
  if (piece.isNull()) return 0;
  if (piece.isString()) {
    const std::string& p = piece.stringValue();
    if (p.empty()) return 0;
    if (target.stringValue().size() + p.size() > kMaxText) return err::OutOfStringSpace;
    target.mutableString().append(p);
    return 0;
  }
  Variant h;
  const Variant& v = plain(piece, h);
  if (v.isNull()) return 0;
  std::string t;
  if (int32_t e = textOf(v, t)) return e;
  if (target.stringValue().size() + t.size() > kMaxText) return err::OutOfStringSpace;
  target.mutableString().append(t);
  return 0;
}

// Unlike + and -, Null gives Null and Empty gives Integer 0. Boolean True (-1) negates to Integer
// 1; a Byte widens to Integer so -255 fits; Integer -32768 negates to Long 32768.
int32_t negate(const Variant& a0, Variant& out) {
  Variant ha;
  const Variant& a = plain(a0, ha);
  switch (a.type()) {
    case VT::Null: out = Variant::null(); return 0;
    case VT::Empty: out = Variant(int16_t{0}); return 0;
    case VT::Boolean: out = Variant(static_cast<int16_t>(a.boolValue() ? 1 : 0)); return 0;
    case VT::Byte: out = Variant(static_cast<int16_t>(-a.byteValue())); return 0;
    case VT::Integer: out = fitInteger(-static_cast<int64_t>(a.intValue()), RInteger); return 0;
    case VT::Long: out = fitInteger(-static_cast<int64_t>(a.longValue()), RLong); return 0;
    case VT::Single: out = Variant(-a.singleValue()); return 0;
    case VT::Double: out = Variant(-a.doubleValue()); return 0;
    case VT::Currency:
      if (a.currencyValue().scaled == std::numeric_limits<int64_t>::min()) return err::Overflow;
      out = Variant(Currency{-a.currencyValue().scaled});
      return 0;
    // A negated Date stays a Date.
    case VT::Date: out = Variant(vareru::Date{-a.doubleValue()}); return 0;
    // A text is read as a number and negated as a Double: -"3" is Double -3.
    case VT::String: {
      double d;
      if (int32_t e = textNumber(a.stringValue(), d)) return e;
      out = Variant(-d);
      return 0;
    }
    default: return err::TypeMismatch;
  }
}

// Not complements the bits at the operand's rank: Integer 0 gives -1, Byte 0 gives 255, Empty
// gives Integer -1; word texts give a Boolean, and other kinds go through longOf, so Not 2.5 is
// Not 2 = Long -3.
int32_t logicalNot(const Variant& a0, Variant& out) {
  Variant ha;
  const Variant& a = plain(a0, ha);
  switch (a.type()) {
    case VT::Null: out = Variant::null(); return 0;
    case VT::Boolean: out = Variant(!a.boolValue()); return 0;
    case VT::Byte: out = Variant(static_cast<uint8_t>(~a.byteValue())); return 0;
    case VT::Empty: out = Variant(int16_t{-1}); return 0;
    case VT::Integer: out = Variant(static_cast<int16_t>(~a.intValue())); return 0;
    default: {
      bool b;
      if (a.isString() && boolish(a, b)) {
        out = Variant(!b);
        return 0;
      }
      int64_t l;
      if (int32_t e = longOf(a, l)) return e;
      out = Variant(static_cast<int32_t>(~l));
      return 0;
    }
  }
}

}  // namespace vareru::vbs
