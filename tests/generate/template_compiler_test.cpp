// The template compiler: the script it writes for each kind of block, the files it compiles a
// control from, and the failures that end a run.
#include <gtest/gtest.h>

#include "generate/generation_context.h"
#include "generate/template_compiler.h"
#include "generate/work_folders.h"
#include "host/ag_script.h"
#include "host/host_fixture.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"

using namespace vareru;

namespace {

const std::string CRLF = "\r\n";

// Compiles one template. Flush writes the output that is still pending, since content is only
// written at a script block or at the end. The array declarations and the body are joined with
// "--\r\n" so that one string shows both.
std::string compiledBody(const std::string& tpl) {
  TemplateCompiler c;
  c.CompileTemplate(tpl);
  c.Flush();
  return c.arrayCode() + "--\r\n" + c.body();
}

// The fixture is a HostFixture with a template folder for each test, work folders prepared with
// "Script" as the script folder name, and the context given the fixture's controls.
class Compiler : public test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // A template folder of the test's own.
    setTemplateFileName(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".zip");
    PrepareWorkFolders(*project, "Script");
    // PrepareWorkFolders does not create the script folder, so it is made here before templateFile
    // writes into it.
    std::filesystem::create_directories(diskPath(ScriptFolder()));
    context = &generationContext(*project);
    context->controls = controls;
  }
  void TearDown() override {
    // The shared host is cleared so that a host started by startHost does not stay for the next
    // test. ExpandTemplateText's behaviour depends on whether one is set.
    setSharedScriptHost(nullptr);
    HostFixture::TearDown();
  }
  void templateFile(const std::string& name, const std::string& text) { test::writeFile(diskPath(joinPath(ScriptFolder(), name)), text); }
  // Registers the host as the shared host and initialises it with the engine's language. The
  // compiler reads the shared host to see user functions and phrases.
  Ref<AGScript> startHost() {
    auto host = makeRef<AGScript>();
    setSharedScriptHost(host);
    host->Initialize(project, project->db(), controls, engineLanguage(), makeRef<DIZFilter>());
    return host;
  }
  // The index is 1-based, matching controls->Item(1).
  DIZControl& control(int i) { return *controls->items()[static_cast<size_t>(i - 1)]; }
  // Compiles the control and returns the error raised, or 0.
  int32_t compile(DIZControl& c) {
    // CompileControl writes the compiled script to the control's temporary script path.
    try {
      CompileControl(*context, c, TempScriptPath(c));
    } catch (const AutoError& e) {
      return e.number();
    }
    return 0;
  }
  GenerationContext* context = nullptr;
};

}  // namespace

TEST(TemplateCompiler, EachBlockKindBecomesItsScript) {
  // Starts from an empty ProjErr so that a message left earlier does not affect compilation.
  engine().ProjErr.clear();
  const struct {
    const char* tpl;
    const char* compiled;  // array code, "--", body
  } cases[] = {
      // Content alone: one piece, one output line.
      {"<p>", "zvAr(1) = \"<p>\"\r\n--\r\nzvOut = zvOut & zvAr(1)\r\n"},
      // Content, expression, content: one line, written at the end.
      {"a<!--##=X##-->b", "zvAr(1) = \"a\"\r\nzvAr(2) = \"b\"\r\n--\r\nzvOut = zvOut & zvAr(1) & X & zvAr(2)\r\n"},
      // A script block flushes what is pending and stands at its place.
      {"a<!--## If y Then ##-->b", "zvAr(1) = \"a\"\r\nzvAr(2) = \"b\"\r\n--\r\n"
                                   "zvOut = zvOut & zvAr(1)\r\n If y Then \r\nzvOut = zvOut & zvAr(2)\r\n"},
      // "~" after four spaces: the indentation is set before the value is output.
      {"a\r\n    <!--##~F()##-->", "zvAr(1) = \"a\"&vbCrLf&\"    \"\r\n--\r\n"
                                   "zvOut = zvOut & zvAr(1)\r\nzvIndentWrk = \"    \"\r\nzvOut = zvOut & F()\r\n"},
      // A dynamic phrase is looked up when the page runs.
      {"<!--##$ key ##-->", "--\r\nzvOut = zvOut & LANG.Phrase(key)\r\n"},
      // Lines with LF ends stay LF.
      {"a\nb", "zvAr(1) = \"a\"&vbLf&\"b\"\r\n--\r\nzvOut = zvOut & zvAr(1)\r\n"},
      {"", "--\r\n"},
  };
  // Each case shows a rule of piece numbering. Text pieces go into zvAr in order, expressions
  // stand between them on one output line, a script block splits the line, and a template with no
  // text gives no array code.
  for (const auto& c : cases) EXPECT_EQ(compiledBody(c.tpl), c.compiled) << c.tpl;
}

