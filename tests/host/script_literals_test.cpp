// Text turned into script literals: the compiler's pieces and the system code builder's.
#include <gtest/gtest.h>

#include "host/script_literals.h"

using namespace vareru;

TEST(ScriptLiterals, TextToLiteralQuotesEachLineAndJoinsTheBreaks) {
  const struct {
    const char* text;
    const char* literal;
  } cases[] = {
      {"", ""},
      {"a", "\"a\""},
      {"a\r\nb\"c", "\"a\"&vbCrLf&\"b\"\"c\""},
      {"a\r\n", "\"a\"&vbCrLf&\"\""},
      {"\r\n\r\n", "\"\"&vbCrLf&\"\"&vbCrLf&\"\""},
      // Lone breaks keep their kind: a template saved with LF line ends comes out with LF.
      {"a\nb", "\"a\"&vbLf&\"b\""},
      {"a\rb\n\r\n", "\"a\"&vbCr&\"b\"&vbLf&\"\"&vbCrLf&\"\""},
      {"\"\"", "\"\"\"\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToLiteral(c.text), c.literal) << c.text;
  EXPECT_EQ(TextToLiteral("a\r\nb", " & zvIndentWrk"), "\"a\"&vbCrLf & zvIndentWrk&\"b\"");
  // Only the breaks get the indentation, never text that happens to spell vbCrLf.
  EXPECT_EQ(TextToLiteral("x = vbCrLf", " & zvIndentWrk"), "\"x = vbCrLf\"");
}

TEST(ScriptLiterals, QuoteLiteralStripsOuterQuotesAndQuotesAgain) {
  const struct {
    const char* text;
    int n;
    const char* result;
  } cases[] = {
      {"  Title ", 1, "\"Title\""},
      {"\"Title\"", 1, "\"Title\""},
      {" ' \"Title\" ' ", 1, "\"Title\""},
      {"'a\"", 1, "\"'a\"\"\""},  // different quote characters stay
      {"a\"b", 2, "\"\"a\"\"b\"\""},
      {"\"x\"", 0, "x"},
      {"\"", 1, "\"\"\"\""},  // one character is never a pair
      {"\"\"", -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteLiteral(c.text, c.n), c.result) << c.text;
}

TEST(ScriptLiterals, ScriptStringNeverBreaksTheScript) {
  EXPECT_EQ(ScriptString(""), "\"\"");
  EXPECT_EQ(ScriptString("Say \"hi\""), "\"Say \"\"hi\"\"\"");
  EXPECT_EQ(ScriptString("two\r\nlines"), "\"two\"&vbCrLf&\"lines\"");
}
