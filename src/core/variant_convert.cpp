/*
 * Converts Variants to each automation type by VBScript rules and formats numbers as text. The
 * conversions treat Empty as zero or empty text and raise Invalid use of Null for Null. They
 * convert an object through valueOf and read a text through parseNumberText. The integer targets
 * share integerFrom, which rounds half to even and raises Overflow outside the target's range.
 * changeType dispatches on the target type to the to* functions.
 */
#include "core/variant_convert.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/date_time.h"
#include "core/text.h"

namespace vareru {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A parsed numeric text. Hex and octal texts keep their raw bits, because an integer
// conversion wraps them into its own width ("&HFFFF" is -1 as an Integer).
struct NumberText {
  double value = 0;
  // radix marks &H and &O texts, whose raw bits the integer conversions reinterpret at their own
  // width.
  bool radix = false;
  uint64_t raw = 0;
};

std::optional<NumberText> parseNumberText(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && isBlank(s[i])) ++i;
  while (n > i && isBlank(s[n - 1])) --n;
  if (i >= n) return std::nullopt;

  // &H / &O radix forms.
  if (s[i] == '&' && i + 1 < n) {
    // OR-ing with 0x20 lowercases an ASCII letter, so &H and &h, &O and &o all match.
    char k = static_cast<char>(s[i + 1] | 0x20);
    int base = k == 'h' ? 16 : (k == 'o' ? 8 : 0);
    if (base) {
      size_t j = i + 2;
      // "&H" with no digits after it is not a number.
      if (j >= n) return std::nullopt;
      uint64_t v = 0;
      for (; j < n; ++j) {
        char c = s[j];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
        else return std::nullopt;
        // This rejects 8 and 9 in an octal text.
        if (d >= base) return std::nullopt;
        v = v * base + d;
        // Stopping at the first value past 32 bits keeps v from wrapping. The huge value and raw
        // make both the integer and the Double conversions overflow.
        if (v > 0xFFFFFFFFull) return NumberText{1e300, true, v};  // overflows every target
      }
      // "&HFFFF" gives value 65535 and raw 0xFFFF.
      return NumberText{static_cast<double>(v), true, v};
    }
  }

  // Accepts one sign and one $ in either order before the digits ("-$5", "$-5"), or a sign after
  // them ("5-"). Parentheses mark a negative ("(5)", "($5)"), but not when combined with a sign.
  bool neg = false, signSeen = false, paren = false, currency = false;
  auto takeSign = [&](size_t& p) {
    if (p < n && (s[p] == '-' || s[p] == '+') && !signSeen) {
      neg = s[p] == '-';
      signSeen = true;
      ++p;
      return true;
    }
    return false;
  };
  if (s[i] == '(') { paren = true; ++i; }
  for (int k = 0; k < 2; ++k) {
    takeSign(i);
    if (i < n && s[i] == '$' && !currency) { currency = true; ++i; }
  }
  std::string digits;
  bool any = false, dot = false;
  size_t j = i;
  // Commas are dropped anywhere after the first digit and before the dot, not only in groups of
  // three. "1,234.5" reads 1234.5 and "1,2,3" reads 123, while a leading comma ends the digits
  // with none read.
  for (; j < n; ++j) {
    char c = s[j];
    if (c >= '0' && c <= '9') { digits.push_back(c); any = true; }
    else if (c == ',' && !dot && any) continue;
    else if (c == '.' && !dot) { digits.push_back('.'); dot = true; }
    else break;
  }
  if (!any) return std::nullopt;
  // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are rejected.
  if (j < n && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    std::string ex = "e";
    if (k < n && (s[k] == '+' || s[k] == '-')) ex.push_back(s[k++]);
    size_t start = k;
    while (k < n && s[k] >= '0' && s[k] <= '9') ex.push_back(s[k++]);
    if (k == start) return std::nullopt;
    digits += ex;
    j = k;
  }
  if (j < n && !signSeen && !paren) takeSign(j);
  if (paren) {
    if (j >= n || s[j] != ')' || signSeen) return std::nullopt;
    neg = true;
    ++j;
  }
  // Anything left over, as in "12abc", makes the text not a number.
  if (j != n) return std::nullopt;
  double v = std::strtod(digits.c_str(), nullptr);
  // strtod gives infinity past the double range. The infinite value lets parseNumber reject the
  // text and lets textToDouble raise Overflow.
  if (std::isinf(v)) return NumberText{1e308 * 10, false, 0};
  // The sign is applied after strtod, so "-0" yields -0.
  return NumberText{neg ? -v : v, false, 0};
}

