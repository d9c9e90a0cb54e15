// Sessions of template files and include expansion relative to the template folder, with the
// guards against include loops, deep chains and runaway growth.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "template/ag_parser.h"
#include "template/template_session.h"
#include "test_env.h"

using namespace vareru;

namespace {

// Fixtures are read from a package folder under the fixture root. Include directives inside them
// name other files in that same folder, so every include test sets the template folder to this
// path.
const std::string kPackage = std::string(VARERU_TEST_FIXTURES) + "/template/package";

// Reads the fixture as raw bytes, so the CRLF line ends in the files reach the parser unchanged;
// that is why the expected text below carries "\r\n".
std::string fixture(const std::string& name) { return test::readFile(kPackage + "/" + name); }

}  // namespace

TEST(GetSession, FindsTheFirstSessionOfAnIdIgnoringLetterCase) {
  // Each tuple is template, session id and expected body. An empty result stands both for a
  // missing id and for a session whose end marker is missing or malformed, so GetSession alone
  // cannot tell these from an empty session; TemplateSession with SessionMisses, tested last, can.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"<!--##session a##-->A<!--##/session##-->", "A", "A"},
      {"x<!--##SESSION  Main ##-->m1<!--##/SESSION##-->y<!--##session main##-->m2<!--##/session##-->", "main", "m1"},
      {"<!--##session a##-->A<!--##/session##--><!--##session b##-->B<!--##/session##-->", "b", "B"},
      {"<!--##session a##-->A<!--##/session##-->", "c", ""},
      {"<!--##session a##-->no end", "a", ""},
      {"<!--##session a##-->x<!--##/ session##-->", "a", ""},  // no blanks inside the end marker
      {"<!--##session a no tag end", "a", ""},
      // Sessions do not nest: the first end marker ends the session.
      {"<!--##session a##-->1<!--##session b##-->2<!--##/session##-->3<!--##/session##-->", "a",
       "1<!--##session b##-->2"},
      {"<!--##session a##-->1<!--##session b##-->2<!--##/session##-->", "b", "2"},
      {"", "", ""},
  };
  auto p = makeRef<AGParser>();
  // Streaming the source and id after a failure names the case, since all cases share one loop.
  for (const auto& [src, id, want] : cases) EXPECT_EQ(p->GetSession(src, id), want) << src << " / " << id;
}

TEST(GetSession, ExpandsIncludesFromTheTemplateFolder) {
  // ProjErr is shared engine state and the test ends by requiring it empty, so messages left by
  // earlier tests must be cleared first.
  engine().ProjErr.clear();
  // The folder ends in a backslash here and has no separator in the next test, so both forms must
  // resolve include paths.
  setTemplateFolder(kPackage + "\\");
  auto p = makeRef<AGParser>();
  // body includes common.inc/nav (which includes parts\footer.inc, drops a missing file and an
  // argument without "/", and includes parts/footer.inc), then parts\footer.inc again, written
  // with blanks.
  const std::string footer = "<footer><!--##=Year()##--></footer>";
  // Include expansion copies text only: the Year() directive inside the footer and the ~TableRows
  // directive are left for later stages.
  EXPECT_EQ(p->GetSession(fixture("list.htm"), "BODY"),
            "\r\n<body>\r\n<nav>" + footer + "|||" + footer + "</nav>\r\n    <!--##~TableRows##-->\r\n" + footer + "\r\n</body>\r\n");
  EXPECT_EQ(p->GetSession(fixture("list.htm"), "header"), "\r\n<head><!--##@Title##--></head>\r\n");
  // Dropping the missing file and the argument without "/" in common.inc/nav writes nothing to
  // ProjErr.
  EXPECT_EQ(engine().ProjErr, "");

  // The session id follows the last "/", so either separator names a subfolder; a directive
  // without "/" or naming no file is dropped; an unterminated one stays with what follows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a<!--##include common.inc/nav/x##-->b", "ab"},
      {"a<!--##include common.inc##-->b", "ab"},
      {"a<!--##INCLUDE parts\\footer.inc/foot##-->b", "a" + footer + "b"},
      {"a<!--##include parts/footer.inc/foot##-->b", "a" + footer + "b"},
      {"a<!--##include parts\\footer.inc/nope##-->b", "ab"},
      {"a<!--##include parts/footer.inc/foot b", "a<!--##include parts/footer.inc/foot b"},
  };
  // Each case is wrapped in session s so that the include is expanded by GetSession. In the first
  // case the id is "x" and the file is "common.inc/nav", which does not exist, so the directive is
  // dropped and "ab" remains.
  for (const auto& [content, want] : cases)
    EXPECT_EQ(p->GetSession("<!--##session s##-->" + content + "<!--##/session##-->", "s"), want) << content;
  EXPECT_EQ(engine().ProjErr, "");
  // Resetting the folder keeps later tests from resolving includes against this package.
  setTemplateFolder("");
}

