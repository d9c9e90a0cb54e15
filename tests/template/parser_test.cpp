// The template parser: block kinds, names, values and indentation, function names of script
// blocks, and the two syntax errors with their positions.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "template/ag_parser.h"
#include "template/script_function_name.h"

using namespace vareru;

namespace {

// A copy of one parser block that can be compared: type, name, value text and indent.
struct Block {
  int32_t type;
  std::string name;
  std::string value;
  std::string indent;
};

// valueOf gives the block's text, copied into a string so it outlives the parser.
std::vector<Block> blocksOf(const AGParser& p) {
  std::vector<Block> out;
  for (const ParserBlock& b : p.blocks()) out.push_back({b.Type, b.Name, std::string(p.valueOf(b)), b.Indent});
  return out;
}

// The size check is an ASSERT, so on a mismatch this helper returns before indexing past the
// shorter list.
void expectBlocks(const std::vector<Block>& got, const std::vector<Block>& want, const std::string& input) {
  ASSERT_EQ(got.size(), want.size()) << input;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << input << " block " << i + 1;
    EXPECT_EQ(got[i].name, want[i].name) << input << " block " << i + 1;
    EXPECT_EQ(got[i].value, want[i].value) << input << " block " << i + 1;
    EXPECT_EQ(got[i].indent, want[i].indent) << input << " block " << i + 1;
  }
}

// One-letter names for the block kinds keep the case tables short.
constexpr int32_t S = agc_Block_Script, F = agc_Block_Function, I = agc_Block_FunctionIndent,
                  L = agc_Block_Language, D = agc_Block_LanguageDynamic, C = agc_Block_Content;

}  // namespace

// From the cases: "=" makes a function block named by its value trimmed of spaces; "@" and "$"
// give the two language kinds; no marker gives an unnamed script block; "~" gives an indent block
// whose indent is the run of spaces and tabs ending the content block just before it, and that
// content block keeps the run too.
TEST(AGParser, SplitsTextIntoBlocks) {
  struct Case {
    std::string input;
    std::vector<Block> blocks;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"no markers\r\nat all", {{C, "", "no markers\r\nat all", ""}}},
      {"a<!--##=x##-->b", {{C, "", "a", ""}, {F, "x", "x", ""}, {C, "", "b", ""}}},
      {"<!--##  Dim x  ##-->", {{S, "", "  Dim x  ", ""}}},
      {"<!--##=  a + b  ##-->", {{F, "a + b", "  a + b  ", ""}}},
      {"<!--##@ Title ##--><!--##$ sId ##-->", {{L, "Title", " Title ", ""}, {D, "sId", " sId ", ""}}},
      {"<!--##=\tx\t##-->", {{F, "\tx\t", "\tx\t", ""}}},  // trimming removes spaces only
      {"<!--##=##--><!--####-->", {{F, "", "", ""}, {S, "", "", ""}}},
      // "~" takes the spaces and tabs that end the content block just before it.
      {"<tr>\r\n    <!--##~Rows##-->", {{C, "", "<tr>\r\n    ", ""}, {I, "Rows", "Rows", "    "}}},
      {"\t \t<!--##~ R ##-->", {{C, "", "\t \t", ""}, {I, "R", " R ", "\t \t"}}},
      {"x<!--##~F##-->", {{C, "", "x", ""}, {I, "F", "F", ""}}},
      {"  <!--##=a##--><!--##~F##-->", {{C, "", "  ", ""}, {F, "a", "a", ""}, {I, "F", "F", ""}}},
      {"<!--##~F##-->", {{I, "F", "F", ""}}},
      // Directives of sessions and includes are script blocks to the parser.
      {"<!--##session s##-->", {{S, "", "session s", ""}}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a message from one case cannot show up in the next.
    engine().ProjErr.clear();
    auto p = makeRef<AGParser>();
    p->Parse(c.input);
    EXPECT_EQ(engine().ProjErr, "") << c.input;
    expectBlocks(blocksOf(*p), c.blocks, c.input);
  }
}

TEST(AGParser, PositionsCountCharactersNotBytes) {
  auto p = makeRef<AGParser>();
  // Positions are 1-based characters. "ä" is character 1 and the marker "<!--##=" fills 2 to 8, so
  // the value "ö " starts at 9 with length 2; "##-->" then fills 11 to 15, leaving the last block
  // at 16.
  p->Parse("\xC3\xA4<!--##=\xC3\xB6 ##-->\xE2\x82\xAC!");
  ASSERT_EQ(p->Count(), 3);
  const auto& b = p->blocks();
  EXPECT_EQ(b[0].Start, 1);
  EXPECT_EQ(b[0].Length, 1);
  EXPECT_EQ(b[1].Start, 9);
  EXPECT_EQ(b[1].Length, 2);
  EXPECT_EQ(b[1].Name, "\xC3\xB6");
  EXPECT_EQ(b[2].Start, 16);
  EXPECT_EQ(b[2].Length, 2);
}