[[noreturn]] void mismatch() { throw AutoError(err::TypeMismatch); }
[[noreturn]] void overflow() { throw AutoError(err::Overflow); }
[[noreturn]] void nullUse() { throw AutoError(err::InvalidUseOfNull); }

// The numeric value of a text for a conversion to an integer of `bits` width.
double textToIntegerSource(const std::string& s, int bits) {
  // Radix texts wrap into the target width. For an Integer, "&HFFFF" is -1 and "&H8000" is -32768.
  // For a Long or a Byte the bits are read as 32-bit, so "&HFFFFFFFF" is -1, and "&HFFFF" as a
  // Byte is 65535 and overflows later.
  auto p = parseNumberText(s);
  if (!p) mismatch();
  if (p->radix) {
    if (bits == 16 && p->raw <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(p->raw));
    if (p->raw <= 0xFFFFFFFFull) return static_cast<int32_t>(static_cast<uint32_t>(p->raw));
    overflow();
  }
  return p->value;
}

double textToDouble(const std::string& s) {
  // Radix texts read as unsigned up to 0x7FFFFFFF. So "&HFFFF" is 65535 here while an Integer
  // conversion gives -1, and "&H80000000" overflows.
  auto p = parseNumberText(s);
  if (!p) mismatch();
  if (p->radix) {
    if (p->raw <= 0xFFFF) return static_cast<double>(p->raw);
    if (p->raw <= 0x7FFFFFFF) return static_cast<double>(p->raw);
    overflow();
  }
  if (std::isinf(p->value)) overflow();
  return p->value;
}

int64_t integerFrom(const Variant& v, int bits, int64_t lo, int64_t hi) {
  // Returns a value in [lo, hi] or raises an error, and bits matters only for radix texts. Empty
  // gives 0 and True gives -1.
  double d;
  switch (v.type()) {
    case VT::Empty: return 0;
    case VT::Null: nullUse();
    case VT::Boolean: return v.boolValue() ? -1 : 0;
    case VT::Byte: d = v.byteValue(); break;
    case VT::Integer: d = v.intValue(); break;
    case VT::Long: d = v.longValue(); break;
    case VT::Single: d = v.singleValue(); break;
    case VT::Double: case VT::Date: d = v.doubleValue(); break;
    case VT::Currency: {
      int64_t sc = v.currencyValue().scaled;
      // Currency is rounded in integer arithmetic. Division truncates and the remainder keeps the
      // sign of the value. So 2.5 (25000) gives q 2, r 5000 and stays 2; 3.5 gives 4; and -3.5
      // gives q -3, r -5000 and becomes -4.
      int64_t q = sc / Currency::kScale, r = sc % Currency::kScale;
      if (r > 5000 || (r == 5000 && (q & 1))) ++q;
      else if (r < -5000 || (r == -5000 && (q & 1))) --q;
      if (q < lo || q > hi) overflow();
      return q;
    }
    case VT::String: d = textToIntegerSource(v.stringValue(), bits); break;
    case VT::Object: return integerFrom(valueOf(v), bits, lo, hi);
    default: mismatch();
  }
  // NaN raises Overflow rather than Type mismatch.
  if (std::isnan(d)) overflow();
  d = roundHalfEven(d);
  // The range test runs on the double before the cast, so toInteger(32767.5) rounds to 32768 and
  // overflows here instead of wrapping.
  if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) overflow();
  return static_cast<int64_t>(d);
}

}  // namespace

