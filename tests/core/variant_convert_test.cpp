// Conversions between Variant types, checked against the script runtime's results in locale
// 1033. Each table row is one conversion: the source value, the target and the expected text of
// the result (or the error number).
#include <gtest/gtest.h>

#include <cmath>

#include "core/date_time.h"
#include "core/variant_convert.h"

using namespace vareru;

namespace {

// One table row: the source value, the target type, and the expected CStr of the result or "ERR "
// followed by the error number.
struct Case {
  Variant from;
  VT to;
  const char* expect;  // CStr of the result, or "ERR <n>"
};

// Failures and wrong result types become text, so a single string comparison covers both results
// and errors.
std::string run(const Case& c) {
  try {
    Variant r = changeType(c.from, c.to);
    // A target of VT::Variant may keep any type, so only other targets are type-checked.
    if (r.type() != c.to && c.to != VT::Variant) return "wrong type " + typeName(r);
    return toString(r);
  } catch (const AutoError& e) {
    return "ERR " + std::to_string(e.number());
  }
}

Variant date(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
  // The date is built by combining the day serial and the time-of-day serial.
  return Variant(Date{datetime::combine(datetime::serialFromDate(y, m, d), datetime::serialFromTime(hh, mi, ss))});
}

}  // namespace

TEST(Conversions, ToIntegersRoundHalfToEvenAndOverflow) {
  // Doubles round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 32767.5 rounds to 32768,
  // which does not fit an Integer, while -32768.5 rounds to the even -32768, which fits. "&HFFFF"
  // fills 16 bits and reads as -1 for Integer. Currency{25000} is 2.5, since four decimal places
  // are implied (12346 prints as 1.2346), so it becomes 2. Parentheses and a trailing minus both
  // mean negative.
  const Case cases[] = {
      {Variant(2.5), VT::Integer, "2"},
      {Variant(3.5), VT::Integer, "4"},
      {Variant(-2.5), VT::Integer, "-2"},
      {Variant(32767.5), VT::Integer, "ERR 6"},
      {Variant(-32768.5), VT::Integer, "-32768"},
      {Variant("  12  "), VT::Integer, "12"},
      {Variant("&HFFFF"), VT::Integer, "-1"},
      {Variant("&H8000"), VT::Integer, "-32768"},
      {Variant("abc"), VT::Integer, "ERR 13"},
      {Variant(true), VT::Long, "-1"},
      {Variant(), VT::Long, "0"},
      {Variant::null(), VT::Long, "ERR 94"},
      {Variant("1e3"), VT::Long, "1000"},
      {Variant("&H7FFFFFFF"), VT::Long, "2147483647"},
      {Variant("&HFFFFFFFF"), VT::Long, "-1"},
      {Variant(2147483647.5), VT::Long, "ERR 6"},
      {Variant(Currency{25000}), VT::Long, "2"},
      {Variant(Currency{35000}), VT::Long, "4"},
      {Variant(-0.5), VT::Byte, "0"},
      {Variant(255.5), VT::Byte, "ERR 6"},
      {Variant(int32_t(-1)), VT::Byte, "ERR 6"},
      {Variant("(5)"), VT::Long, "-5"},
      {Variant("5-"), VT::Long, "-5"},
      {Variant("1,2,3"), VT::Long, "123"},
  };
  // Null has no text form, so the failure message prints an Empty in its place.
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expect) << typeName(c.from) << " " << toString(Variant(c.from.isNull() ? Variant() : c.from));
}

