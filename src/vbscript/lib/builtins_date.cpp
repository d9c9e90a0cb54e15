// Date and time functions: Now, Date, Time, Timer, DateAdd, DateDiff, DatePart, DateSerial,
// DateValue, TimeSerial, TimeValue, Day, Month, Year, Weekday, Hour, Minute, Second,
// MonthName, WeekdayName. Dates are serials (days since 1899-12-30); arithmetic on times goes
// through the continuous count of days, so times before 1900 add up like any others.
#include <chrono>
#include <cmath>
#include <ctime>

#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

namespace dt = datetime;

// A date argument: nothing for Null (the function then returns Null).
std::optional<double> dateArg(const Variant& arg) {
  // An object gives its default value before the Null test, so an object whose value is Null also
  // makes the function return Null.
  Variant v = plain(arg);
  if (v.isNull()) return std::nullopt;
  return toDate(v).serial;
}

Variant dateResult(double serial) {
  // Every computed date passes here: a serial outside the range datetime accepts raises 5 instead
  // of producing a Date.
  if (!dt::inRange(serial)) throw AutoError(err::InvalidProcedureCall);
  return Variant(Date{serial});
}

// The first-day-of-week argument: 0 (the system's, Sunday) to 7.
int firstDayArg(std::span<Variant> a, size_t i) {
  // Default 1 (Sunday); 0 also maps to 1, so the result is always 1 to 7.
  int32_t d = optLong(a, i, 1);
  if (d < 0 || d > 7) throw AutoError(err::InvalidProcedureCall);
  return d == 0 ? 1 : d;
}