TEST(GetSession, StopsIncludeLoopsAndNamesTheChain) {
  setTemplateFolder(kPackage);
  auto p = makeRef<AGParser>();
  engine().ProjErr.clear();
  EXPECT_EQ(p->GetSession(fixture("common.inc"), "loop"), "[[");
  // The top session is named only by its id, so the loop is caught only when common.inc/loop
  // enters the chain a second time.
  EXPECT_EQ(engine().ProjErr, "***Circular include: loop > common.inc/loop > common.inc/loop! Generation failed!");

  engine().ProjErr.clear();
  // Only the reported chain is checked here; the return value is ignored.
  p->GetSession(fixture("common.inc"), "ping");
  EXPECT_EQ(engine().ProjErr,
            "***Circular include: ping > loops.inc/pong > common.inc/ping > loops.inc/pong! Generation failed!");
  setTemplateFolder("");
}

TEST(GetSession, AllowsThirtyTwoLevelsOfIncludesAndNoMore) {
  const auto dir = test::freshDir("deep-includes");
  // d<i>.inc holds session s: "<i>" followed by an include of d<i+1>.inc/s.
  auto chainOf = [&](int files) {
    for (int i = 0; i < files; ++i) {
      std::string next = i + 1 < files ? "<!--##include d" + std::to_string(i + 1) + ".inc/s##-->" : "";
      test::writeFile(dir / ("d" + std::to_string(i) + ".inc"),
                      "<!--##session s##-->" + std::to_string(i) + "," + next + "<!--##/session##-->");
    }
  };
  setTemplateFolder(dir.string());
  auto p = makeRef<AGParser>();

  // d0 is the top session and d1 to d32 are the 32 include levels. d32 has no include, so the
  // output ends in "32,".
  chainOf(33);  // the top session and 32 levels of includes
  engine().ProjErr.clear();
  std::string out = p->GetSession(test::readFile(dir / "d0.inc"), "s");
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_EQ(out.substr(out.size() - 3), "32,");

  // This rewrites d0 to d33, so d32 now includes d33, a 33rd level. rfind with position 0 is a
  // starts-with test, and the chain begins with the bare top id "s".
  chainOf(34);
  p->GetSession(test::readFile(dir / "d0.inc"), "s");
  EXPECT_EQ(engine().ProjErr.rfind("***Includes nested deeper than 32 levels: s > d1.inc/s > d2.inc/s", 0), 0u)
      << engine().ProjErr;
  EXPECT_NE(engine().ProjErr.find("d32.inc/s > d33.inc/s! Generation failed!"), std::string::npos);
  setTemplateFolder("");
}

TEST(GetSession, StopsAnExpansionThatMultipliesItself) {
  const auto dir = test::freshDir("wide-includes");
  // Each level includes the next one 16 times: 16^7 copies of the innermost text.
  for (int i = 0; i < 8; ++i) {
    std::string body(200, 'x');
    if (i < 7)
      for (int k = 0; k < 16; ++k) body += "<!--##include w.inc/s" + std::to_string(i + 1) + "##-->";
    test::writeFile(dir / ("w" + std::to_string(i) + ".part"),
                    "<!--##session s" + std::to_string(i) + "##-->" + body + "<!--##/session##-->");
  }
  std::string all;
  for (int i = 0; i < 8; ++i) all += test::readFile(dir / ("w" + std::to_string(i) + ".part"));
  // All eight sessions go into one w.inc so that every "w.inc/s<i>" include resolves. The same
  // text is also used as the top template.
  test::writeFile(dir / "w.inc", all);
  setTemplateFolder(dir.string());
  engine().ProjErr.clear();
  std::string out = makeRef<AGParser>()->GetSession(all, "s0");
  // Only the start of the message is fixed: the chain from the top to where the budget ran out,
  // which may name more levels.
  EXPECT_EQ(engine().ProjErr.rfind("***Include expansion exceeds 64 MB at s0 > w.inc/s1", 0), 0u) << engine().ProjErr;
  // Even a stopped expansion must return no more than kMaxExpansionWork bytes.
  EXPECT_LE(out.size(), kMaxExpansionWork);
  setTemplateFolder("");
}

TEST(TemplateSession, ReportsWhatItCouldNotFindWhenAsked) {
  const auto dir = test::freshDir("session_misses");
  test::writeFile(dir / "inc.htm", "<!--##session a##-->A<!--##/session##-->");
  SessionMisses m;
  // Unlike GetSession, TemplateSession takes the folder as an argument and records misses in the
  // optional SessionMisses.
  EXPECT_EQ(TemplateSession("<!--##session s##-->x<!--##include inc.htm/a##--><!--##include inc.htm/b##-->"
                            "<!--##include none.htm/a##--><!--##include noslash##--><!--##include inc.htm/b##-->"
                            "<!--##/session##-->",
                            "s", dir.string(), &m),
            "xA");
  EXPECT_FALSE(m.session);
  EXPECT_FALSE(m.end);
  // A missing session, a missing file and an argument without "/" are all recorded the same way.
  // Each is recorded once, in first-seen order: inc.htm/b is included twice but appears once.
  EXPECT_EQ(m.includes, (std::vector<std::string>{"inc.htm/b", "none.htm/a", "noslash"}));
  SessionMisses absent, open;
  // The template holds session t but s is asked for, so the session flag is set.
  TemplateSession("<!--##session t##-->", "s", dir.string(), &absent);
  EXPECT_TRUE(absent.session);
  // A start marker with no end marker sets the end flag instead.
  TemplateSession("<!--##session s##-->x", "s", dir.string(), &open);
  EXPECT_TRUE(open.end);
}