TEST(Conversions, ToDoubleAndSingleFromText) {
  // Parsing accepts a leading or trailing dot, an exponent, a sign, a currency sign, thousands
  // separators, hex and octal prefixes and leading white space. A bare exponent, an inner space, a
  // percent sign, a "d" exponent, words and dates are refused. As a Single, 123456789 keeps seven
  // significant digits.
  const Case cases[] = {
      {Variant(".5"), VT::Double, "0.5"},
      {Variant("5."), VT::Double, "5"},
      {Variant("1.5e+3"), VT::Double, "1500"},
      {Variant("+5"), VT::Double, "5"},
      {Variant("-$5"), VT::Double, "-5"},
      {Variant("$5"), VT::Double, "5"},
      {Variant("1,000"), VT::Double, "1000"},
      {Variant("&HFFFF"), VT::Double, "65535"},
      {Variant("&O17"), VT::Double, "15"},
      {Variant("\t5"), VT::Double, "5"},
      {Variant("1e"), VT::Double, "ERR 13"},
      {Variant("1 000"), VT::Double, "ERR 13"},
      {Variant("-"), VT::Double, "ERR 13"},
      {Variant("  "), VT::Double, "ERR 13"},
      {Variant("5%"), VT::Double, "ERR 13"},
      {Variant("1d2"), VT::Double, "ERR 13"},
      {Variant("True"), VT::Double, "ERR 13"},
      {Variant("3/7/2006"), VT::Double, "ERR 13"},
      {Variant(1e39), VT::Single, "ERR 6"},
      {Variant(123456789.0), VT::Single, "1.234568E+08"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expect) << toString(c.from);
}

TEST(Conversions, ToBoolean) {
  // Text converts from "True" or "False" in any case or from a number, where nonzero is True.
  // Empty becomes False, while an empty text, "yes" and Null are refused.
  const Case cases[] = {
      {Variant("tRUE"), VT::Boolean, "True"},
      {Variant("false"), VT::Boolean, "False"},
      {Variant("0"), VT::Boolean, "False"},
      {Variant(" 2.5 "), VT::Boolean, "True"},
      {Variant(""), VT::Boolean, "ERR 13"},
      {Variant("yes"), VT::Boolean, "ERR 13"},
      {Variant(0.0), VT::Boolean, "False"},
      {Variant(int16_t(-3)), VT::Boolean, "True"},
      {Variant::null(), VT::Boolean, "ERR 94"},
      {Variant(), VT::Boolean, "False"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expect) << toString(c.from);
}

TEST(Conversions, ToStringFormsNumbersLikeTheRuntime) {
  // Doubles print with at most 15 significant digits and Singles with 7. Exponent form starts
  // below 0.0001 and at 1e15, and negative zero prints as 0.
  const Case cases[] = {
      {Variant(0.0001), VT::String, "0.0001"},
      {Variant(0.00001), VT::String, "1E-05"},
      {Variant(1e-7), VT::String, "1E-07"},
      {Variant(1e15), VT::String, "1E+15"},
      {Variant(123456789012345.0), VT::String, "123456789012345"},
      {Variant(1.0 / 3), VT::String, "0.333333333333333"},
      {Variant(2.0 / 3), VT::String, "0.666666666666667"},
      {Variant(static_cast<float>(1.0 / 3)), VT::String, "0.3333333"},
      {Variant(1e300), VT::String, "1E+300"},
      {Variant(-1.5e-10), VT::String, "-1.5E-10"},
      {Variant(-0.0), VT::String, "0"},
      {Variant(Currency{12346}), VT::String, "1.2346"},
      {Variant(Currency{-5000}), VT::String, "-0.5"},
      {Variant(Currency{1000000}), VT::String, "100"},
      {Variant(true), VT::String, "True"},
      {Variant(), VT::String, ""},
      {Variant::null(), VT::String, "ERR 94"},
      {Variant(uint8_t(200)), VT::String, "200"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expect);
}

TEST(Conversions, CurrencyRange) {
  EXPECT_EQ(run({Variant("922337203685477.5807"), VT::Currency, ""}), "ERR 6");
  EXPECT_EQ(run({Variant(1e15), VT::Currency, ""}), "ERR 6");
  // Currency keeps four decimal places, so 1.23456 becomes 1.2346. Both large values in this test
  // are refused.
  EXPECT_EQ(run({Variant("1.23456"), VT::Currency, ""}), "1.2346");
  EXPECT_EQ(run({Variant(0.00005), VT::Currency, ""}), "0");  // half to even at the 4th place
}

TEST(Conversions, DatesToTextAndBack) {
  // Serial 0 is 12/30/1899. A value with no date part prints only the time, and one with no time
  // part prints only the date. For Date{-1.25}, the whole part -1 is 12/29/1899 and the fraction
  // .25 counts forward to 6:00 AM. 5.0 is five days past 12/30/1899, which is 1/4/1900. True is
  // -1, so it gives 12/29/1899. "13/7/2006" reads as day 13 because 13 cannot be a month.
  const Case cases[] = {
      {date(2006, 3, 7, 9, 5), VT::String, "3/7/2006 9:05:00 AM"},
      {date(2006, 3, 7), VT::String, "3/7/2006"},
      {Variant(Date{0.0}), VT::String, "12:00:00 AM"},
      {Variant(Date{0.5}), VT::String, "12:00:00 PM"},
      {Variant(Date{-1.25}), VT::String, "12/29/1899 6:00:00 AM"},
      {Variant(5.0), VT::Date, "1/4/1900"},
      {Variant(true), VT::Date, "12/29/1899"},
      {Variant(), VT::Date, "12:00:00 AM"},
      {Variant(1e10), VT::Date, "ERR 6"},
      {Variant("2006-03-07 13:05"), VT::Date, "3/7/2006 1:05:00 PM"},
      {Variant("March 7, 2006"), VT::Date, "3/7/2006"},
      {Variant("Tuesday, March 07, 2006"), VT::Date, "3/7/2006"},
      {Variant("7-Mar-2006"), VT::Date, "3/7/2006"},
      {Variant("Mar 2006"), VT::Date, "3/1/2006"},
      {Variant("13/7/2006"), VT::Date, "7/13/2006"},
      {Variant("2/30/2006"), VT::Date, "ERR 13"},
      {Variant("9 PM"), VT::Date, "9:00:00 PM"},
      {Variant("12:00 AM"), VT::Date, "12:00:00 AM"},
      {Variant("25:00"), VT::Date, "ERR 13"},
      {Variant("2006-3-7"), VT::Date, "3/7/2006"},
      {Variant("2006/03/07 9:05:30 PM"), VT::Date, "3/7/2006 9:05:30 PM"},
      {Variant("3/7/06"), VT::Date, "3/7/2006"},
      {Variant("3/7/29"), VT::Date, "3/7/2029"},
      {Variant("3/7/30"), VT::Date, "3/7/1930"},  // two-digit years up to 29 are 20xx
      {Variant("1/1/100"), VT::Date, "1/1/100"},
      {Variant("7.3.2006"), VT::Date, "ERR 13"},
      {Variant("5"), VT::Date, "1/4/1900"},
      {Variant("hello"), VT::Date, "ERR 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expect) << toString(c.from);
  // A date without a year takes the current one.
  Variant noYear = changeType(Variant("3/7"), VT::Date);
  // The current year depends on the clock, so this case is checked apart from the table.
  EXPECT_EQ(datetime::split(noYear.dateValue().serial).year, datetime::currentYear());
}

TEST(Conversions, DateSerialArithmeticRollsOver) {
  // Out-of-range parts roll into their neighbours: month 13 is January of the next year, day 0 is
  // the last day of the previous month, and month 0 is December of the previous year.
  EXPECT_EQ(datetime::serialFromDate(1899, 12, 30), 0);
  EXPECT_EQ(datetime::serialFromDate(2006, 13, 1), datetime::serialFromDate(2007, 1, 1));
  EXPECT_EQ(datetime::serialFromDate(2006, 3, 0), datetime::serialFromDate(2006, 2, 28));
  EXPECT_EQ(datetime::serialFromDate(2006, 0, 1), datetime::serialFromDate(2005, 12, 1));
  auto p = datetime::split(datetime::serialFromDate(2006, 3, 7));
  EXPECT_EQ(p.weekday, 3);  // Tuesday
  // For March 7, 2006 the day of year is 31 + 28 + 7 = 66.
  EXPECT_EQ(p.dayOfYear, 66);
  // Rounding to the second can carry into the next day.
  auto q = datetime::split(0.99999999);
  // 0.99999999 of a day is less than a second short of midnight. Rounding to the second therefore
  // reaches day 1, 12/31/1899, at hour 0.
  EXPECT_EQ(q.day, 31);
  EXPECT_EQ(q.hour, 0);
}

TEST(Conversions, TypeNamesAndVarTypes) {
  // typeName gives an array of Variants as "Variant()". varType returns the numeric type code.
  EXPECT_EQ(typeName(Variant(int16_t(1))), "Integer");
  EXPECT_EQ(typeName(Variant::nothing()), "Nothing");
  EXPECT_EQ(typeName(Variant(SafeArray::fromValues({Variant(1.0)}))), "Variant()");
  EXPECT_EQ(varType(Variant(SafeArray::fromValues({}))), 8204);
  EXPECT_EQ(varType(Variant("x")), 8);
}

TEST(Conversions, ArraysAreValuesCopiedOnWrite) {
  // Copies share their data until one side writes. Changing b's array or t's string leaves a and s
  // as they were.
  Variant a(SafeArray::fromValues({Variant(int32_t(1)), Variant(int32_t(2))}));
  Variant b = a;
  b.mutableArray().at(1) = Variant("changed");
  EXPECT_EQ(toString(a.arrayValue()->at(1)), "2");
  EXPECT_EQ(toString(b.arrayValue()->at(1)), "changed");

  Variant s("abc");
  Variant t = s;
  t.mutableString() += "def";
  EXPECT_EQ(s.stringValue(), "abc");
  EXPECT_EQ(t.stringValue(), "abcdef");
}

TEST(Conversions, MultiDimensionalArraysAndRedim) {
  auto arr = makeRef<SafeArray>(std::vector<SafeArray::Bound>{{0, 2}, {1, 3}});
  // idx addresses the last element in storage, and bad lies outside the bounds, so at throws.
  int32_t idx[2] = {1, 3};
  arr->at(idx, 2) = Variant("x");
  EXPECT_EQ(arr->data().back().stringValue(), "x");
  int32_t bad[2] = {2, 1};
  EXPECT_THROW(arr->at(bad, 2), AutoError);
  // A redim that keeps its contents may change only the last dimension's bounds, so the value at
  // idx survives. Changing the first dimension throws.
  arr->redim({{0, 2}, {1, 4}}, true);
  EXPECT_EQ(toString(arr->at(idx, 2)), "x");
  EXPECT_THROW(arr->redim({{0, 3}, {1, 4}}, true), AutoError);
}