double roundHalfEven(double d) {
  // Floor makes negatives round the same way: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (floor
  // -3 is odd, so one is added).
  double f = std::floor(d);
  double diff = d - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::optional<double> parseNumber(std::string_view s) {
  // Radix texts give their unsigned value here, "&HFFFF" being 65535; infinite texts give nothing.
  auto p = parseNumberText(s);
  if (!p || std::isinf(p->value)) return std::nullopt;
  return p->value;
}

std::optional<bool> parseBoolWord(std::string_view s) {
  // "#TRUE#" and "#FALSE#" are how the runtime writes Booleans into files (Write #); they read
  // back as Booleans.
  if (text::iequals(s, "true") || text::iequals(s, "#true#")) return true;
  if (text::iequals(s, "false") || text::iequals(s, "#false#")) return false;
  return std::nullopt;
}

bool toBool(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: return false;
    case VT::Null: nullUse();
    case VT::Boolean: return v.boolValue();
    case VT::Byte: return v.byteValue() != 0;
    case VT::Integer: return v.intValue() != 0;
    case VT::Long: return v.longValue() != 0;
    case VT::Single: return v.singleValue() != 0;
    case VT::Double: case VT::Date: return v.doubleValue() != 0;
    case VT::Currency: return v.currencyValue().scaled != 0;
    case VT::String: {
      // Words come first, compared case-insensitively. Any other text must be a number and is True
      // when nonzero, so "0.0" is False and "yes" raises Type mismatch.
      if (auto b = parseBoolWord(v.stringValue())) return *b;
      auto p = parseNumberText(v.stringValue());
      if (!p) mismatch();
      return p->value != 0;
    }
    case VT::Object: return toBool(valueOf(v));
    default: mismatch();
  }
}

