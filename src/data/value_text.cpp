/*
 * Parses text that drivers return into typed values: ISO dates and times as OLE date serials,
 * exact four-place money amounts as Currency, and plain numbers as doubles. It also formats a
 * serial back into text and wraps bytes in a Variant. Each parser returns nullopt rather than a
 * partial value whenever text is left unread or a field is out of range.
 */
#include "data/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/date_time.h"

namespace vareru::data {

namespace {

// Reads exactly n digits at s[i]; advances i.
bool digits(std::string_view s, size_t& i, size_t n, int& out) {
  // On failure i is left where it was, since it only advances after all n digits are read.
  if (i + n > s.size()) return false;
  int v = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  i += n;
  return true;
}

// Reads HH:MM with optional :SS and any number of fraction digits, leaving i after the last
// character read; the caller decides whether trailing text is allowed.
bool readTime(std::string_view s, size_t& i, double& fraction) {
  int h = 0, m = 0, sec = 0;
  if (!digits(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!digits(s, i, 2, m)) return false;
  double frac = 0;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digits(s, i, 2, sec)) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      double scale = 0.1;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        frac += (s[i] - '0') * scale;
        scale /= 10;
        ++i;
      }
    }
  }
  // Fields are range-checked only after reading, so "24:00" is refused while "23:59:59.999"
  // passes.
  if (h > 23 || m > 59 || sec > 59) return false;
  // Fractions of a second are kept; OLE dates carry them as part of the day.
  fraction = datetime::serialFromTime(h, m, sec) + frac / 86400.0;
  return true;
}

}  // namespace

std::optional<double> parseIsoDateTime(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  size_t i = 0;
  double time = 0;
  // A colon at index 2 marks a time with no date, as in "09:30". It must fill the whole text and
  // gives just the day fraction.
  if (s.size() >= 5 && s[2] == ':') {
    if (!readTime(s, i, time) || i != s.size()) return std::nullopt;
    return time;
  }
  int y = 0, mo = 0, d = 0;
  if (!digits(s, i, 4, y) || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  if (!digits(s, i, 2, mo) || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  if (!digits(s, i, 2, d)) return std::nullopt;
  // Years below 100 are refused, and the day is checked against the month's length, so a 30th of
  // February is refused.
  if (mo < 1 || mo > 12 || d < 1 || d > datetime::daysInMonth(y, mo) || y < 100) return std::nullopt;
  double day = datetime::serialFromDate(y, mo, d);
  if (i < s.size()) {
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    ++i;
    // Anything after the time must start with a zone mark, and the zone itself is never read, so
    // "T10:00+01:00" and "T10:00Z" give the same serial.
    if (!readTime(s, i, time)) return std::nullopt;
    // A time zone suffix ("Z", "+01:00") is dropped: dates carry no zone.
    if (i < s.size() && s[i] != 'Z' && s[i] != '+' && s[i] != '-') return std::nullopt;
  }
  return datetime::combine(day, time);
}

std::optional<Currency> parseCurrency(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int64_t whole = 0, frac = 0;
  int fracDigits = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
    // The check runs before the next digit is appended, so a run of digits too long for the amount
    // gives nothing instead of wrapping.
    if (whole > 922337203685476) return std::nullopt;
    whole = whole * 10 + (s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
      // Digits past the fourth are read but dropped, not rounded: "1.23456" keeps 2345.
      if (fracDigits < 4) {
        frac = frac * 10 + (s[i] - '0');
        ++fracDigits;
      }
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  // At least one digit is needed on either side of the point, so "-.5" is accepted but "." and "-"
  // are not. Trailing spaces are allowed; other text is not.
  if (!any || i != s.size()) return std::nullopt;
  while (fracDigits++ < 4) frac *= 10;
  // frac has been padded to four digits first, so "12.5" gives whole 12 and frac 5000.
  int64_t v = whole * Currency::kScale + frac;
  return Currency{neg ? -v : v};
}

std::optional<double> parseDecimal(std::string_view s) {
  // The copy gives strtod a NUL-terminated string. strtod itself skips leading white space and
  // also reads forms like "1e3" and hexadecimal.
  std::string t(s);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  while (end && *end == ' ') ++end;
  // end equal to the start means no number was read. A nonfinite result, as from "inf", "nan" or
  // an overflowing exponent, is refused too.
  if (!end || *end != '\0' || end == t.c_str() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string formatIsoDateTime(double serial) {
  datetime::Parts p = datetime::split(serial);
  char buf[32];
  // Only whole seconds from split are written; any fraction of a second in the serial is not
  // shown.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

Variant byteArray(const void* data, size_t size) { return Variant::fromBytes(data, size); }

}  // namespace vareru::data
