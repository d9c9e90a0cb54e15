// Page parsing, include resolution, the page program and its runs, as tables of cases.
#include <gtest/gtest.h>

#include "asp/page_engine.h"
#include "asp/page_error.h"
#include "asp/page_parser.h"
#include "asp/page_program.h"
#include "core/class_factory.h"
#include "test_env.h"
#include "vbscript/lib/dictionary.h"

using namespace vareru;
using namespace vareru::asp;
namespace fs = std::filesystem;

namespace {

// The chunks of a page as "T:text|C:code|E:expr" (line ends shown as \n), or "ERR ASP nnnn".
std::string render(const fs::path& root, const std::string& page, const std::string& text) {
  // Parses the text as if it were root/page, so includes resolve from that page's folder. A
  // PageError becomes "ERR " plus its code, so error cases compare as plain strings. A page with
  // no chunks renders as "".
  try {
    SiteFolder site(root);
    ParsedPage p = parsePageText(site, root / page, text);
    std::string out;
    for (const PageChunk& c : p.chunks) {
      if (!out.empty()) out += "|";
      // Any chunk that is neither Text nor Code is shown as E.
      out += c.kind == ChunkKind::Text ? "T:" : c.kind == ChunkKind::Code ? "C:" : "E:";
      // Each newline is written as the two characters backslash and n, so a render stays on one
      // line.
      for (char ch : c.text) out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    }
    return out;
  } catch (const PageError& e) {
    return "ERR " + e.code();
  }
}

struct Case {
  const char* page;
  const char* expected;
};

TEST(PageParser, SplitsTextCodeExpressionsAndDirectives) {
  fs::path root = test::freshDir("parse");
  // From the cases: a directive must come first; any text or code before it gives 0140. The spaces
  // before it stay as a text chunk of their own, and the newline after it stays in the following
  // text.
  const Case cases[] = {
      {"a<%b%>c", "T:a|C:b|T:c"},
      {"<%= x %>", "E: x "},
      {"<%@ Language=\"VBScript\" CodePage=65001 %>\nx", "T:\\nx"},
      {"  <%@ LANGUAGE = VBScript %>x", "T:  |T:x"},
      {"x<%@ Language=VBScript %>", "ERR ASP 0140"},
      {"<% a %><%@ Language=VBScript %>", "ERR ASP 0140"},
      {"<%@ Language=JScript %>", "ERR ASP 0129"},
      {"<%@ Frobnicate=1 %>", "ERR ASP 0221"},
      {"<%@ CodePage=abc %>", "ERR ASP 0221"},
      {"<% a", "ERR ASP 0116"},
      {"<%= a", "ERR ASP 0116"},
      // The first %> ends a block even inside a string, as on IIS.
      {"<% w \"%>\" %>", "C: w \"|T:\" %>"},
      {"<script runat=\"server\" language=\"VBScript\">Sub A\nEnd Sub</script>x", "C:Sub A\\nEnd Sub|T:x"},
      {"<SCRIPT RUNAT=Server>Dim q</SCRIPT>", "C:Dim q"},
      {"<script>var a = 1;</script>", "T:<script>var a = 1;</script>"},
      {"<script runat=server language=JavaScript>x</script>", "ERR ASP 0129"},
      {"<script runat=server>x", "ERR ASP 0123"},
      {"<% x %>\n<% y %>", "C: x |T:\\n|C: y "},
      {"<!-- plain comment --><% c %>", "T:<!-- plain comment -->|C: c "},
      {"", ""},
  };
  // Every case is parsed as root/p.asp.
  for (const Case& c : cases) EXPECT_EQ(render(root, "p.asp", c.page), c.expected) << c.page;
}

TEST(PageParser, ResolvesIncludes) {
  fs::path root = test::freshDir("includes");
  // The page is sub/p.asp, so file= paths resolve from sub/. virtual= paths resolve from the root
  // when they start with a slash and from the page's folder when they do not.
  fs::create_directories(root / "sub" / "inc");
  fs::create_directories(root / "inc");
  test::writeFile(root / "sub" / "inc" / "a.inc", "A<% a %>");
  test::writeFile(root / "inc" / "b.inc", "B");
  test::writeFile(root / "inc" / "nested.inc", "[<!--#include file=\"b.inc\"-->]");
  test::writeFile(root / "inc" / "self.inc", "<!--#include file=\"self.inc\"-->");
  test::writeFile(root / "inc" / "c1.inc", "<!--#include file=\"c2.inc\"-->");
  test::writeFile(root / "inc" / "c2.inc", "<!--#include virtual=\"/inc/c1.inc\"-->");
  test::writeFile(root / "inc" / "opens.inc", "<% If x Then %>");
  test::writeFile(root / "outside.inc", "O");
  // The link sits inside the root but points outside it, and the include is refused (0131) just
  // like a ../ path that leaves the root.
  fs::create_symlink("/etc/hostname", root / "inc" / "link.inc");
  const Case cases[] = {
      {"<!--#include file=\"inc/a.inc\"-->", "T:A|C: a "},
      {"<!-- #include file='inc/a.inc' -->x", "T:A|C: a |T:x"},
      {"<!--#INCLUDE FILE=\"inc\\a.inc\"-->", "T:A|C: a "},
      {"<!--#include virtual=\"/inc/b.inc\"-->", "T:B"},
      {"<!--#include virtual=\"inc/a.inc\"-->", "T:A|C: a "},
      {"<!--#include file=\"../inc/nested.inc\"-->", "T:[B]"},
      {"<!--#include file=\"../outside.inc\"-->", "T:O"},
      {"<!--#include file=\"/inc/b.inc\"-->", "ERR ASP 0130"},
      {"<!--#include file=\"missing.inc\"-->", "ERR ASP 0126"},
      {"<!--#include file=\"../../etc/passwd\"-->", "ERR ASP 0131"},
      {"<!--#include virtual=\"/../../etc/passwd\"-->", "ERR ASP 0131"},
      {"<!--#include file=\"../inc/link.inc\"-->", "ERR ASP 0131"},
      {"<!--#include file=\"../inc/self.inc\"-->", "ERR ASP 0135"},
      {"<!--#include file=\"../inc/c1.inc\"-->", "ERR ASP 0135"},
      {"<!--#include -->", "ERR ASP 0128"},
      {"<!--#include file=\"inc/a.inc\"", "ERR ASP 0127"},
      // Inside code an include directive is code, as it is on IIS.
      {"<% '<!--#include file=\"inc/a.inc\"--> %>", "C: '<!--#include file=\"inc/a.inc\"--> "},
      // An include may open a block the page closes.
      {"<!--#include file=\"../inc/opens.inc\"-->y<% End If %>", "C: If x Then |T:y|C: End If "},
  };
  // Every case is parsed as sub/p.asp.
  for (const Case& c : cases) EXPECT_EQ(render(root, "sub/p.asp", c.page), c.expected) << c.page;
}

// d0 to d(kMaxIncludeDepth+1) each include the next file, and only the last file holds text, so
// the chain is never a cycle; it is still refused with 0135, the code used for cycles.
TEST(PageParser, DeepIncludeChainIsRefused) {
  fs::path root = test::freshDir("deep");
  for (int i = 0; i < kMaxIncludeDepth + 2; ++i)
    test::writeFile(root / ("d" + std::to_string(i) + ".inc"), "<!--#include file=\"d" + std::to_string(i + 1) + ".inc\"-->");
  test::writeFile(root / ("d" + std::to_string(kMaxIncludeDepth + 2) + ".inc"), "end");
  EXPECT_EQ(render(root, "p.asp", "<!--#include file=\"d0.inc\"-->"), "ERR ASP 0135");
}

// locate maps a 1-based line of the compiled script to a page file and a line in it.
TEST(PageProgram, MapsScriptLinesToFilesAndHoistsOptionExplicit) {
  fs::path root = test::freshDir("program");
  test::writeFile(root / "lib.inc", "<%\nSub Helper()\n  x = 1\nEnd Sub\n%>");
  SiteFolder site(root);
  std::string page = "<%@ Language=VBScript %>\n<html>\n<% Option Explicit\nDim a %>\n<!--#include file=\"lib.inc\"-->\n<%= a %>\n";
  PageProgram p = compilePage(parsePageText(site, root / "p.asp", page));
  ASSERT_TRUE(p.code.starts_with("Option Explicit\n")) << p.code;
  EXPECT_EQ(p.locate(1), std::make_pair(std::string("/p.asp"), 3));
  // Every script line points at its page line, across the include.
  auto lineOf = [&](const std::string& needle) {
    size_t at = p.code.find(needle);
    return p.locate(1 + static_cast<int32_t>(std::count(p.code.begin(), p.code.begin() + static_cast<std::ptrdiff_t>(at), '\n')));
  };
  EXPECT_EQ(lineOf("Dim a"), std::make_pair(std::string("/p.asp"), 4));
  EXPECT_EQ(lineOf("x = 1"), std::make_pair(std::string("/lib.inc"), 3));
  // The expression block <%= a %> is compiled as this Response.Write call.
  EXPECT_EQ(lineOf("Response.Write ( a )"), std::make_pair(std::string("/p.asp"), 6));
  // Files are listed in the order they are first used: the page, then its include.
  EXPECT_EQ(p.files, (std::vector<std::string>{"/p.asp", "/lib.inc"}));
}

// A page's script is compiled once and shared; every run of it starts from fresh values, and
// a script that does not compile fails every run with the place of the error.
TEST(PageEngine, CompiledOnceEachRunFresh) {
  fs::path root = test::freshDir("engine");
  SiteFolder site(root);
  // Each run adds one entry: its key is the dictionary's count before the Add, and its value is n
  // after one increment.
  PageProgram p = compilePage(parsePageText(site, root / "p.asp", "<% Dim n : n = n + 1 : Application.Add Application.Count, n %>"));
  // compileScript fills p.script, and every PageScript built from p uses that compiled script.
  compileScript(p);
  ASSERT_TRUE(p.script);
  ClassFactory classes;
  auto out = makeRef<vbs::Dictionary>();
  for (int run = 0; run < 2; ++run) {
    PageScript script(p, classes, 1000);
    script.addObject("Application", out);
    script.run();
  }
  EXPECT_EQ(toString(out->Item(Variant(int32_t{0}))), "1");
  EXPECT_EQ(toString(out->Item(Variant(int32_t{1}))), "1");  // not 2: the run's values are its own

  PageProgram bad = compilePage(parsePageText(site, root / "bad.asp", "<html>\n<% x = %>"));
  compileScript(bad);
  EXPECT_FALSE(bad.script);
  for (int run = 0; run < 2; ++run) {
    PageScript script(bad, classes, 1000);
    EXPECT_THROW(script.run(), AutoError);
    EXPECT_EQ(script.error().Number, 1023);  // Expected expression, on the page's line 2
    EXPECT_EQ(bad.locate(script.error().Line).second, 2);
  }
}

}  // namespace
