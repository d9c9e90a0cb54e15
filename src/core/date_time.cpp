/*
 * Converts between calendar dates and serial numbers counted in days from 1899-12-30, with the
 * whole part naming the day and the fraction the time of day, and it formats and parses them. For
 * negative serials the fraction still counts forward from the day's midnight, so combine and split
 * build and read that form, while toLinear and fromLinear map it to a straight timeline. Week
 * numbers rest on split and serialFromDate; parse tokenizes the text, takes out one time and reads
 * what is left as a date.
 */
#include "core/date_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/text.h"

namespace vareru::datetime {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthAbbrev[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayAbbrev[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && isLeapYear(y)) ? 29 : d[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
static long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March so that the leap day ends the year; January and February belong
  // to the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // These are the days before the month in the March-based year: 0 for March, and (153 + 2) / 5 =
  // 31 for April.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

static void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 of the March-based year are January and February of the following year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Serial 0 is 1899-12-30, so a serial is its 1970-based day count minus this offset.
static const long long kEpochOffset = daysFromCivil(1899, 12, 30);

double serialFromDate(int year, int month, int day) {
  // Normalise the month first, then let the day run over through plain day arithmetic.
  long long y = year;
  long long m = month - 1;
  // Example: month 14 of 2006 gives m 13, which moves to year 2007 with m 1, February; month 0
  // gives m -1, one year back with m 11, December.
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12;
  long long base = daysFromCivil(y, static_cast<unsigned>(m + 1), 1);
  // The day is added as a count, so day 0 is the last day of the month before.
  return static_cast<double>(base + (day - 1) - kEpochOffset);
}

double serialFromTime(int hour, int minute, int second) {
  long long secs = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
  // Example: 6:00:00 is 21600 seconds, 0.25 of a day.
  return static_cast<double>(secs) / 86400.0;
}

// Example: day -1 with time 0.25 gives -1.25, which split reads as 6:00 on day -1.
double combine(double daySerial, double timeFraction) {
  // A negative day with a positive time counts the time forward from that day's midnight.
  if (daySerial < 0 && timeFraction > 0) return daySerial - timeFraction;
  if (daySerial < 0 && timeFraction < 0) return daySerial + timeFraction;
  return daySerial + timeFraction;
}

Parts split(double serial) {
  Parts p;
  // The sign of the fraction is dropped: -1.25 is day -1 at 6:00.
  double day = std::trunc(serial);
  double frac = std::fabs(serial - day);
  long long secs = std::llround(frac * 86400.0);
  long long dayN = static_cast<long long>(day);
  // Rounding to whole seconds can reach 86400; that becomes second 0, with the day number moved
  // one further from zero.
  if (secs >= 86400) {
    secs -= 86400;
    dayN += serial < 0 ? -1 : 1;
  }
  civilFromDays(dayN + kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>((secs / 60) % 60);
  p.second = static_cast<int>(secs % 60);
  // 1899-12-30 was a Saturday.
  long long wd = ((dayN % 7) + 7 + 6) % 7;  // 0 = Sunday
  // Example: dayN 0 gives (0 + 13) % 7 = 6, weekday 7; dayN -1 gives 5, weekday 6.
  p.weekday = static_cast<int>(wd) + 1;
  p.dayOfYear = static_cast<int>(dayN + kEpochOffset - daysFromCivil(p.year, 1, 1)) + 1;
  return p;
}

bool inRange(double serial) { return serial >= kMinSerial && serial < 2958466.0; }

// Example: -1.25 (day -1, 6:00) becomes -0.75; serials from 0 upward are already linear.
double toLinear(double serial) {
  if (serial >= 0) return serial;
  double day = std::trunc(serial);
  return day + std::fabs(serial - day);
}

// Example: -0.75 floors to day -1 with fraction 0.25, which combine turns back into -1.25.
double fromLinear(double linear) {
  double day = std::floor(linear);
  return combine(day, linear - day);
}

// Example: Wednesday (4) in weeks starting Monday (2) gives (4 - 2 + 7) % 7 + 1 = 3.
int weekdayFrom(int weekday, int firstDay) { return (weekday - firstDay + 7) % 7 + 1; }

// Day number (serial of midnight) of the first day of week 1 of a year.
static long long firstWeekStart(int year, int firstDay, int firstWeek) {
  long long jan1 = static_cast<long long>(serialFromDate(year, 1, 1));
  int offset = weekdayFrom(split(static_cast<double>(jan1)).weekday, firstDay) - 1;  // days since week start
  long long start = jan1 - offset;
  int daysInYear = 7 - offset;  // days of that week that fall in the new year
  // firstWeek 2 needs four days of the new year in week 1, and firstWeek 3 needs a whole week;
  // otherwise week 1 is the week holding 1 January. Example: 1 January on a Sunday with weeks from
  // Monday gives offset 6 and one day in the new year, so under either rule week 1 starts a week
  // later, on 2 January.
  if ((firstWeek == 2 && daysInYear < 4) || (firstWeek == 3 && offset != 0)) start += 7;
  return start;
}

int weekOfYear(double serial, int firstDay, int firstWeek) {
  Parts p = split(serial);
  long long day = static_cast<long long>(serialFromDate(p.year, p.month, p.day));
  long long start = firstWeekStart(p.year, firstDay, firstWeek);
  // Days before this year's week 1 count on from last year's week 1.
  if (day < start) start = firstWeekStart(p.year - 1, firstDay, firstWeek);
  return static_cast<int>((day - start) / 7) + 1;
}

std::string formatShortDate(double serial) {
  Parts p = split(serial);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
  return buf;
}

std::string formatLongTime(double serial) {
  Parts p = split(serial);
  // Hour 0 shows as 12 AM and hour 13 as 1 PM.
  int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
  return buf;
}

std::string formatLongDate(double serial) {
  Parts p = split(serial);
  return std::string(kDayNames[p.weekday - 1]) + ", " + kMonthNames[p.month - 1] + " " + std::to_string(p.day) +
         ", " + std::to_string(p.year);
}

std::string formatShortTime(double serial) {
  Parts p = split(serial);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
  return buf;
}

std::string formatGeneral(double serial) {
  double day = std::trunc(serial);
  bool hasTime = std::llround(std::fabs(serial - day) * 86400.0) != 0;
  // Day 0 shows only the time, even at midnight; a whole day shows only the date.
  if (day == 0) return formatLongTime(serial);
  if (!hasTime) return formatShortDate(serial);
  return formatShortDate(serial) + " " + formatLongTime(serial);
}

int currentYear() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

namespace {

// value holds the number, the month 1..12, the weekday 1..7 (Sunday first), or 0 for AM and 1 for
// PM.
struct Token {
  enum Kind { Number, Month, AmPm, Colon, Sep, Weekday } kind;
  int value = 0;    // number, month 1..12, 0 = AM / 1 = PM
  int digits = 0;   // digits of a number, to tell a 4-digit year
  char sep = 0;
};

// A comma becomes a separator token, while spaces and tabs vanish; any character other than
// digits, letters and , : / - . fails the whole string.
bool tokenize(std::string_view s, std::vector<Token>& out) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == ',') {
      if (c == ',') out.push_back({Token::Sep, 0, 0, ','});
      ++i;
    } else if (std::isdigit(c)) {
      long long v = 0;
      int n = 0;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // The value stops growing after nine digits while digits keeps counting, so the int cannot
        // overflow.
        if (v < 100000000) v = v * 10 + (s[i] - '0');
        ++n;
        ++i;
      }
      out.push_back({Token::Number, static_cast<int>(v), n, 0});
    } else if (c == ':') {
      out.push_back({Token::Colon, 0, 0, ':'});
      ++i;
    } else if (c == '/' || c == '-' || c == '.') {
      out.push_back({Token::Sep, 0, 0, static_cast<char>(c)});
      ++i;
    } else if (std::isalpha(c)) {
      size_t b = i;
      while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
      // Case is ignored: a, am, p and pm are AM/PM; a prefix of at least three letters names the
      // first month, or failing that the first weekday, that it begins, so mar is March; any other
      // word fails.
      std::string w = text::lower(s.substr(b, i - b));
      if (w == "am" || w == "a") { out.push_back({Token::AmPm, 0, 0, 0}); continue; }
      if (w == "pm" || w == "p") { out.push_back({Token::AmPm, 1, 0, 0}); continue; }
      bool found = false;
      for (int m = 0; m < 12 && !found; ++m) {
        std::string full = text::lower(kMonthNames[m]);
        if (w.size() >= 3 && full.compare(0, w.size(), w) == 0) {
          out.push_back({Token::Month, m + 1, 0, 0});
          found = true;
        }
      }
      for (int d = 0; d < 7 && !found; ++d) {
        std::string full = text::lower(kDayNames[d]);
        if (w.size() >= 3 && full.compare(0, w.size(), w) == 0) {
          out.push_back({Token::Weekday, d + 1, 0, 0});
          found = true;
        }
      }
      if (!found) return false;
    } else {
      return false;
    }
  }
  return true;
}

int expandYear(int y, int digits) {
  // Years of up to two digits pivot at 30: 29 is 2029 and 30 is 1930.
  if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
  return y;
}

}  // namespace

