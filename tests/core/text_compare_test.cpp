// Case-insensitive ordering of texts, the order of collection keys: the ASCII fast path must
// agree with the code-point comparison of the lower-cased texts, also where ASCII and other
// characters meet.
#include <gtest/gtest.h>

#include "core/text.h"

using namespace vareru;

TEST(TextCompare, IcompareOrdersByLowerCasedCodePoints) {
  const std::pair<const char*, const char*> pairs[] = {
      {"abc", "ABD"}, {"Name", "NAME"}, {"a", "B"},       {"ab", "A"},      {"", "x"},
      {"Z", "ä"},     {"Ärger", "ärger"}, {"aÄ", "AäX"},   {"aé", "AE"},     {"[", "a"},
      {"_x", "X"},    {"Field_10", "field_9"}, {"Щука", "щУКА"}, {"a\xff", "A\xfe"},
  };
  auto sign = [](int r) { return (r > 0) - (r < 0); };
  for (auto [a, b] : pairs) {
    SCOPED_TRACE(std::string(a) + " / " + b);
    const std::u32string x = text::toU32(text::lower(a)), y = text::toU32(text::lower(b));
    const int expected = sign(x.compare(y));
    EXPECT_EQ(sign(text::icompare(a, b)), expected);
    EXPECT_EQ(sign(text::icompare(b, a)), -expected);
    EXPECT_EQ(text::iequals(a, b), expected == 0);
  }
}
