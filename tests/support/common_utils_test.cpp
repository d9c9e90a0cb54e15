// The shared helpers: each behaviour as a table of cases.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/date_time.h"
#include "core/variant_convert.h"
#include "scoped_env.h"
#include "support/common_utils.h"

using namespace vareru;
using vareru::test::ScopedEnv;

namespace {

// Shows a Variant as its type name and text, so two values with the same text but different types
// still differ; an empty Variant shows as "<Empty>" instead of a type.
std::string show(const Variant& v) {
  if (v.isEmpty()) return "<Empty>";
  return typeName(v) + ":" + toString(v);
}

}  // namespace

// Each case compares the returned charset text exactly. A page that matches no row gives an empty
// string: "037" misses "37" because the page is compared as text, and a trailing tab is not
// trimmed away.
TEST(CommonUtils, CodePageToCharset) {
  const struct {
    std::string page, charset;
  } cases[] = {
      {"1252", "iso-8859-1"},
      {std::string("1252\0\0  ", 8), "iso-8859-1"},  // NULs removed, then spaces trimmed
      {" 65001 ", "utf-8"},
      {"37", "iso-8859-1"},
      {"037", ""},  // an exact text comparison
      {"1252\t", ""},  // only spaces are trimmed
      {"57003", ""},
      {"", ""},
      // One page of every row of the table.
      {"870", "iso-8859-2"}, {"28593", "iso-8859-3"}, {"1257", "iso-8859-4"}, {"21025", "iso-8859-5"},
      {"20420", "iso-8859-6"}, {"875", "iso-8859-7"}, {"38598", "iso-8859-8"}, {"10081", "iso-8859-9"},
      {"28605", "iso-8859-15"}, {"50935", "gb2312"}, {"50937", "big5"}, {"50939", "shift_jis"},
      {"10003", "euc-kr"}, {"20838", "windows-874"}, {"1258", "windows-1258"}, {"1201", "utf-16"},
      {"65000", "utf-7"},
  };
  // The page is quoted in the failure message so leading and trailing spaces show.
  for (const auto& c : cases) EXPECT_EQ(CodePageToCharset(c.page), c.charset) << "page '" << c.page << "'";
}

// Both calls are expected to follow LC_ALL as it stands when they are called. "C" counts as the
// engine's UTF-8, and a locale that is not installed still yields a codeset from its name, e.g.
// "ru_RU.KOI8-R" gives page 20866 and charset "iso-8859-5".
TEST(CommonUtils, SystemCharsetFollowsTheLocaleCodeset) {
  const struct {
    const char* locale;
    std::string page, charset;
  } cases[] = {
      {"C.UTF-8", "65001", "utf-8"},
      {"C", "65001", "utf-8"},  // an ASCII locale: the engine's own UTF-8
      // Not installed here: the codeset comes from the locale's name.
      {"de_DE.ISO-8859-1", "28591", "iso-8859-1"},
      {"ru_RU.KOI8-R", "20866", "iso-8859-5"},
      {"pl_PL.ISO-8859-2@euro", "28592", "iso-8859-2"},
  };
  for (const auto& c : cases) {
    // The ScopedEnv lives for one loop pass, so each case sets LC_ALL afresh and the previous
    // value comes back when the test ends.
    ScopedEnv all("LC_ALL", std::string(c.locale));
    EXPECT_EQ(systemCodePage(), c.page) << c.locale;
    EXPECT_EQ(GetSystemCharset(), c.charset) << c.locale;
  }
}