std::optional<double> parse(std::string_view textIn, int currentYearValue) {
  std::vector<Token> toks;
  if (!tokenize(textIn, toks) || toks.empty()) return std::nullopt;

  // Pull out the time: number ':' number [':' number] [AM|PM], or number AM|PM.
  bool hasTime = false;
  int hh = 0, mi = 0, ss = 0, ampm = -1;
  std::vector<Token> rest;
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    // Only the first time is taken: hours, a colon and minutes, then optional seconds, fraction
    // and AM/PM.
    if (!hasTime && t.kind == Token::Number && i + 1 < toks.size() && toks[i + 1].kind == Token::Colon) {
      if (i + 2 >= toks.size() || toks[i + 2].kind != Token::Number) return std::nullopt;
      hh = t.value;
      mi = toks[i + 2].value;
      i += 2;
      if (i + 2 < toks.size() && toks[i + 1].kind == Token::Colon && toks[i + 2].kind == Token::Number) {
        ss = toks[i + 2].value;
        i += 2;
      }
      // A fraction of a second after "." is accepted and dropped.
      if (i + 2 < toks.size() && toks[i + 1].kind == Token::Sep && toks[i + 1].sep == '.' &&
          toks[i + 2].kind == Token::Number) {
        i += 2;
      }
      if (i + 1 < toks.size() && toks[i + 1].kind == Token::AmPm) {
        ampm = toks[i + 1].value;
        ++i;
      }
      hasTime = true;
      continue;
    }
    if (!hasTime && t.kind == Token::Number && i + 1 < toks.size() && toks[i + 1].kind == Token::AmPm) {
      hh = t.value;
      ampm = toks[i + 1].value;
      ++i;
      hasTime = true;
      continue;
    }
    // A leftover AM/PM or colon, as in a second time, fails the parse.
    if (t.kind == Token::AmPm || t.kind == Token::Colon) return std::nullopt;
    rest.push_back(t);
  }
  if (hasTime) {
    if (ampm >= 0) {
      // With AM/PM the hour must be 1..12: 12 AM is hour 0, 12 PM is hour 12, and 10 PM is hour
      // 22.
      if (hh < 1 || hh > 12) return std::nullopt;
      if (hh == 12) hh = 0;
      if (ampm == 1) hh += 12;
    }
    if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
  }

  // The date part: numbers and at most one month name; separators and a weekday name ignored.
  std::vector<Token> nums;
  int monthName = 0;
  for (const Token& t : rest) {
    if (t.kind == Token::Number) nums.push_back(t);
    else if (t.kind == Token::Month) {
      if (monthName) return std::nullopt;
      monthName = t.value;
      // Position of the month among the numbers decides "7 March 2006" against "March 7 2006".
      nums.push_back({Token::Month, t.value, 0, 0});
    } else if (t.kind == Token::Sep) {
      // "." only separates the fraction of a second; "7.3.2006" is not a date in this locale.
      if (t.sep == '.') return std::nullopt;
    }
  }
  double day = 0;
  bool hasDate = !nums.empty();
  if (hasDate) {
    int y = currentYearValue, m = 0, d = 0;
    if (monthName) {
      std::vector<Token> n2;
      size_t monthPos = 0;
      for (size_t k = 0; k < nums.size(); ++k) {
        if (nums[k].kind == Token::Month) monthPos = k; else n2.push_back(nums[k]);
      }
      m = monthName;
      if (n2.empty() || n2.size() > 2) return std::nullopt;
      // With one number, a value over 31 or of three digits is the year on day 1 (March 2006);
      // otherwise it is the day in the current year (March 7).
      if (n2.size() == 1) {
        // "March 2006" or "March 7"
        if (n2[0].value > 31 || n2[0].digits >= 3) { y = n2[0].value; d = 1; }
        else d = n2[0].value;
      } else {
        // With two numbers, a year-like first number makes the second the day; otherwise they are
        // day then year, so March 7 06 is 7 March 2006.
        Token a = n2[0], b = n2[1];
        if (a.digits >= 3 || a.value > 31) { y = a.value; d = b.value; }
        else if (monthPos == 0 || monthPos == 1) {
          d = a.value;
          y = expandYear(b.value, b.digits);
        } else {
          d = a.value;
          y = expandYear(b.value, b.digits);
        }
      }
    } else {
      if (nums.size() == 1 || nums.size() > 3) return std::nullopt;
      if (nums.size() == 2) {
        Token a = nums[0], b = nums[1];
        // Without a month name, a year-like number leaves the other as the month on day 1
        // (3/2006); otherwise the numbers are month then day in the current year, swapped when the
        // first is over 12 and the second is not (25/3 is 25 March).
        if (b.digits >= 3 || b.value > 31) { m = a.value; y = b.value; d = 1; }
        else if (a.digits >= 3 || a.value > 31) { y = a.value; m = b.value; d = 1; }
        else { m = a.value; d = b.value; if (m > 12 && d <= 12) std::swap(m, d); }
      } else {
        Token a = nums[0], b = nums[1], c = nums[2];
        // The year comes first when the first number is year-like (2006-03-07); otherwise the
        // order is month, day, year with the same swap (25/3/06 is 25 March 2006).
        if (a.digits >= 3 || a.value > 31) {
          y = a.value; m = b.value; d = c.value;
        } else {
          m = a.value; d = b.value; y = expandYear(c.value, c.digits);
          if (m > 12 && d <= 12) std::swap(m, d);
        }
      }
    }
    // Two-digit years from the two-number forms are widened here: 3/45 is 1 March 1945.
    if (y < 100 && !monthName && nums.size() < 3) y = expandYear(y, 2);
    // Any other year below 100 fails, e.g. March 45, which is read as year 45.
    if (m < 1 || m > 12 || y < 100 || y > 9999) return std::nullopt;
    // The day is checked against the real month length, so 2/29/2007 fails.
    if (d < 1 || d > daysInMonth(y, m)) return std::nullopt;
    day = serialFromDate(y, m, d);
  } else if (!hasTime) {
    // Text with neither a date nor a time, such as only a weekday name, fails.
    return std::nullopt;
  }
  // A time alone is a fraction on day 0; a date alone is midnight.
  double t = hasTime ? serialFromTime(hh, mi, ss) : 0.0;
  return combine(day, t);
}

}  // namespace vareru::datetime