// The first-week-of-year argument: 0 (the system's, the week of January 1) to 3.
int firstWeekArg(std::span<Variant> a, size_t i) {
  // Default 1; 0 also maps to 1, so the result is always 1 to 3.
  int32_t w = optLong(a, i, 1);
  if (w < 0 || w > 3) throw AutoError(err::InvalidProcedureCall);
  return w == 0 ? 1 : w;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Each name is compared whole and ignoring case, so "W" means Weekday and "WW" means Week; Null
// raises 94, any other text 5.
Interval intervalArg(const Variant& arg) {
  static const struct {
    const char* name;
    Interval interval;
  } kNames[] = {{"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},
                {"y", Interval::DayOfYear}, {"d", Interval::Day},    {"w", Interval::Weekday},
                {"ww", Interval::Week},     {"h", Interval::Hour},    {"n", Interval::Minute},
                {"s", Interval::Second}};
  Variant v = plain(arg);
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  std::string s = toString(v);
  for (const auto& n : kNames)
    if (text::iequals(s, n.name)) return n.interval;
  throw AutoError(err::InvalidProcedureCall);
}

// Whole seconds of a serial on the continuous scale.
long long linearSeconds(double serial) { return std::llround(dt::toLinear(serial) * 86400.0); }

// Rounds toward negative infinity where C++ division truncates: floorDiv(-1, 86400) is -1, not 0,
// so one second before the base midnight falls on the day before.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Day number of a serial: the midnight that begins its day.
long long dayNumber(double serial) { return floorDiv(linearSeconds(serial), 86400); }

// The inverse of linearSeconds: whole seconds back to a serial.
double fromSeconds(long long secs) { return dt::fromLinear(static_cast<double>(secs) / 86400.0); }

// Adds months, keeping the time of day; the day is clamped to the length of the new month.
double addMonths(double serial, long long months) {
  dt::Parts p = dt::split(serial);
  // Months counted from year 0: January 2024 plus 13 is 2024*12 + 0 + 13 = 24301, so y is 2025 and
  // month is 24301 - 24300 + 1 = 2.
  long long m = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
  long long y = floorDiv(m, 12);
  int month = static_cast<int>(m - y * 12) + 1;
  // A result year outside 100 to 9999 raises 5.
  if (y < 100 || y > 9999) throw AutoError(err::InvalidProcedureCall);
  // January 31 plus one month gives February 28, or 29 in a leap year.
  int day = std::min(p.day, dt::daysInMonth(static_cast<int>(y), month));
  double date = dt::serialFromDate(static_cast<int>(y), month, day);
  return dt::combine(date, dt::serialFromTime(p.hour, p.minute, p.second));
}

Variant fnDateAdd(CallContext&, std::span<Variant> a) {
  Interval iv = intervalArg(a[0]);
  // The count is converted before the date is read, so a Null count raises 94 even when the date
  // is Null.
  long long n = toLong(plain(a[1]));
  std::optional<double> d = dateArg(a[2]);
  if (!d) return Variant::null();
  long long secs = 0;
  switch (iv) {
    case Interval::Year: return dateResult(addMonths(*d, n * 12));
    case Interval::Quarter: return dateResult(addMonths(*d, n * 3));
    case Interval::Month: return dateResult(addMonths(*d, n));
    // y, d and w all add whole days.
    case Interval::DayOfYear: case Interval::Day: case Interval::Weekday: secs = n * 86400; break;
    case Interval::Week: secs = n * 7 * 86400; break;
    case Interval::Hour: secs = n * 3600; break;
    case Interval::Minute: secs = n * 60; break;
    case Interval::Second: secs = n; break;
  }
  // The other intervals add seconds on the continuous scale, then convert back; a result out of
  // range raises 5 in dateResult.
  return dateResult(fromSeconds(linearSeconds(*d) + secs));
}

// Start of the week holding a day, as a day number.
long long weekStart(double serial, int firstDay) {
  // weekdayFrom gives 1 for the first day of the week, so subtracting one less than it lands on
  // that first day.
  return dayNumber(serial) - (dt::weekdayFrom(dt::split(serial).weekday, firstDay) - 1);
}

Variant fnDateDiff(CallContext&, std::span<Variant> a) {
  Interval iv = intervalArg(a[0]);
  int firstDay = firstDayArg(a, 3);
  // The first-week argument is only checked for range; no interval here uses it.
  firstWeekArg(a, 4);
  std::optional<double> d1 = dateArg(a[1]), d2 = dateArg(a[2]);
  // Arguments are validated before the Null test, so a bad interval raises even when a date is
  // Null.
  if (!d1 || !d2) return Variant::null();
  dt::Parts p1 = dt::split(*d1), p2 = dt::split(*d2);
  long long r = 0;
  switch (iv) {
    // Calendar fields are subtracted, not elapsed time: December 31 to January 1 of the next year
    // is 1 year.
    case Interval::Year: r = p2.year - p1.year; break;
    case Interval::Quarter: r = (p2.year * 4LL + (p2.month - 1) / 3) - (p1.year * 4LL + (p1.month - 1) / 3); break;
    case Interval::Month: r = (p2.year * 12LL + p2.month) - (p1.year * 12LL + p1.month); break;
    case Interval::DayOfYear: case Interval::Day: r = dayNumber(*d2) - dayNumber(*d1); break;
    // w counts whole 7-day spans, truncating toward zero: 13 days gives 1, and -13 gives -1.
    case Interval::Weekday: r = (dayNumber(*d2) - dayNumber(*d1)) / 7; break;
    // ww counts week starts crossed: from a Saturday to the Sunday after, with Sunday as the first
    // day, gives 1.
    case Interval::Week: r = (weekStart(*d2, firstDay) - weekStart(*d1, firstDay)) / 7; break;
    // Counts hour boundaries crossed: 10:59:59 to 11:00:00 is 1 hour.
    case Interval::Hour: r = floorDiv(linearSeconds(*d2), 3600) - floorDiv(linearSeconds(*d1), 3600); break;
    case Interval::Minute: r = floorDiv(linearSeconds(*d2), 60) - floorDiv(linearSeconds(*d1), 60); break;
    case Interval::Second: r = linearSeconds(*d2) - linearSeconds(*d1); break;
  }
  // A count that does not fit a Long raises 6; seconds reach that over about 68 years.
  if (r > INT32_MAX || r < INT32_MIN) throw AutoError(err::Overflow);
  return Variant(static_cast<int32_t>(r));
}

Variant fnDatePart(CallContext&, std::span<Variant> a) {
  Interval iv = intervalArg(a[0]);
  int firstDay = firstDayArg(a, 2);
  int firstWeek = firstWeekArg(a, 3);
  std::optional<double> d = dateArg(a[1]);
  if (!d) return Variant::null();
  dt::Parts p = dt::split(*d);
  int r = 0;
  switch (iv) {
    case Interval::Year: r = p.year; break;
    case Interval::Quarter: r = (p.month - 1) / 3 + 1; break;
    case Interval::Month: r = p.month; break;
    case Interval::DayOfYear: r = p.dayOfYear; break;
    case Interval::Day: r = p.day; break;
    case Interval::Weekday: r = dt::weekdayFrom(p.weekday, firstDay); break;
    case Interval::Week: r = dt::weekOfYear(*d, firstDay, firstWeek); break;
    case Interval::Hour: r = p.hour; break;
    case Interval::Minute: r = p.minute; break;
    case Interval::Second: r = p.second; break;
  }
  // DatePart results are Integers.
  return Variant(static_cast<int16_t>(r));
}

Variant fnDateSerial(CallContext&, std::span<Variant> a) {
  int y = toInteger(plain(a[0]));
  int m = toInteger(plain(a[1]));
  int d = toInteger(plain(a[2]));
  // Two-digit years: 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999.
  if (y >= 0 && y < 30) y += 2000;
  else if (y >= 30 && y < 100) y += 1900;
  // Only the year is checked here; month and day go to serialFromDate as given.
  if (y < 0 || y > 9999) throw AutoError(err::InvalidProcedureCall);
  return dateResult(dt::serialFromDate(y, m, d));
}

Variant fnTimeSerial(CallContext&, std::span<Variant> a) {
  // Hours, minutes and seconds make one signed total in 64 bits, so TimeSerial(0, 90, 0) is 1:30
  // and a negative part subtracts.
  long long secs = toInteger(plain(a[0])) * 3600LL + toInteger(plain(a[1])) * 60LL + toInteger(plain(a[2]));
  return dateResult(fromSeconds(secs));
}

Variant fnDateValue(CallContext&, std::span<Variant> a) {
  std::optional<double> d = dateArg(a[0]);
  if (!d) return Variant::null();
  dt::Parts p = dt::split(*d);
  // Drops the time of day by rebuilding the serial from year, month and day alone.
  return dateResult(dt::serialFromDate(p.year, p.month, p.day));
}

Variant fnTimeValue(CallContext&, std::span<Variant> a) {
  std::optional<double> d = dateArg(a[0]);
  if (!d) return Variant::null();
  dt::Parts p = dt::split(*d);
  // Keeps only the time of day; unlike the other results, this one is not passed through
  // dateResult.
  return Variant(Date{dt::serialFromTime(p.hour, p.minute, p.second)});
}

// One function per Parts field (Day, Month, Year, Hour, Minute, Second), chosen by a member
// pointer; each returns an Integer.
template <int dt::Parts::*Field>
Variant part(CallContext&, std::span<Variant> a) {
  std::optional<double> d = dateArg(a[0]);
  if (!d) return Variant::null();
  return Variant(static_cast<int16_t>(dt::split(*d).*Field));
}

Variant fnWeekday(CallContext&, std::span<Variant> a) {
  int firstDay = firstDayArg(a, 1);
  std::optional<double> d = dateArg(a[0]);
  if (!d) return Variant::null();
  return Variant(static_cast<int16_t>(dt::weekdayFrom(dt::split(*d).weekday, firstDay)));
}

Variant fnMonthName(CallContext&, std::span<Variant> a) {
  // A Null among the arguments raises 94 before the month is read (MonthName("a", Null)).
  bool abbrev = given(a, 1) && toBool(a[1]);
  int32_t m = toLong(plain(a[0]));
  if (m < 1 || m > 12) throw AutoError(err::InvalidProcedureCall);
  // Month 1 reads index 0 of the name tables.
  return Variant((abbrev ? dt::kMonthAbbrev : dt::kMonthNames)[m - 1]);
}

Variant fnWeekdayName(CallContext&, std::span<Variant> a) {
  bool abbrev = given(a, 1) && toBool(a[1]);
  int firstDay = firstDayArg(a, 2);
  int32_t w = toLong(plain(a[0]));
  if (w < 1 || w > 7) throw AutoError(err::InvalidProcedureCall);
  // Shifts by the first day: w = 1 gives index 0 with the default Sunday and index 1 with firstDay
  // 2; % 7 wraps, so w = 7 with firstDay 7 gives (6 + 6) % 7 = 5.
  int index = (w - 1 + firstDay - 1) % 7;
  return Variant((abbrev ? dt::kDayAbbrev : dt::kDayNames)[index]);
}

// The local time now, split into the day's serial and the seconds since midnight.
struct LocalNow {
  double day;
  double seconds;  // with the fraction of a second
};

LocalNow localNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  // localtime_r fills the caller's tm rather than a shared buffer, so threads running scripts at
  // once do not clash.
  localtime_r(&t, &tm);
  // The milliseconds within the current second, as a fraction; the whole seconds come from tm.
  double frac = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000) / 1000.0;
  return {dt::serialFromDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
          tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac};
}

