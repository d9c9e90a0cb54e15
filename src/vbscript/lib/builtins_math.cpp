// Math functions: Abs, Atn, Cos, Exp, Fix, Int, Log, Rnd, Round, Sgn, Sin, Sqr, Tan, Hex, Oct,
// RGB, and the generator behind Rnd and the Randomize statement. Abs, Fix, Int and Round keep
// the type of their argument, as the language does (an Integer stays an Integer).
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

namespace {

// A number from a value that is not yet one: texts are read as Double, Empty as Integer 0,
// Booleans as Integer.
Variant numeric(const Variant& arg) {
  Variant v = plain(arg);
  switch (v.type()) {
    case VT::Empty: return Variant(int16_t{0});
    case VT::Boolean: return Variant(static_cast<int16_t>(v.boolValue() ? -1 : 0));
    case VT::String: return Variant(toDouble(v));
    case VT::Null: case VT::Byte: case VT::Integer: case VT::Long: case VT::Single: case VT::Double:
    case VT::Currency: case VT::Date:
      return v;
    default: throw AutoError(err::TypeMismatch);
  }
}

// Applies f to the value of a fractional type, keeping the type; whole numbers and Null pass
// through unchanged.
template <class F>
Variant keepType(const Variant& v, F&& f) {
  switch (v.type()) {
    case VT::Single: return Variant(static_cast<float>(f(static_cast<double>(v.singleValue()))));
    case VT::Double: return Variant(f(v.doubleValue()));
    case VT::Date: return Variant(Date{f(v.dateValue().serial)});
    case VT::Currency: {
      double d = f(static_cast<double>(v.currencyValue().scaled) / Currency::kScale);
      return Variant(toCurrency(Variant(d)));
    }
    default: return v;
  }
}

Variant fnAbs(CallContext&, std::span<Variant> a) {
  Variant v = numeric(a[0]);
  switch (v.type()) {
    case VT::Integer:
      if (v.intValue() == INT16_MIN) return Variant(int32_t{32768});
      return Variant(static_cast<int16_t>(std::abs(v.intValue())));
    case VT::Long:
      if (v.longValue() == INT32_MIN) return Variant(2147483648.0);
      return Variant(static_cast<int32_t>(std::abs(v.longValue())));
    case VT::Currency: {
      int64_t s = v.currencyValue().scaled;
      if (s == INT64_MIN) throw AutoError(err::Overflow);
      return Variant(Currency{s < 0 ? -s : s});
    }
    default: return keepType(v, [](double d) { return std::fabs(d); });
  }
}

Variant fnInt(CallContext&, std::span<Variant> a) {
  return keepType(numeric(a[0]), [](double d) { return std::floor(d); });
}

Variant fnFix(CallContext&, std::span<Variant> a) {
  return keepType(numeric(a[0]), [](double d) { return std::trunc(d); });
}

Variant fnSgn(CallContext&, std::span<Variant> a) {
  Variant v = numeric(a[0]);
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  double d = toDouble(v);
  return Variant(static_cast<int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}

double checked(double r) {
  if (!std::isfinite(r)) throw AutoError(err::Overflow);
  return r;
}

Variant fnAtn(CallContext&, std::span<Variant> a) { return Variant(std::atan(toDouble(plain(a[0])))); }
Variant fnCos(CallContext&, std::span<Variant> a) { return Variant(std::cos(toDouble(plain(a[0])))); }
Variant fnSin(CallContext&, std::span<Variant> a) { return Variant(std::sin(toDouble(plain(a[0])))); }
Variant fnTan(CallContext&, std::span<Variant> a) { return Variant(checked(std::tan(toDouble(plain(a[0]))))); }
Variant fnExp(CallContext&, std::span<Variant> a) { return Variant(checked(std::exp(toDouble(plain(a[0]))))); }

Variant fnLog(CallContext&, std::span<Variant> a) {
  double d = toDouble(plain(a[0]));
  if (d <= 0) throw AutoError(err::InvalidProcedureCall);
  return Variant(std::log(d));
}

Variant fnSqr(CallContext&, std::span<Variant> a) {
  double d = toDouble(plain(a[0]));
  if (d < 0) throw AutoError(err::InvalidProcedureCall);
  return Variant(std::sqrt(d));
}

// Half to even at `digits` decimals.
double roundTo(double d, int32_t digits) {
  if (digits == 0) return roundHalfEven(d);
  double f = std::pow(10.0, digits);
  double scaled = d * f;
  if (!std::isfinite(scaled)) return d;
  return roundHalfEven(scaled) / f;
}

Variant fnRound(CallContext&, std::span<Variant> a) {
  int32_t digits = optLong(a, 1, 0);
  if (digits < 0) throw AutoError(err::InvalidProcedureCall);
  Variant v = plain(a[0]);
  if (v.type() == VT::Boolean) return v;
  v = numeric(v);
  if (v.type() == VT::Date) v = Variant(v.dateValue().serial);  // a rounded date is a number
  return keepType(v, [digits](double d) { return roundTo(d, digits); });
}

// Hex and Oct: Integers (and Booleans) in 16 bits, everything else rounded to a Long.
Variant radix(const Variant& arg, int bitsPerDigit) {
  Variant v = plain(arg);
  if (v.isNull()) return Variant::null();
  uint32_t bits;
  if (v.type() == VT::Integer || v.type() == VT::Boolean || v.isEmpty())
    bits = static_cast<uint16_t>(toInteger(v));
  else if (v.type() == VT::Byte)
    bits = v.byteValue();
  else
    bits = static_cast<uint32_t>(toLong(v));
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[bits & ((1u << bitsPerDigit) - 1)]);
    bits >>= bitsPerDigit;
  } while (bits);
  return Variant(std::move(out));
}