// A space goes between a lower-case letter and a following capital ("CustomerName", "ÄrgerÜber"),
// and between a letter and a following digit, but not between a digit and a letter ("Field
// 1Name"). A run of capitals stays joined ("ABCDef"). Runs of underscores, hyphens and spaces
// become one space, a leading run is dropped, and a trailing run stays as one space.
TEST(CommonUtils, NameToCaption) {
  const struct {
    const char* name;
    const char* caption;
  } cases[] = {
      {"CustomerName", "Customer Name"}, {"order_id", "order id"}, {"OrderID", "Order ID"},
      {"ABCDef", "ABCDef"},              {"Field1Name", "Field 1Name"}, {"a__b", "a b"},
      {"_a", "a"},                        {"Name_", "Name "},             {"a- b", "a b"},
      {"", ""},                           {"ÄrgerÜber", "Ärger Über"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameToCaption(c.name), c.caption) << c.name;
  // Every '/' and every space is removed, wherever it stands.
  EXPECT_EQ(RemoveSlashAndSpace(" a/b c/ "), "abc");
}

// A total of 0 gives 100, or 0 when current is also 0. A result above the total is capped at 100
// (7/5), but a negative one is not. Halves go to the even number: 1/8 is 12.5 and gives 12, 3/8 is
// 37.5 and gives 38.
TEST(CommonUtils, Percent) {
  const struct {
    int32_t current, total;
    int16_t percent;
  } cases[] = {
      {5, 0, 100}, {1, 3, 33}, {1, 8, 12}, {3, 8, 38}, {7, 5, 100}, {-1, 3, -33}, {0, 0, 0}, {2, 3, 67},
  };
  for (const auto& c : cases) EXPECT_EQ(Percent(c.current, c.total), c.percent) << c.current << "/" << c.total;
}

TEST(CommonUtils, FormatTimestampAndPadding) {
  // The serial holds 2006-03-07 09:05:00; the date and the time part are built apart and then
  // combined.
  double serial = datetime::combine(datetime::serialFromDate(2006, 3, 7), datetime::serialFromTime(9, 5, 0));
  const struct {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant(Date{serial}), "2006/03/07 09:05:00"},
      {Variant("3/7/2006 9:05:00 AM"), "2006/03/07 09:05:00"},
      {Variant("not a date"), "not a date"},
      {Variant(int32_t(5)), "5"},
      {Variant::null(), ""},
      {Variant(), ""},
      {Variant(SafeArray::fromValues({Variant(int32_t(1))})), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimestamp(c.value), c.text) << show(c.value);

  // The width is a minimum: "123" stays as it is at width 2. The width counts characters, so the
  // two bytes of "é" count as one and two zeros are added.
  EXPECT_EQ(PadWithZeros(Variant(int32_t(5)), 2), "05");
  EXPECT_EQ(PadWithZeros(Variant("123"), 2), "123");
  EXPECT_EQ(PadWithZeros(Variant("é"), 3), "00é");  // counts characters, not bytes
}

// Items are compared byte by byte, so "B" sorts before "a". A list that is already in order comes
// back exactly as written ("a, b", "B,a"). Otherwise the items are trimmed and joined with a bare
// comma ("b, a" gives "a,b"), and an empty item sorts first. Blank text and null give "".
TEST(CommonUtils, SortCommaList) {
  const struct {
    Variant list;
    std::string sorted;
  } cases[] = {
      {Variant("   "), ""},         {Variant("B,a"), "B,a"},      {Variant("c,b,a"), "a,b,c"},
      {Variant("a, b"), "a, b"},    {Variant("b, a"), "a,b"},     {Variant(" x "), " x "},
      {Variant("b,,a"), ",a,b"},    {Variant::null(), ""},        {Variant("id, name ,code"), "code,id,name"},
  };
  for (const auto& c : cases) EXPECT_EQ(SortCommaList(c.list), c.sorted) << show(c.list);
}

// Spaces around the text are trimmed, but tabs are not. Then matching outer quotes of either kind
// are removed, layer by layer, with spaces trimmed between the layers. A lone quote or a pair that
// does not match is left as it is.
TEST(CommonUtils, StripQuotes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"'\"abc\"'", "abc"}, {"  'x'  ", "x"}, {"' \"x\" '", "x"}, {"\"", "\""}, {"''", ""},
      {"\"abc'", "\"abc'"}, {"\t'x'\t", "\t'x'\t"}, {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripQuotes(c.in), c.out) << c.in;
}