TEST(TemplateCompiler, TheScriptHasItsFixedLayout) {
  engine().ProjErr.clear();
  TemplateCompiler c;
  c.CompileTemplate("<h1><!--##=TABLE.TblCaption##--></h1>\r\n");
  c.Flush();
  // Dim zvAr(2) matches the two text pieces. The control error line keeps "On Error Resume Next"
  // active.
  EXPECT_EQ(c.Script(kControlErrorLine),
            "Function zvScriptEngine()\r\nOn Error Resume Next\r\nDim zvAr(2)\r\nDim zvOut\r\n"
            "zvAr(1) = \"<h1>\"\r\nzvAr(2) = \"</h1>\"&vbCrLf&\"\"\r\n"
            "zvOut = zvOut & zvAr(1) & TABLE.TblCaption & zvAr(2)\r\n"
            "zvScriptEngine = zvOut\r\nEnd Function\r\n");
  // An empty compiler declares zvAr(0). With the expansion error line, "On Error Resume Next" is
  // commented out, so a run-time error stops the script.
  EXPECT_EQ(TemplateCompiler().Script(kExpansionErrorLine),
            "Function zvScriptEngine()\r\n'On Error Resume Next\r\nDim zvAr(0)\r\nDim zvOut\r\n"
            "zvScriptEngine = zvOut\r\nEnd Function\r\n");
}

TEST_F(Compiler, PhrasesAreResolvedNowAndUserFunctionsWrapExpressions) {
  engineLanguage()->Load(std::string(VARERU_TEST_FIXTURES) + "/template/package/lang.xml");
  // The user function's name is USER_ followed by the expression, with the dot written as an
  // underscore. That is how TABLE.TblCaption below gets wrapped while TableCaption() does not.
  setting("USERCODE", file("user.vbs", "Function USER_TABLE_TblCaption(s)\r\n USER_TABLE_TblCaption = UCase(s)\r\nEnd Function\r\n"));
  // Phrases and user functions are looked up through the started shared host, so it must exist
  // before compiling.
  startHost();
  ASSERT_EQ(engine().ProjErr, "");
  // @Quote is resolved at compile time into a literal with its quotes doubled, and an unknown
  // phrase becomes "".
  EXPECT_EQ(compiledBody("<!--##@Quote##--><!--##@nothing##--><!--##=TABLE.TblCaption##--><!--##=TableCaption()##-->"),
            "--\r\nzvOut = zvOut & \"Say \"\"hi\"\"\" & \"\" & USER_TABLE_TblCaption(TABLE.TblCaption) & TableCaption()\r\n");
}

TEST_F(Compiler, AControlWithoutSessionsCompilesItsWholeTemplate) {
  templateFile("list.htm", "<h1><!--##=TABLE.TblCaption##--></h1>");
  ASSERT_EQ(compile(control(1)), 0) << engine().ProjErr;
  // The temporary script is named after control 1's id "list" plus ".tmp", and its template is
  // list.htm.
  EXPECT_EQ(TempScriptPath(control(1)), joinPath(TempFolder(), "list.tmp"));
  const std::string script = test::readFile(diskPath(TempScriptPath(control(1))));
  EXPECT_EQ(script.rfind("Function zvScriptEngine()\r\nOn Error Resume Next\r\nDim zvAr(2)\r\n", 0), 0u) << script;
  EXPECT_NE(script.find("zvOut = zvOut & zvAr(1) & TABLE.TblCaption & zvAr(2)\r\n"), std::string::npos);
}

