// Formatting functions: FormatNumber, FormatCurrency, FormatPercent, FormatDateTime, and
// SetLocale / GetLocale. Formats are those of locale 1033 (English, United States): "," groups
// thousands, "." starts the decimals, two decimals by default, "$" before amounts and
// negative amounts in parentheses. Numbers are rounded on their decimal digits (the 15
// significant digits the language shows), half away from zero, as the formats of that
// locale do: FormatNumber(2.675, 2) is "2.68" although the nearest Double is a little less.
#include <cmath>
#include <cstdio>

#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

namespace {

constexpr int kDefaultDecimals = 2;

// A number as decimal digits: value = 0.d1d2d3... * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  int exponent = 0;
};

Decimal decimalOf(const Variant& v) {
  Decimal d;
  if (v.type() == VT::Currency) {
    // Exact: a Currency has at most 19 digits, more than a Double keeps.
    std::string s = formatCurrency(v.currencyValue());
    if (s[0] == '-') {
      d.negative = true;
      s.erase(0, 1);
    }
    size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    d.digits = intPart + frac;
    d.exponent = static_cast<int>(intPart.size());
  } else {
    double x = toDouble(v);
    if (!std::isfinite(x)) throw AutoError(err::Overflow);
    if (x == 0) return d;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", x);  // 15 significant digits
    std::string s = buf;
    if (s[0] == '-') {
      d.negative = true;
      s.erase(0, 1);
    }
    size_t e = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
  }
  size_t nz = d.digits.find_first_not_of('0');
  if (nz == std::string::npos) return Decimal{d.negative, "", 0};
  d.digits.erase(0, nz);
  d.exponent -= static_cast<int>(nz);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds to `decimals` places, half away from zero.
void roundDecimal(Decimal& d, int decimals) {
  long keep = static_cast<long>(d.exponent) + decimals;  // digits kept
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

struct NumberStyle {
  int decimals = kDefaultDecimals;
  bool leadingDigit = true;
  bool parens = false;
  bool group = true;
};

// The digits of a rounded decimal with grouping and decimals, without sign.
std::string layout(const Decimal& d, const NumberStyle& st) {
  std::string intPart;
  for (int i = 0; i < d.exponent; ++i)
    intPart.push_back(static_cast<size_t>(i) < d.digits.size() ? d.digits[static_cast<size_t>(i)] : '0');
  std::string out;
  if (intPart.empty()) {
    if (st.leadingDigit) out = "0";
  } else if (st.group) {
    size_t first = intPart.size() % 3;
    if (first == 0) first = 3;
    out = intPart.substr(0, first);
    for (size_t i = first; i < intPart.size(); i += 3) out += "," + intPart.substr(i, 3);
  } else {
    out = intPart;
  }
  if (st.decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < st.decimals; ++i) {
      long pos = static_cast<long>(d.exponent) + i;
      out.push_back(pos >= 0 && static_cast<size_t>(pos) < d.digits.size() ? d.digits[static_cast<size_t>(pos)] : '0');
    }
  }
  return out;
}

// The value and style arguments shared by the three number formats.
NumberStyle styleArgs(std::span<Variant> a, bool parensByDefault) {
  NumberStyle st;
  int32_t n = optLong(a, 1, -1);
  if (n == -1 || n == -2) n = kDefaultDecimals;
  if (n < 0 || n > 255) throw AutoError(err::InvalidProcedureCall);
  st.decimals = n;
  st.leadingDigit = optTristate(a, 2, true);
  st.parens = optTristate(a, 3, parensByDefault);
  st.group = optTristate(a, 4, true);
  return st;
}

Variant numberArg(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isNull() || v.isArray() || v.isObject()) throw AutoError(err::TypeMismatch);
  return v;
}

enum class Kind { Number, Currency, Percent };

std::string formatAs(Kind kind, std::span<Variant> a) {
  NumberStyle st = styleArgs(a, kind == Kind::Currency);
  Variant v = numberArg(a[0]);
  Decimal d = decimalOf(v);
  if (kind == Kind::Percent) d.exponent += 2;
  roundDecimal(d, st.decimals);
  std::string body = layout(d, st);
  if (kind == Kind::Currency) body = "$" + body;
  if (kind == Kind::Percent) body += "%";
  if (!d.negative) return body;
  return st.parens ? "(" + body + ")" : "-" + body;
}

Variant fnFormatNumber(CallContext&, std::span<Variant> a) { return Variant(formatAs(Kind::Number, a)); }
Variant fnFormatCurrency(CallContext&, std::span<Variant> a) { return Variant(formatAs(Kind::Currency, a)); }
Variant fnFormatPercent(CallContext&, std::span<Variant> a) { return Variant(formatAs(Kind::Percent, a)); }

Variant fnFormatDateTime(CallContext&, std::span<Variant> a) {
  int32_t form = optLong(a, 1, 0);
  Variant v = plain(a[0]);
  if (v.isNull()) throw AutoError(err::TypeMismatch);
  double serial = toDate(v).serial;
  switch (form) {
    case 0: return Variant(datetime::formatGeneral(serial));
    case 1: return Variant(datetime::formatLongDate(serial));
    case 2: return Variant(datetime::formatShortDate(serial));
    case 3: return Variant(datetime::formatLongTime(serial));
    case 4: return Variant(datetime::formatShortTime(serial));
    default: throw AutoError(err::InvalidProcedureCall);
  }
}

// Locale identifiers scripts name by tag; numbers are taken as they are.
int32_t localeArg(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isString()) {
    static const struct {
      const char* tag;
      int32_t lcid;
    } kTags[] = {{"en-us", 1033}, {"en-gb", 2057}, {"de-de", 1031}, {"fr-fr", 1036}, {"es-es", 3082},
                 {"it-it", 1040}, {"nl-nl", 1043}, {"pt-br", 1046}, {"ja-jp", 1041}, {"zh-cn", 2052},
                 {"ru-ru", 1049}, {"sv-se", 1053}, {"da-dk", 1030}, {"nb-no", 1044}, {"fi-fi", 1035}};
    for (const auto& t : kTags)
      if (text::iequals(v.stringValue(), t.tag)) return t.lcid;
    if (auto n = parseNumber(v.stringValue())) return toLong(Variant(*n));
    throw AutoError(err::InvalidProcedureCall);
  }
  int32_t id = toLong(v);
  if (id < 0 || id > 0xFFFF) throw AutoError(err::InvalidProcedureCall);
  return id;
}

// SetLocale records the locale and returns the one before. Formats stay those of 1033, the
// locale the engine implements.
Variant fnSetLocale(CallContext& c, std::span<Variant> a) {
  int32_t previous = c.run.locale;
  c.run.locale = given(a, 0) ? localeArg(a[0]) : 1033;
  if (c.run.locale == 0) c.run.locale = 1033;
  return Variant(previous);
}

Variant fnGetLocale(CallContext& c, std::span<Variant>) { return Variant(c.run.locale); }

const BuiltinDef kTable[] = {
    {"FormatNumber", fnFormatNumber, 1, 5},
    {"FormatCurrency", fnFormatCurrency, 1, 5},
    {"FormatPercent", fnFormatPercent, 1, 5},
    {"FormatDateTime", fnFormatDateTime, 1, 2},
    {"SetLocale", fnSetLocale, 0, 1},
    {"GetLocale", fnGetLocale, 0, 0},
};

}  // namespace

std::span<const BuiltinDef> formatBuiltins() { return kTable; }

}  // namespace vareru::vbs
