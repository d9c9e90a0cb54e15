#pragma once
// Dates as the automation layer keeps them: a double counting days since 1899-12-30, the time
// of day as the fraction. Before that day the integer part counts back while the fraction
// still counts forward (-1.25 is 1899-12-29 06:00), which is why splitting is not just floor().
#include <optional>
#include <string>
#include <string_view>

namespace vareru::datetime {

struct Parts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  int weekday = 7;  // 1 = Sunday .. 7 = Saturday
  int dayOfYear = 1;
};

constexpr double kMinSerial = -657434.0;  // 100-01-01
constexpr double kMaxSerial = 2958465.99998843;  // 9999-12-31 23:59:59

bool isLeapYear(int y);
int daysInMonth(int y, int m);

// Serial of a calendar day. Months and days out of range roll over (month 13 is January of
// the next year, day 0 the last day of the previous month), as DateSerial does.
double serialFromDate(int year, int month, int day);
// Time of day as a fraction; values out of range roll over into days.
double serialFromTime(int hour, int minute, int second);
// Combines a day serial and a time fraction with the sign rule above.
double combine(double daySerial, double timeFraction);
// Splits a serial into its parts, rounded to the nearest second.
Parts split(double serial);
bool inRange(double serial);

// A serial as a continuous count of days (before 1899-12-30 the time counts back too, so
// -1.25 is -0.75), for adding and subtracting times; and back to a serial.
double toLinear(double serial);
double fromLinear(double linear);

// Weekday 1..7 counted from firstDay (1 = Sunday .. 7 = Saturday).
int weekdayFrom(int weekday, int firstDay);
// Week of the year, counted in weeks starting on firstDay (1 = Sunday .. 7 = Saturday). The
// first week is chosen by firstWeek: 1 the week of January 1, 2 the first week with at least
// four days in the year, 3 the first full week. Days before the first week belong to the last
// week of the year before; days after the last full week stay in this year (week 53 or 54).
int weekOfYear(double serial, int firstDay, int firstWeek);

// Text of a date in the locale 1033 general form: "3/7/2006 9:05:00 AM"; the date alone when
// the time is midnight, the time alone when the day is 1899-12-30.
std::string formatGeneral(double serial);
std::string formatShortDate(double serial);   // "3/7/2006"
std::string formatLongTime(double serial);    // "9:05:00 AM"
std::string formatLongDate(double serial);    // "Tuesday, March 7, 2006"
std::string formatShortTime(double serial);   // "21:05"

// Reads a date and/or time written as a 1033 user would: "3/7/2006", "2006-03-07",
// "March 7, 2006", "7-Mar-2006", "9:05 PM", "3/7/2006 9:05:00 AM" and the like. Nothing when
// the text is not a date. currentYear supplies the year for texts without one.
std::optional<double> parse(std::string_view text, int currentYear);
int currentYear();

extern const char* const kMonthNames[12];
extern const char* const kMonthAbbrev[12];
extern const char* const kDayNames[7];
extern const char* const kDayAbbrev[7];

}  // namespace vareru::datetime