TEST(AGParser, ScriptBlocksAreNamedAfterTheFunctionTheyDeclare) {
  // A declaration counts only at the start of the code or after a CRLF, with nothing but spaces
  // before it. The keyword may be in any letter case, and a "(" must follow the name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\r\nFunction MyFunc(a)\r\nEnd Function\r\n", "MyFunc"},
      {"Function X()\r\nEnd Function", "X"},
      {"   function  lower (x)", "lower"},
      {"Public Function F()", ""},
      {"Function Real(a)\r\n' Function Fake(b)\r\n", "Real"},
      {"Function Real(a)\r\n  'Function Fake(b)", "Real"},
      {"Function A()\r\n\tFunction T()", "A"},  // a tab is not a space: the tabbed one is passed over
      {"\tFunction T()", ""},
      {"Function A()\r\nx = zvFunction (1)", "A"},  // glued to a word before it
      {"Function A()\r\nx = 1 ' Function B()", ""},
      {"Function NoParen", ""},
      {"Function A(x)\r\nFunction B", ""},  // the last declaration has no "(" before the text ends
      {"Dim Functions", ""},
      {"Function A()\nFunction B()", "A"},  // a lone LF does not start a line: B is glued
      {"", ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(ScriptFunctionName(code), name) << code;

  // The script block is named after the function its value declares, and the content before it is
  // block 1.
  auto p = makeRef<AGParser>();
  p->Parse("x<!--##Function Build(t)\r\n Build = t\r\nEnd Function##-->");
  ASSERT_EQ(p->Count(), 2);
  EXPECT_EQ(p->blocks()[1].Name, "Build");
}

TEST(AGParser, ReportsSyntaxErrorsWithTheirPosition) {
  struct Case {
    std::string input;
    std::string message;
    std::vector<Block> remaining;
  };
  // Positions are those of the opening marker, counted in characters, and only CRLF ends a line. A
  // nested block is reported at the inner marker: "ab" and "<!--##=a" fill 10 characters, so the
  // column is 11. Blocks before the error are kept.
  const std::vector<Case> cases = {
      {"x\r\n<!--##=a", "***Incomplete Block at line 2 column 1! Generation failed!", {{C, "", "x\r\n", ""}}},
      {"ab<!--##=a<!--##=b##-->", "***Nested Blocks found at line 1 column 11! Generation failed!", {{C, "", "ab", ""}}},
      {"a\nb\n<!--##=x", "***Incomplete Block at line 1 column 5! Generation failed!", {{C, "", "a\nb\n", ""}}},
      {"<!--##-->", "***Incomplete Block at line 1 column 1! Generation failed!", {}},
      {"<!--###-->", "***Incomplete Block at line 1 column 1! Generation failed!", {}},
      {"<!--##=a##-->\r\n\r\n\xC3\xA4\xC3\xB6 <!--##",
       "***Incomplete Block at line 3 column 4! Generation failed!",
       {{F, "a", "a", ""}, {C, "", "\r\n\r\n\xC3\xA4\xC3\xB6 ", ""}}},
      {"\r\n  <!--##=a\r\n <!--##=b##-->", "***Nested Blocks found at line 3 column 2! Generation failed!",
       {{C, "", "\r\n  ", ""}}},
  };
  for (const Case& c : cases) {
    engine().ProjErr.clear();
    auto p = makeRef<AGParser>();
    p->Parse(c.input);
    EXPECT_EQ(engine().ProjErr, c.message) << c.input;
    expectBlocks(blocksOf(*p), c.remaining, c.input);
  }
}

TEST(AGParser, ParseLeavesAnEarlierErrorAndTheBlockCursorAlone) {
  // Parse writes ProjErr only on a syntax error, so an earlier message survives a clean parse.
  engine().ProjErr = "earlier";
  auto p = makeRef<AGParser>();
  p->Parse("a<!--##=b##-->c");
  EXPECT_EQ(engine().ProjErr, "earlier");
  engine().ProjErr.clear();

  // Walked late-bound, as the compiler's scripts walk it.
  EXPECT_EQ(toLong(p->get("BlockType")), 0);  // BlockID 0: nothing current
  p->let("BlockID", Variant(int32_t(2)));
  EXPECT_EQ(toLong(p->get("BlockType")), agc_Block_Function);
  EXPECT_EQ(toString(p->get("BlockName")), "b");
  EXPECT_EQ(toString(p->get("BlockValue")), "b");
  p->let("BlockID", Variant(int32_t(4)));  // out of range: ignored
  // Setting 0 is ignored as well, so BlockID still reads 2.
  p->let("BlockID", Variant(int32_t(0)));
  EXPECT_EQ(toLong(p->get("BlockID")), 2);

  p->Parse("only");  // fewer blocks: the cursor stays and reads nothing
  EXPECT_EQ(p->BlockID(), 2);
  EXPECT_EQ(p->BlockType(), 0);
  EXPECT_EQ(p->BlockValue(), "");
  EXPECT_EQ(p->BlockName(), "");
  EXPECT_EQ(p->BlockIndent(), "");
}