TEST_F(Compiler, SessionsContributeByTypeAndCondition) {
  templateFile("list.htm", "<!--##session head##-->H<!--##/session##--><!--##session body##-->B<!--##/session##-->");
  templateFile("other.htm", "<!--##session tail##-->O<!--##/session##-->");
  DIZControl& c = control(1);
  Ref<DIZSessions> s = c.Sessions();
  auto add = [&](const std::string& type, const std::string& value, const std::string& cond, const std::string& ifile = "",
                 const std::string& parm = "") {
    auto x = makeRef<DIZSession>();
    x->setSessType(type);
    x->setSessValue(value);
    x->setSessCond(cond);
    x->setSessIFile(ifile);
    x->setSessParm(parm);
    s->AddSession(x, "", "");
    if (!parm.empty()) toObject<DIZSession>(s->Item(static_cast<int16_t>(s->Count())))->setSessParm(parm);
  };
  // The condition compares the control id with "list". It holds because control 1 is the control
  // being compiled.
  add("key", "head", "ctrl/ctrlid/eq/list");       // holds: this control is current while it compiles
  add("key", "body", "ctrl/ctrlid/eq/menu");       // does not hold: skipped
  add("key", "tail", "", "other.htm");             // a session from another file
  add("include", "footer.asp", "", "", "virtual");  // an include call
  add("comment", "x", "");                          // any other type: nothing
  // Five sessions are added but one is skipped by its condition. The other four, including the
  // comment session, each count as one step done.
  context->sessionsToCompile = 4;
  ASSERT_EQ(compile(c), 0) << engine().ProjErr;
  EXPECT_EQ(context->sessionsDone, 4);  // the skipped session makes no progress
  const std::string script = test::readFile(diskPath(TempScriptPath(c)));
  // H comes from list.htm and O from other.htm. The include session becomes an Include_File call
  // with its value and parameter, placed inline among the pieces.
  EXPECT_NE(script.find("zvAr(1) = \"H\"\r\nzvAr(2) = \"O\"\r\nzvAr(3) = \"\"&vbCrLf&\"\"\r\n"
                        "zvOut = zvOut & zvAr(1) & zvAr(2) & Include_File(\"footer.asp\",\"virtual\") & zvAr(3)\r\n"),
            std::string::npos)
      << script << engine().ProjErr;
}

TEST_F(Compiler, AMissingTemplateEndsTheRunAndLeavesNoScript) {
  test::writeFile(diskPath(TempScriptPath(control(1))), "old script");
  // A stale script from an earlier run is deleted when the template is missing, so a failed
  // compile cannot leave old output to be reused.
  EXPECT_EQ(compile(control(1)), -1);
  EXPECT_EQ(engine().ProjErr, "Error in merging list.htm. Generation aborted.");
  EXPECT_FALSE(isExistingFile(TempScriptPath(control(1))));  // nothing the next run could reuse
  templateFile("list.htm", "ok<!--##=x");
  engine().ProjErr.clear();
  EXPECT_EQ(compile(control(1)), -1);
  const std::string tpl = joinPath(ScriptFolder(), "list.htm");
  // The incomplete-block message names the template's path with the line and column where the
  // block opens.
  EXPECT_EQ(engine().ProjErr, tpl + ": ***Incomplete Block at line 1 column 3! Generation failed!");
  EXPECT_FALSE(isExistingFile(TempScriptPath(control(1))));
  // The ".err" file holds the template text, a CRLF, and then the message.
  EXPECT_EQ(test::readFile(diskPath(TempScriptPath(control(1)) + ".err")),
            "ok<!--##=x\r\n***Incomplete Block at line 1 column 3! Generation failed!");
}