// Parts are compared as numbers ("1.10" is newer than "1.9"), and a value above 65535 is still
// compared correctly. A missing part loses ("1.0" is not newer than "1.0.5"). "1.x" counts as
// older than "1.0". An empty version on either side is never newer, and only the first three parts
// count.
TEST(CommonUtils, IsVersionNewer) {
  const struct {
    const char *a, *b;
    bool newer;
  } cases[] = {
      {"1.0", "0.9", true},        {"1.0", "1.0.5", false},     {"1.0", "1.x", true},
      {"1.0", "", false},          {"", "1.0", false},          {"2.0.1", "2.0.0", true},
      {"1.2.3.9", "1.2.3.1", false},  // the fourth part is never compared
      {"1.0", "1.1", false},       {"1.10", "1.9", true},       {"40000", "1", true},  // beyond 16 bits
      {"1.0", "1.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsVersionNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

// Type names are matched in any letter case. A value that does not convert gives Empty: "abc" to
// Integer, and 70000, which does not fit Integer's 16 bits. Long rounds halves to even (2.5 gives
// 2, 3.5 gives 4). Boolean takes "true" in any case and any non-zero number. True becomes -1 as an
// Integer. String strips quotes. Null gives Empty for Long and String, and Variant passes the
// value through.
TEST(CommonUtils, ConvertToTypeAndDataType) {
  const struct {
    Variant value;
    const char* type;
    Variant expected;
  } byType[] = {
      {Variant("abc"), "Integer", Variant()},
      {Variant("'x'"), "STRING", Variant("x")},
      {Variant("5"), "integer", Variant(int16_t(5))},
      {Variant("2.5"), "Long", Variant(int32_t(2))},
      {Variant("3.5"), "long", Variant(int32_t(4))},
      {Variant("70000"), "Integer", Variant()},
      {Variant("tRUe"), "Boolean", Variant(true)},
      {Variant("-3"), "boolean", Variant(true)},
      {Variant("0"), "Boolean", Variant(false)},
      {Variant(true), "Integer", Variant(int16_t(-1))},
      {Variant::null(), "Long", Variant()},
      {Variant::null(), "String", Variant()},
      {Variant("x"), "Variant", Variant("x")},
  };
  // Comparing through show() checks the type as well, so an int32 5 would not pass for an int16 5.
  for (const auto& c : byType)
    EXPECT_EQ(show(ConvertToType(c.value, c.type)), show(c.expected)) << show(c.value) << " to " << c.type;

  // ConvertToDataType matches names only in their exact spelling and returns an unknown name's
  // value unchanged. Its Boolean rejects "yes", and its String keeps the quotes.
  const struct {
    Variant value;
    const char* type;
    Variant expected;
  } byDataType[] = {
      {Variant("5"), "integer", Variant("5")},  // names are compared exactly
      {Variant("5"), "Integer", Variant(int16_t(5))},
      {Variant("yes"), "Boolean", Variant()},
      {Variant("'x'"), "String", Variant("'x'")},
      {Variant("12"), "Long", Variant(int32_t(12))},
  };
  for (const auto& c : byDataType)
    EXPECT_EQ(show(ConvertToDataType(c.value, c.type)), show(c.expected)) << show(c.value) << " to " << c.type;
}

TEST(CommonUtils, DocumentsFolder) {
  // HOME is fixed for the whole test, so the fallback under it is predictable.
  ScopedEnv home("HOME", std::string("/home/someone"));
  {
    // VARERU_DOCUMENTS wins over the others, and its trailing slash is dropped.
    ScopedEnv docs("VARERU_DOCUMENTS", std::string("/tmp/x/docs/"));
    EXPECT_EQ(GetSpecialFolderPath(0, kFolderDocuments), "/tmp/x/docs");
  }
  {
    // std::nullopt unsets the variable for this block, so XDG_DOCUMENTS_DIR is next in line.
    ScopedEnv docs("VARERU_DOCUMENTS", std::nullopt);
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", std::string("/data/papers"));
    EXPECT_EQ(GetSpecialFolderPath(0, kFolderDocuments), "/data/papers");
  }
  {
    ScopedEnv docs("VARERU_DOCUMENTS", std::nullopt);
    ScopedEnv xdg("XDG_DOCUMENTS_DIR", std::nullopt);
    // With neither variable set, the documents folder is "Documents" under HOME, and the profile
    // folder is HOME itself.
    EXPECT_EQ(GetSpecialFolderPath(0, kFolderDocuments), "/home/someone/Documents");
    EXPECT_EQ(GetSpecialFolderPath(0, kFolderProfile), "/home/someone");
  }
  {
    ScopedEnv docs("VARERU_DOCUMENTS", std::string("rel/docs"));
    // A relative setting is made absolute against the current directory.
    EXPECT_EQ(GetSpecialFolderPath(0, kFolderDocuments), (std::filesystem::current_path() / "rel/docs").string());
  }
  // A folder id that is not known gives an empty path.
  EXPECT_EQ(GetSpecialFolderPath(0, 0x7F), "");
}