Variant fnHex(CallContext&, std::span<Variant> a) { return radix(a[0], 4); }
Variant fnOct(CallContext&, std::span<Variant> a) { return radix(a[0], 3); }

Variant fnRGB(CallContext&, std::span<Variant> a) {
  int32_t c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = toLong(a[static_cast<size_t>(i)]);
    if (c[i] < 0) throw AutoError(err::InvalidProcedureCall);
    if (c[i] > 255) c[i] = 255;
  }
  return Variant(c[0] + c[1] * 256 + c[2] * 65536);
}

// The language's generator: a 24-bit linear congruential sequence. A negative argument
// reseeds from the number's bits, so Rnd(-1) always starts the same sequence.
Variant fnRnd(CallContext& c, std::span<Variant> a) {
  uint32_t& seed = c.run.randomSeed;
  float n = given(a, 0) ? toSingle(a[0]) : 1.0f;
  if (n < 0) {
    uint32_t b;
    std::memcpy(&b, &n, sizeof b);
    seed = (b + (b >> 24)) & 0xFFFFFF;
  }
  if (n != 0) seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
  return Variant(static_cast<float>(seed) / 16777216.0f);
}

}  // namespace

void randomize(RunState& rt, const Variant* seedValue) {
  double n;
  if (seedValue) {
    n = toDouble(*seedValue);
  } else {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    n = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000) / 1000.0;
  }
  uint64_t bits;
  std::memcpy(&bits, &n, sizeof bits);
  uint32_t hi = static_cast<uint32_t>(bits >> 32);
  uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
  rt.randomSeed = (rt.randomSeed & 0xFF0000FFu) | mixed;
}

namespace {

// Randomize used as a value ("x = Randomize(0)"): the statement has none.
Variant fnRandomizeValue(CallContext& c, std::span<Variant>) { return c.raise(err::TypeMismatch); }

const BuiltinDef kTable[] = {
    {"Abs", fnAbs, 1, 1},
    {"Atn", fnAtn, 1, 1},
    {"Cos", fnCos, 1, 1},
    {"Exp", fnExp, 1, 1},
    {"Fix", fnFix, 1, 1},
    {"Int", fnInt, 1, 1},
    {"Log", fnLog, 1, 1},
    {"Randomize", fnRandomizeValue, 0, 1},
    {"Rnd", fnRnd, 0, 1},
    {"Round", fnRound, 1, 2},
    {"Sgn", fnSgn, 1, 1},
    {"Sin", fnSin, 1, 1},
    {"Sqr", fnSqr, 1, 1},
    {"Tan", fnTan, 1, 1},
    {"Hex", fnHex, 1, 1},
    {"Oct", fnOct, 1, 1},
    {"RGB", fnRGB, 3, 3},
};

}  // namespace

std::span<const BuiltinDef> mathBuiltins() { return kTable; }

}  // namespace vareru::vbs