Variant fnNow(CallContext&, std::span<Variant>) {
  LocalNow n = localNow();
  // Now drops the fraction of a second, so its time is in whole seconds.
  return Variant(Date{n.day + std::floor(n.seconds) / 86400.0});
}

Variant fnDate(CallContext&, std::span<Variant>) { return Variant(Date{localNow().day}); }

Variant fnTime(CallContext&, std::span<Variant>) {
  // Time is the time of day alone, in whole seconds, with no date part.
  return Variant(Date{std::floor(localNow().seconds) / 86400.0});
}

// Seconds since midnight, to the hundredth.
Variant fnTimer(CallContext&, std::span<Variant>) {
  // Truncated to hundredths, not rounded: 3723.4567 seconds gives 3723.45, returned as a Single.
  return Variant(static_cast<float>(std::floor(localNow().seconds * 100.0) / 100.0));
}

// The two numbers are the least and most arguments; DateDiff and DatePart take the optional
// first-day and first-week arguments.
const BuiltinDef kTable[] = {
    {"Now", fnNow, 0, 0},
    {"Date", fnDate, 0, 0},
    {"Time", fnTime, 0, 0},
    {"Timer", fnTimer, 0, 0},
    {"DateAdd", fnDateAdd, 3, 3},
    {"DateDiff", fnDateDiff, 3, 5},
    {"DatePart", fnDatePart, 2, 4},
    {"DateSerial", fnDateSerial, 3, 3},
    {"DateValue", fnDateValue, 1, 1},
    {"TimeSerial", fnTimeSerial, 3, 3},
    {"TimeValue", fnTimeValue, 1, 1},
    {"Day", part<&dt::Parts::day>, 1, 1},
    {"Month", part<&dt::Parts::month>, 1, 1},
    {"Year", part<&dt::Parts::year>, 1, 1},
    {"Weekday", fnWeekday, 1, 2},
    {"Hour", part<&dt::Parts::hour>, 1, 1},
    {"Minute", part<&dt::Parts::minute>, 1, 1},
    {"Second", part<&dt::Parts::second>, 1, 1},
    {"MonthName", fnMonthName, 1, 2},
    {"WeekdayName", fnWeekdayName, 1, 3},
};

}  // namespace

// The table is static, so the span stays valid for the whole program.
std::span<const BuiltinDef> dateBuiltins() { return kTable; }

}  // namespace vareru::vbs
