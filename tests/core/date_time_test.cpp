// Calendar rules the date functions build on: weeks of the year under each first-day and
// first-week rule, the continuous day count for times before 1900, and the long date and short
// time forms of locale 1033.
#include <gtest/gtest.h>

#include "core/date_time.h"

using namespace vareru::datetime;

namespace {

TEST(DateTime, WeekOfYearUnderEachRule) {
  struct Case {
    int y, m, d, firstDay, firstWeek, week;
  } cases[] = {
      {2006, 1, 1, 1, 1, 1},    // Sunday January 1: week 1 begins with it
      {2006, 1, 7, 1, 1, 1},    {2006, 1, 8, 1, 1, 2},  {2006, 3, 7, 1, 1, 10},
      {2005, 1, 1, 2, 2, 53},   // Saturday: the four-day week 1 of 2005 starts on January 3
      {2005, 1, 3, 2, 2, 1},    {2004, 12, 31, 2, 2, 53},
      {2007, 12, 31, 2, 2, 53}, // counted in its own year, not as week 1 of the next
      {2006, 1, 1, 2, 3, 52},   // Sunday, Monday weeks, first full week from January 2
      {2006, 1, 2, 2, 3, 1},    {2006, 12, 31, 1, 3, 53},
      {2000, 2, 29, 7, 1, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(weekOfYear(serialFromDate(c.y, c.m, c.d), c.firstDay, c.firstWeek), c.week)
        << c.y << '-' << c.m << '-' << c.d << " rule " << c.firstDay << '/' << c.firstWeek;
}

TEST(DateTime, WeekdaysCountFromTheFirstDay) {
  EXPECT_EQ(weekdayFrom(1, 1), 1);  // Sunday in a Sunday week
  EXPECT_EQ(weekdayFrom(1, 2), 7);  // Sunday in a Monday week
  EXPECT_EQ(weekdayFrom(3, 2), 2);
}

TEST(DateTime, LinearDaysRunOnThroughDaysBefore1900) {
  EXPECT_DOUBLE_EQ(toLinear(-1.25), -0.75);  // 12/29/1899 06:00 is 18 hours before the epoch
  EXPECT_DOUBLE_EQ(fromLinear(-0.75), -1.25);
  EXPECT_DOUBLE_EQ(fromLinear(toLinear(2.5)), 2.5);
  EXPECT_DOUBLE_EQ(fromLinear(-1.0 / 24), -1 - 23.0 / 24);  // an hour before: 12/29/1899 23:00
}

TEST(DateTime, LongDateAndShortTimeForms) {
  double d = combine(serialFromDate(2006, 3, 7), serialFromTime(21, 5, 7));
  EXPECT_EQ(formatLongDate(d), "Tuesday, March 7, 2006");
  EXPECT_EQ(formatShortTime(d), "21:05");
  EXPECT_EQ(formatShortTime(serialFromTime(9, 5, 0)), "09:05");
}

}  // namespace
