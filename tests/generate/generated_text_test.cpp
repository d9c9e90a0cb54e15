// The last touches to a page: line ends, blank and comment lines, the generator tag.
#include <gtest/gtest.h>

#include "generate/generated_text.h"

using namespace vareru;

TEST(GeneratedText, TidyDropsBlankLinesAndSetsCommentsOff) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\n\n   \nb", "a\r\nb\r\n"},
      {"a\r\n' c1\r\n' c2\r\nb\r\n", "a\r\n\r\n' c1\r\n' c2\r\n\r\nb\r\n"},
      {"a\n' c1\nb\n", "a\r\n\r\n' c1\r\nb\r\n"},
      {"  x\t\n", "  x\t\r\n"},
      {"x 'not a comment\n", "x 'not a comment\r\n"},
      {"' last", "' last\r\n"},  // a pending last line gets no blank line before it
      {"", ""},
  };
  // The name "P" and version "1.0" never show here, because none of these inputs has a head end
  // for the generator tag to precede.
  for (const Case& c : cases) EXPECT_EQ(TidyGeneratedText(c.in, "P", "1.0"), c.out) << c.in;
}

TEST(GeneratedText, TheGeneratorTagGoesBeforeEveryHeadEnd) {
  EXPECT_EQ(TidyGeneratedText("<HEAD><title>t</title></HEAD>\n<p></head>", "Vevuriv Avazu", "1.0.0.1"),
            "<HEAD><title>t</title><meta name=\"generator\" content=\"Vevuriv Avazu v1.0.0.1\" />\r\n</head>\r\n"
            "<p><meta name=\"generator\" content=\"Vevuriv Avazu v1.0.0.1\" />\r\n</head>\r\n");
}

TEST(GeneratedText, TrimLeadingBlankLinesKeepsTheFirstIndentation) {
  EXPECT_EQ(TrimLeadingBlankLines("\r\n\r\n  x\r\n"), "  x\r\n");
  EXPECT_EQ(TrimLeadingBlankLines("  x"), "  x");
  // A line holding only spaces and tabs counts as blank, while the blank lines after the first
  // kept line remain.
  EXPECT_EQ(TrimLeadingBlankLines(" \t\n\t y\n\nz"), "\t y\n\nz");
  // Input made only of blank lines becomes empty.
  EXPECT_EQ(TrimLeadingBlankLines("\n\n"), "");
}