TEST_F(Compiler, MergedTemplateListsJoinTheFilesThatExist) {
  templateFile("a.htm", "A");
  templateFile("b.htm", "B");
  // A single existing name is returned as its path in the script folder. With an extension name,
  // the path is under that extension's work folder.
  EXPECT_EQ(MergeInputFiles("a.htm", ""), joinPath(ScriptFolder(), "a.htm"));
  EXPECT_EQ(MergeInputFiles("x/y.htm", "ext"), joinPath(joinPath(ExtensionsWorkFolder(), "ext"), "x/y.htm"));
  // For a comma list, missing files are skipped and the existing ones are concatenated in order
  // into ~tmp.temp in the temp folder.
  const std::string merged = MergeInputFiles("a.htm,missing.htm,b.htm", "");
  EXPECT_EQ(merged, joinPath(TempFolder(), "~tmp.temp"));
  EXPECT_EQ(test::readFile(diskPath(merged)), "AB");
}

TEST_F(Compiler, ExpandingTextUsesAHostOfItsOwnWhenNoRunIsGoing) {
  // With no shared host set, expansion makes a host for itself and drops it afterwards.
  EXPECT_EQ(ExpandTemplateText(*context, "body { color: <!--##=\"red\"##--> }"), "body { color: red }");
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_FALSE(sharedScriptHost());  // made for the expansion, gone after it
  // A template error gives the text back as it was.
  EXPECT_EQ(ExpandTemplateText(*context, "a<!--##=b"), "a<!--##=b");
  EXPECT_NE(engine().ProjErr.find("Incomplete Block"), std::string::npos);
  // Errors stop an expansion's script (its error line is a comment) and are reported.
  engine().ProjErr.clear();
  // The expansion script's error line is a comment, so dividing by zero stops the script. The
  // output is empty and ProjErr holds the run-time error.
  EXPECT_EQ(ExpandTemplateText(*context, "<!--##=1/0##-->"), "");
  EXPECT_EQ(engine().ProjErr.rfind("VBScript Runtime error ", 0), 0u);
  // The run's host is used, and stays.
  engine().ProjErr.clear();
  Ref<AGScript> host = startHost();
  // The run's host gives the project's name "shop", and expansion leaves it as the shared host.
  EXPECT_EQ(ExpandTemplateText(*context, "<!--##=PROJ.ProjName##-->"), "shop");
  EXPECT_EQ(sharedScriptHost(), host);
}

TEST_F(Compiler, MissingSessionsAndIncludesEndTheRunWithTheirNames) {
  DIZControl& c = control(1);
  auto key = makeRef<DIZSession>();
  key->setSessType("key");
  key->setSessValue("body");
  // The key session "body" must be found as a session in list.htm.
  c.Sessions()->AddSession(key, "", "");
  const std::string tpl = joinPath(ScriptFolder(), "list.htm");
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"<!--##session head##-->H<!--##/session##-->",
       "Missing session \"body\" in \"" + tpl + "\". Generation aborted."},
      {"<!--##session body##-->B", "Missing end of session \"body\" (<!--##/session##-->) in \"" + tpl +
                                       "\". Generation aborted."},
      {"<!--##session body##-->B<!--##include parts.inc/foot##--><!--##/session##-->",
       "Missing include \"parts.inc/foot\" of session \"body\" in \"" + tpl + "\" (template folder \"" +
           ScriptFolder() + "\"). Generation aborted."},
  };
  // Each version of list.htm fails in a different way. All of them raise -1, and ProjErr names the
  // session and the template path.
  for (const auto& k : cases) {
    templateFile("list.htm", k.text);
    engine().ProjErr.clear();
    EXPECT_EQ(compile(c), -1) << k.text;
    EXPECT_EQ(engine().ProjErr, k.message);
  }
  // With the included file there, the session compiles.
  templateFile("parts.inc", "<!--##session foot##-->F<!--##/session##-->");
  engine().ProjErr.clear();
  EXPECT_EQ(compile(c), 0) << engine().ProjErr;
  // The include "parts.inc/foot" takes the session foot from parts.inc, so the two session texts
  // join into the single piece "BF".
  EXPECT_NE(test::readFile(diskPath(TempScriptPath(c))).find("zvAr(1) = \"BF\""), std::string::npos);
}
