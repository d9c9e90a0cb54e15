// Case-insensitive ordering of texts, the order of collection keys: the ASCII fast path must
// agree with the code-point comparison of the lower-cased texts, also where ASCII and other
// characters meet.
#include <gtest/gtest.h>

#include "core/text.h"

using namespace vareru;

TEST(TextCompare, IcompareOrdersByLowerCasedCodePoints) {
  // Each pair mixes ASCII with other characters, including punctuation that sorts between upper-
  // and lower-case ASCII letters.
  const std::pair<const char*, const char*> pairs[] = {
      {"abc", "ABD"}, {"Name", "NAME"}, {"a", "B"},       {"ab", "A"},      {"", "x"},
      {"Z", "ä"},     {"Ärger", "ärger"}, {"aÄ", "AäX"},   {"aé", "AE"},     {"[", "a"},
      {"_x", "X"},    {"Field_10", "field_9"}, {"Щука", "щУКА"}, {"a\xff", "A\xfe"},
  };
  // Only the sign is compared, because icompare may return any magnitude.
  auto sign = [](int r) { return (r > 0) - (r < 0); };
  for (auto [a, b] : pairs) {
    SCOPED_TRACE(std::string(a) + " / " + b);
    // The expected order is computed the slow way: lower-case both texts, turn them into code
    // points and compare those.
    const std::u32string x = text::toU32(text::lower(a)), y = text::toU32(text::lower(b));
    const int expected = sign(x.compare(y));
    EXPECT_EQ(sign(text::icompare(a, b)), expected);
    // Swapping the arguments must flip the sign, and iequals must agree with a zero result.
    EXPECT_EQ(sign(text::icompare(b, a)), -expected);
    EXPECT_EQ(text::iequals(a, b), expected == 0);
  }
}

TEST(Text, Utf8ValidityAndWindows1252) {
  // Each string is checked for UTF-8 validity, valid being the expected result. The empty string
  // counts as valid.
  struct Case { std::string s; bool valid; } cases[] = {
      {"plain", true}, {"caf\xC3\xA9", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
      {"caf\xE9", false}, {"\xC0\x80", false}, {"\xED\xA0\x80", false}, {"\xE2\x82", false},
      {"\xF4\x90\x80\x80", false}, {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(vareru::text::isValidUtf8(c.s), c.valid) << c.s;
  EXPECT_EQ(vareru::text::windows1252ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  // A character the code page can encode maps to its byte, and one it cannot encode becomes '?'.
  EXPECT_EQ(vareru::text::toWindows1252(U'\u20AC'), 0x80);
  EXPECT_EQ(vareru::text::toWindows1252(U'\u4E2D'), '?');
}
