// The script host: where each kind of code comes from, the messages of every failure, and
// running compiled scripts and system functions with the current control, table and field.
#include <gtest/gtest.h>

#include "host/ag_script.h"
#include "host/host_fixture.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"
#include "vbscript/host/script_control.h"

using namespace vareru;
using test::HostFixture;

namespace {

const std::string CRLF = "\r\n";

class ScriptHost : public HostFixture {
 protected:
  // Each call builds a fresh host with a new language and filter, so tests can change files on
  // disk and initialise again.
  Ref<AGScript> initialised() {
    auto host = makeRef<AGScript>();
    host->Initialize(project, project->db(), controls, makeRef<DIZLanguage>(), makeRef<DIZFilter>());
    return host;
  }
  // A page script whose function returns the expression's value.
  static std::string page(const std::string& body) {
    // The body runs inside zvScriptEngine, whose value BuildNewCode returns.
    return "Function zvScriptEngine()" + CRLF + body + CRLF + "End Function" + CRLF;
  }
  // Writes the entries into list.xml, the list format that SYSCODE and VALIDATECODE settings point
  // to.
  std::string list(const std::string& entries) { return file("list.xml", "<list>" + entries + "</list>"); }
};

bool contains(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

}  // namespace

TEST_F(ScriptHost, BuiltInModeLoadsLocaleCommonSystemValidationAndUserCode) {
  Ref<AGScript> host = initialised();
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_TRUE(host->IsInitialized());
  for (const char* n : {"zvSetLocale", "LoadCurrent", "Include_File", "IndentText", "HtmlEncode", "TableCaption"})
    EXPECT_TRUE(host->ModuleExist(n)) << n;
  // Module lookup ignores letter case.
  EXPECT_TRUE(host->ModuleExist("htmlencode"));
  EXPECT_FALSE(host->ModuleExist("NotAFunction"));
  // With the default user code, which holds no function, no user names are found.
  EXPECT_TRUE(host->userNames().empty());  // the default user code is a comment
  EXPECT_TRUE(contains(host->validationNames(), "ValidateKeys"));
  EXPECT_FALSE(contains(host->validationNames(), "IsTrue"));  // helpers are not checks
  // The six objects reach the scripts; SCRPT is the host's own list of user functions.
  EXPECT_EQ(host->BuildNewCode(page("zvScriptEngine = TypeName(PROJ) & TypeName(DB) & TypeName(Controls) & "
                                    "TypeName(LANG) & TypeName(SCRPT) & TypeName(FILTERS)"),
                               0, 1000),
            "DIZDIZDatabaseDIZControlsDIZLanguageAGUserScriptDIZFilter");
  // Reset leaves the host uninitialised, and the system functions are no longer known.
  host->Reset();
  EXPECT_FALSE(host->IsInitialized());
  EXPECT_FALSE(host->ModuleExist("LoadCurrent"));
}

TEST_F(ScriptHost, UserFunctionsAreKnownInAnyLetterCaseAndCallableFromPages) {
  setting("USERCODE", file("user.vbs", "Function USER_Foo(x)\r\n USER_Foo = \"[\" & x & \"]\"\r\nEnd Function\r\n"));
  Ref<AGScript> host = initialised();
  ASSERT_EQ(engine().ProjErr, "");
  EXPECT_TRUE(host->UserModuleExist("user_foo"));
  EXPECT_TRUE(host->userScript()->UserModuleExist("USER_FOO"));
  // USER_Foo is found only among user functions, not system ones.
  EXPECT_FALSE(host->ModuleExist("USER_Foo"));  // user code is not system code

  // AddUserCode extends the loaded host, and the added Bar can call USER_Foo, which was loaded
  // earlier.
  host->AddUserCode(file("ext.vbs", "Function Bar()\r\n Bar = USER_Foo(\"ext\")\r\nEnd Function\r\n"));
  ASSERT_EQ(engine().ProjErr, "");
  EXPECT_TRUE(host->UserModuleExist("BAR"));
  EXPECT_EQ(host->BuildNewCode(page("zvScriptEngine = Bar()"), 0, 1000), "[ext]");

  host->AddUserCode(file("bad.vbs", "Function Broken(\r\n"));
  // A syntax error in added code puts the file's path in parentheses at the start of ProjErr.
  EXPECT_EQ(engine().ProjErr.rfind("(" + (dir_ / "bad.vbs").string() + ") : VBScript Syntax Error" + CRLF, 0), 0u)
      << engine().ProjErr;
}

TEST_F(ScriptHost, ATemplateScriptThatDoesNotCompileIsReportedWithItsLine) {
  Ref<AGScript> host = initialised();
  const std::string script = "Function zvScriptEngine()\r\nDim a\r\nIf a Then\r\nzvScriptEngine = 1\r\nEnd Function\r\n";
  EXPECT_EQ(host->BuildNewCode(script, 0, 1000), "");
  const std::string& err = engine().ProjErr;
  EXPECT_EQ(err.rfind("Vevuriv Avazu: VBScript Syntax Error" + CRLF, 0), 0u) << err;
  // The failing line is given by number, 5 here, followed by its text on the next line.
  EXPECT_NE(err.find(CRLF + "In line 5: " + CRLF + "End Function"), std::string::npos) << err;
}

TEST_F(ScriptHost, RunTimeErrorsAndRunawayScriptsEndThePageWithAMessage) {
  Ref<AGScript> host = initialised();
  // A run-time error makes the page empty and ProjErr starts with the error and its description.
  EXPECT_EQ(host->BuildNewCode(page("Dim z : z = 0\r\nzvScriptEngine = 1 / z"), 0, 1000), "");
  EXPECT_EQ(engine().ProjErr.rfind("VBScript Runtime error " + CRLF + "Division by zero" + CRLF, 0), 0u)
      << engine().ProjErr;

  engine().ProjErr.clear();
  // With a time-out of 50 the endless loop is stopped, and the message says so.
  EXPECT_EQ(host->BuildNewCode(page("Do : Loop"), 0, 50), "");
  EXPECT_NE(engine().ProjErr.find("timed out"), std::string::npos) << engine().ProjErr;

  // A time-out of 0 (the setting missing) is the engine's default, not an instant stop.
  engine().ProjErr.clear();
  // The loop runs to the end, and i is 200001 after it finishes, so a time-out of 0 did not stop
  // it at once.
  EXPECT_EQ(host->BuildNewCode(page("Dim i : For i = 1 To 200000 : Next : zvScriptEngine = i"), 0, 0), "200001");
  EXPECT_EQ(engine().ProjErr, "");
}

TEST_F(ScriptHost, PagesSeeTheCurrentControlTableAndField) {
  Ref<AGScript> host = initialised();
  controls->Item(1);
  project->db()->tables()->Item(Variant("Orders"));
  project->db()->tables()->find("Orders")->Fields()->SetItem(Variant("Total"));
  const std::string script = page("zvScriptEngine = CTRL.CtrlID & \"|\" & TABLE.TblName & \"|\" & FIELD.FldName");
  // Level 2 loads the current control, table and field into CTRL, TABLE and FIELD.
  EXPECT_EQ(host->BuildNewCode(script, 2, 1000), "list|Orders|Total");
  EXPECT_EQ(engine().ProjErr, "");
  // Level 1 loads the control only; the table and field of the last page stay.
  controls->Item(2);
  // Control 2 is "menu". At level 1 only CTRL changes, and TABLE and FIELD keep Orders and Total.
  EXPECT_EQ(host->BuildNewCode(script, 1, 1000), "menu|Orders|Total");
}

TEST_F(ScriptHost, BuildCodeRunsSystemFunctionsWithWhatIsCurrentLoaded) {
  setting("COMMONCODE", file("common.vbs", std::string(kDefaultCommonCode) +
                                               "Function Boom()\r\n Boom = 1 / 0\r\nEnd Function\r\n"));
  Ref<AGScript> host = initialised();
  ASSERT_EQ(engine().ProjErr, "");

  // Not a system function: nothing runs, the second argument comes back.
  EXPECT_EQ(toString(host->BuildCode("NoSuchFunction", Variant("same"))), "same");

  // The common code's LoadCurrent takes the level; a control and a table are current here.
  controls->Item(1);
  Ref<DIZTables> tables = project->db()->tables();
  tables->Item(Variant("Customers"));
  tables->find("Customers")->Fields()->SetItem(Variant("Name"));
  // LoadCurrent in the common code loads the current table, so TableCaption returns Customers.
  EXPECT_EQ(toString(host->BuildCode("TableCaption", Variant(""))), "Customers");
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_TRUE(dialogs->boxes.empty());

  // A failing system function: two boxes, and a message naming the function and the table.
  EXPECT_EQ(toString(host->BuildCode("Boom", Variant("kept"))), "kept");
  // A failing system function returns its second argument and shows two boxes: a RUNTIME ERROR box
  // with the description and line, and a second one with style 0.
  ASSERT_EQ(dialogs->boxes.size(), 2u);
  EXPECT_EQ(dialogs->boxes[0].title, "RUNTIME ERROR");
  EXPECT_EQ(dialogs->boxes[0].prompt.rfind("Division by zeroIn line ", 0), 0u) << dialogs->boxes[0].prompt;
  EXPECT_EQ(dialogs->boxes[1].prompt.rfind("Division by zero\r", 0), 0u);
  EXPECT_EQ(dialogs->boxes[1].style, 0);
  // ProjErr names the module, the error, the failing source line, and the current table and field.
  EXPECT_EQ(engine().ProjErr, "Vevuriv Avazu: VBScript Runtime error in module \"Boom\"" + CRLF + "Division by zero" +
                                  CRLF + " Boom = 1 / 0" + CRLF +
                                  "Please check setting for Table \"Customers\" Field \"Name\"");
  // With a message already there, nothing runs.
  EXPECT_EQ(toString(host->BuildCode("TableCaption", Variant("x"))), "x");
}

TEST_F(ScriptHost, ValidationRunsEachCheckAndNamesTheOneThatFails) {
  // The list's entry with an empty value is not loaded, so only checks.vbs contributes checks.
  setting("VALIDATECODE", list(R"(<file value="checks.vbs"/><file value=""/>)"));
  const std::string checks =
      "Function CheckA()\r\n CheckA = True\r\nEnd Function\r\n"
      "Function CheckB()\r\n CheckB = (PROJ.ProjName = \"other\")\r\nEnd Function\r\n";
  file("checks.vbs", checks);
  Ref<AGScript> host = initialised();
  ASSERT_EQ(engine().ProjErr, "");
  EXPECT_EQ(host->validationNames(), (std::vector<std::string>{"CheckA", "CheckB"}));
  // The loaded validation code is copied to validatecode.txt in the out folder, preceded by a
  // CRLF.
  EXPECT_EQ(test::readFile(dir_ / "out" / "validatecode.txt"), CRLF + checks);
  EXPECT_FALSE(host->Validate());
  // CheckB returns False for the current project name, and the message names it.
  EXPECT_EQ(engine().ProjErr, "Vevuriv Avazu: Validation VBScript Runtime error in module \"CheckB\"" + CRLF + CRLF + CRLF);

  engine().ProjErr.clear();
  project->setProjName("other");
  // With the project name "other", both checks pass.
  EXPECT_TRUE(host->Validate());

  // A check that explains itself keeps its message; one that fails to run gets the generic one.
  file("checks.vbs", "Function Own()\r\n PROJ.ProjErr = \"own words\"\r\n Own = False\r\nEnd Function\r\n");
  host = initialised();
  EXPECT_FALSE(host->Validate());
  // A check that sets PROJ.ProjErr itself keeps those words as the whole message.
  EXPECT_EQ(engine().ProjErr, "own words");
  file("checks.vbs", "Function Fails()\r\n Fails = 1 / 0\r\nEnd Function\r\n");
  engine().ProjErr.clear();
  host = initialised();
  EXPECT_FALSE(host->Validate());
  // A check that fails to run gets the generic message with the description and the failing line.
  EXPECT_EQ(engine().ProjErr, "Vevuriv Avazu: Validation VBScript Runtime error " + CRLF + "Division by zero" + CRLF +
                                  " Fails = 1 / 0" + CRLF);

  // No checks at all: the project passes.
  file("checks.vbs", "' nothing to check\r\n");
  engine().ProjErr.clear();
  host = initialised();
  EXPECT_TRUE(host->validationNames().empty());
  // With no functions to run, validation passes.
  EXPECT_TRUE(host->Validate());
}

TEST_F(ScriptHost, DevelopmentModeWrapsTemplateFilesIntoOverridableFunctions) {
  setting("SYSCODE", list(R"(<file value="hello.txt" function="true" id=" Hello " parm="who" override="TRUE"/>
                              <file value="plain.vbs"/><FILE value="" function="1" id="Skipped" override="1"/>)"));
  // In the prefix and suffix, <name> and <parm> are replaced with the function's id and parameter.
  setting("SYSCODEPREFIX", file("prefix.txt", "' start <name>(<parm>)\r\n"));
  setting("SYSCODESUFFIX", file("suffix.txt", "' end <name>\r\n"));
  setting("USERCODE", file("user.vbs", "Function USER_Hello(s)\r\n USER_Hello = \"<\" & s & \">\"\r\nEnd Function\r\n"));
  file("hello.txt", "Hi <!--##=who##-->!\r\nbye<!--##@Title##-->");
  // A file that is no function is template text too: its code stands in a script block.
  file("plain.vbs", "<!--##\r\nFunction Plain()\r\n Plain = Hello(\"Plain\")\r\nEnd Function\r\n##-->");
  Ref<AGScript> host = initialised();
  ASSERT_EQ(engine().ProjErr, "");
  EXPECT_EQ(host->systemNames(), std::vector<std::string>{"Hello"});
  // Each text piece and expression is appended to the function's own return value. Because
  // override is set, the function ends by passing its result through USER_Hello when that exists.
  const std::string hello =
      "Function Hello(who)\r\n' start Hello(who)\r\n"
      "Hello=Hello&\"Hi \"\r\nHello=Hello&who\r\nHello=Hello&\"!bye\"\r\nHello=Hello&LANG.Phrase(\"Title\")\r\n"
      "' end Hello\r\n\r\nIf SCRPT.UserModuleExist(\"USER_Hello\") Then Hello=USER_Hello(Hello)\r\nEnd Function\r\n";
  // syscode.txt holds the generated Hello and then Plain's code taken out of its script block.
  EXPECT_EQ(test::readFile(dir_ / "out" / "syscode.txt"), hello + "\r\nFunction Plain()\r\n Plain = Hello(\"Plain\")\r\nEnd Function\r\n\r\n");
  // Plain calls Hello("Plain"), and USER_Hello wraps the result in angle brackets.
  EXPECT_EQ(host->BuildNewCode(page("zvScriptEngine = Plain()"), 0, 1000), "<Hi Plain!bye>");
}

TEST_F(ScriptHost, DevelopmentModeFailuresNameTheFile) {
  // Without prefix or suffix files the copy says so instead of holding the code.
  setting("SYSCODE", list(R"(<file value="f.txt" function="true" id="F" multiline="true" indent="true"/>)"));
  file("f.txt", "a\r\n\"b\"");
  Ref<AGScript> host = initialised();
  ASSERT_EQ(engine().ProjErr, "");
  // Without prefix and suffix files the function still loads, but the copy holds only this note.
  EXPECT_EQ(test::readFile(dir_ / "out" / "syscode.txt"), "'missing syscodeprefix or syscodesuffix");
  // Indented functions indent each line after a break, and only there.
  EXPECT_EQ(host->BuildNewCode(page("zvIndentWrk = \"  \" : zvScriptEngine = F()"), 0, 1000), "a\r\n  \"b\"");

  file("f.txt", "x<!--##=broken");
  host = initialised();
  // The template error names the file as it is written in the list.
  EXPECT_EQ(engine().ProjErr, "f.txt: ***Incomplete Block at line 1 column 2! Generation failed!");
  // The out folder gets a copy of the failing file that contains the error message.
  EXPECT_NE(test::readFile(dir_ / "out" / "f.txt").find("Generation failed!"), std::string::npos);

  engine().ProjErr.clear();
  file("f.txt", "<!--## If ##-->");
  host = initialised();
  // A syntax error in the generated code is reported with the listed file name in parentheses.
  EXPECT_EQ(engine().ProjErr.rfind("(f.txt) : VBScript Syntax Error" + CRLF, 0), 0u) << engine().ProjErr;

  engine().ProjErr.clear();
  setting("SYSCODE", file("notxml.xml", "this is not a list"));
  host = initialised();
  // A SYSCODE value that is not a list fails to load, with its full path in the message.
  EXPECT_EQ(engine().ProjErr, "Load syscode file " + (dir_ / "notxml.xml").string() + " failed!");

  engine().ProjErr.clear();
  setting("SYSCODE", "");
  setting("VALIDATECODE", (dir_ / "missing.xml").string());
  host = initialised();
  EXPECT_EQ(engine().ProjErr, "Load validate file " + (dir_ / "missing.xml").string() + " failed!");
}

TEST_F(ScriptHost, AMissingCodeFileIsShownAndLoadingGoesOn) {
  const std::string missing = (dir_ / "nowhere.vbs").string();
  // A code file that does not exist is shown in a box, ProjErr stays empty, and loading goes on.
  setting("USERCODE", missing);
  Ref<AGScript> host = initialised();
  EXPECT_EQ(engine().ProjErr, "");
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(dialogs->boxes[0].title, "Vevuriv Avazu");
  EXPECT_EQ(dialogs->boxes[0].prompt, "Vevuriv Avazu: Script file " + missing + " not found! Content not loaded!");
  EXPECT_TRUE(host->ModuleExist("LoadCurrent"));
}

TEST_F(ScriptHost, SyntaxErrorsInCommonCodeStopInitialisation) {
  setting("COMMONCODE", file("common.vbs", "Function LoadCurrent(\r\n"));
  Ref<AGScript> host = initialised();
  // A syntax error in the common code stops the rest of the loading, so no validation names are
  // read.
  EXPECT_EQ(engine().ProjErr.rfind("Vevuriv Avazu : VBScript Syntax Error" + CRLF, 0), 0u) << engine().ProjErr;
  // The host counts as initialised even though loading stopped early.
  EXPECT_TRUE(host->IsInitialized());  // initialised but incomplete, as ProjErr says
  EXPECT_TRUE(host->validationNames().empty());
}