// Byte's range is 0 to 255, so -1 overflows, and so does 255.5, which rounds to 256.
uint8_t toByte(const Variant& v) { return static_cast<uint8_t>(integerFrom(v, 8, 0, 255)); }
int16_t toInteger(const Variant& v) { return static_cast<int16_t>(integerFrom(v, 16, -32768, 32767)); }
int32_t toLong(const Variant& v) {
  return static_cast<int32_t>(integerFrom(v, 32, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double toDouble(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: return 0;
    case VT::Null: nullUse();
    case VT::Boolean: return v.boolValue() ? -1 : 0;
    case VT::Byte: return v.byteValue();
    case VT::Integer: return v.intValue();
    case VT::Long: return v.longValue();
    case VT::Single: return v.singleValue();
    case VT::Double: case VT::Date: return v.doubleValue();
    // The scaled value is divided back, so 12345 becomes 1.2345.
    case VT::Currency: return static_cast<double>(v.currencyValue().scaled) / Currency::kScale;
    case VT::String: return textToDouble(v.stringValue());
    case VT::Object: return toDouble(valueOf(v));
    default: mismatch();
  }
}

float toSingle(const Variant& v) {
  double d = toDouble(v);
  // Only the magnitude is checked against FLT_MAX; smaller values are rounded to Single precision
  // by the cast.
  if (std::fabs(d) > FLT_MAX) overflow();
  return static_cast<float>(d);
}

Currency toCurrency(const Variant& v) {
  switch (v.type()) {
    case VT::Currency: return v.currencyValue();
    // Integer types scale exactly in 64 bits; everything else goes through a double below.
    case VT::Byte: return Currency{v.byteValue() * Currency::kScale};
    case VT::Integer: return Currency{v.intValue() * Currency::kScale};
    case VT::Long: return Currency{static_cast<int64_t>(v.longValue()) * Currency::kScale};
    case VT::Object: return toCurrency(valueOf(v));
    default: break;
  }
  // 1.23456 scales to 12345.6, rounds to 12346 and reads back as 1.2346.
  double d = toDouble(v) * Currency::kScale;
  d = roundHalfEven(d);
  // The test is written as a negation so that a NaN fails it and overflows; 2^63 itself is out of
  // range.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) overflow();
  return Currency{static_cast<int64_t>(d)};
}

Date toDate(const Variant& v) {
  switch (v.type()) {
    case VT::Date: return v.dateValue();
    case VT::Null: nullUse();
    case VT::String: {
      // A text is first read as a date, with the current year passed to the parser, and only then
      // as a serial number, which must pass datetime::inRange.
      if (auto d = datetime::parse(v.stringValue(), datetime::currentYear())) return Date{*d};
      auto p = parseNumberText(v.stringValue());
      if (!p) mismatch();
      if (!datetime::inRange(p->value)) overflow();
      return Date{p->value};
    }
    case VT::Object: return toDate(valueOf(v));
    default: {
      double d = toDouble(v);
      if (!datetime::inRange(d)) overflow();
      return Date{d};
    }
  }
}

std::string formatDouble(double d) {
  // Zero is handled first, so -0 also prints as "0".
  if (d == 0) return "0";
  char buf[64];
  // This gives 15 significant digits with an uppercase exponent: 0.1 + 0.2 prints "0.3" and 1e20
  // prints "1E+20".
  std::snprintf(buf, sizeof buf, "%.15G", d);
  return buf;
}

std::string formatSingle(float f) {
  if (f == 0) return "0";
  char buf[64];
  // A Single prints with 7 significant digits.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
  return buf;
}

std::string formatCurrency(Currency c) {
  int64_t s = c.scaled;
  bool neg = s < 0;
  // Computing -(s + 1) + 1 in unsigned avoids negating the int64 minimum.
  uint64_t a = neg ? static_cast<uint64_t>(-(s + 1)) + 1 : static_cast<uint64_t>(s);
  uint64_t whole = a / 10000, frac = a % 10000;
  std::string out = neg ? "-" : "";
  out += std::to_string(whole);
  if (frac) {
    char buf[8];
    // The fraction is padded to 4 digits and its trailing zeros are dropped: scaled 12500 prints
    // "1.25", and 5 prints "0.0005".
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

std::string toString(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: return std::string();
    case VT::Null: nullUse();
    case VT::Boolean: return v.boolValue() ? "True" : "False";
    case VT::Byte: return std::to_string(v.byteValue());
    case VT::Integer: return std::to_string(v.intValue());
    case VT::Long: return std::to_string(v.longValue());
    case VT::Single: return formatSingle(v.singleValue());
    case VT::Double: return formatDouble(v.doubleValue());
    case VT::Currency: return formatCurrency(v.currencyValue());
    case VT::Date: return datetime::formatGeneral(v.doubleValue());
    case VT::String: return v.stringValue();
    // A byte array turns into the text of its bytes, as VBScript turns one into a string.
    case VT::ByteArray: return v.bytesValue();
    case VT::Object: return toString(valueOf(v));
    default: mismatch();
  }
}

Variant changeType(const Variant& v, VT to) {
  // Null raises for every target except Variant, even when the target is Null.
  if (v.isNull() && to != VT::Variant) nullUse();
  switch (to) {
    case VT::Empty: return Variant();
    case VT::Null: return Variant::null();
    case VT::Boolean: return Variant(toBool(v));
    case VT::Byte: return Variant(toByte(v));
    case VT::Integer: return Variant(toInteger(v));
    case VT::Long: return Variant(toLong(v));
    case VT::Single: return Variant(toSingle(v));
    case VT::Double: return Variant(toDouble(v));
    case VT::Currency: return Variant(toCurrency(v));
    case VT::Date: return Variant(toDate(v));
    case VT::String: return Variant(toString(v));
    case VT::Variant: return v;
    case VT::Object:
      // An Object target needs an object, Nothing included; anything else is a type mismatch.
      if (!v.isObject()) mismatch();
      return v;
    default: mismatch();
  }
}

// Unlike Variant::isNumeric, Empty and Boolean count here and Date does not. A text counts when
// parseNumber reads it, so "&HFF", "(5)" and "$1,000" all count.
bool isNumericValue(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: case VT::Boolean: case VT::Byte: case VT::Integer: case VT::Long:
    case VT::Single: case VT::Double: case VT::Currency:
      return true;
    case VT::String: return parseNumber(v.stringValue()).has_value();
    default: return false;
  }
}

}  // namespace vareru
