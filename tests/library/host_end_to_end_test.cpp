// From template to page: a control of a small template package is compiled into its script,
// and a script creates the script host by name, initialises it with the project, its database,
// the control list, the language phrases and the filters, validates the project and gets the
// page text of the list page of each of the project's two tables.
#include <gtest/gtest.h>

#include "generate/generation_context.h"
#include "generate/template_compiler.h"
#include "generate/work_folders.h"
#include "host/ag_script.h"
#include "host/host_fixture.h"
#include "library/library.h"
#include "template/diz_language.h"
#include "vbscript/host/script_control.h"

using namespace vareru;

namespace {

const char* kListTemplate =
    "<h1><!--##@ListOf##--> <!--##=HtmlEncode(TABLE.TblCaption)##--></h1>\r\n"
    "<table class=\"<!--##=CTRL.CtrlParm##-->\">\r\n"
    "<tr><!--## For Each f In TABLE.Fields ##--><th><!--##=f.FldCaption##--></th><!--## Next ##--></tr>\r\n"
    "</table>\r\n"
    "<p><!--##$ \"Rows\" ##-->: <!--##=PROJ.RecPerPage##--></p>\r\n";

const char* kLanguage =
    "<zoroduv.language><phrase id=\"ListOf\" value=\"List of\"/><phrase id=\"Rows\" value=\"Rows &amp; pages\"/>"
    "</zoroduv.language>";

// Drives the host the way a script of the front end does.
const char* kDriver =
    "Dim host, ctrls\n"
    "Function Start(folder)\n"
    "  Dim lang, filters\n"
    "  Set host = CreateObject(\"vareru.AGScript\")\n"
    "  Set ctrls = CreateObject(\"vareru.DIZControls\")\n"
    "  ctrls.LoadControls folder & \"/control.xml\"\n"
    "  Set lang = CreateObject(\"vareru.DIZLanguage\")\n"
    "  lang.Load folder & \"/lang.xml\"\n"
    "  Set filters = CreateObject(\"vareru.DIZFilter\")\n"
    "  filters.Load\n"
    "  host.Initialize PROJ, PROJ.db, ctrls, lang, filters\n"
    "  Start = host.Validate()\n"
    "End Function\n"
    "Function Page(tableName, text)\n"
    "  Dim c, t\n"
    "  Set c = ctrls(1)\n"
    "  Set t = PROJ.db.Tables(tableName)\n"
    "  Page = host.BuildNewCode(text, 2, 5000)\n"
    "End Function\n";

class EndToEnd : public test::HostFixture {};

}  // namespace

TEST_F(EndToEnd, AListControlBecomesThePageOfEachTable) {
  // The template package, unpacked where the run puts it.
  setTemplateFileName("shop.zip");
  PrepareWorkFolders(*project, "Script");
  const std::string folder = ScriptFolder();
  std::filesystem::create_directories(diskPath(folder));
  test::writeFile(diskPath(joinPath(folder, "control.xml")),
                  "<zoroduv.control date=\"d\" version=\"1.0\" desc=\"x\" author=\"a\">"
                  "<control id=\"list\" type=\"table\" ifiles=\"list.htm\" ofile=\"list\" oext=\"*\" parm=\"grid\"/>"
                  "</zoroduv.control>");
  test::writeFile(diskPath(joinPath(folder, "lang.xml")), kLanguage);
  test::writeFile(diskPath(joinPath(folder, "list.htm")), kListTemplate);
  project->setRecPerPage(20);

  // The run compiles the control with its phrases resolved.
  GenerationContext& context = generationContext(*project);
  ASSERT_TRUE(context.controls->LoadControls(joinPath(folder, "control.xml")));
  ASSERT_TRUE(engineLanguage()->Load(joinPath(folder, "lang.xml")));
  DIZControl& list = *context.controls->items()[0];
  CompileControl(context, list, TempScriptPath(list));
  ASSERT_EQ(engine().ProjErr, "");
  const std::string script = test::readFile(diskPath(TempScriptPath(list)));

  // A script creates the host by name and asks it for the pages.
  vbs::ScriptControl sc;
  sc.setClassFactory(&libraryClasses());
  sc.AddObject("PROJ", project);
  Ref<vbs::ScriptModule> driver = sc.Modules().Add("Driver");
  driver->AddCode(kDriver);
  ASSERT_TRUE(toBool(driver->Run("Start", {Variant(folder)}))) << engine().ProjErr;
  EXPECT_EQ(toString(driver->Run("Page", {Variant("Orders"), Variant(script)})),
            "<h1>List of Orders</h1>\r\n"
            "<table class=\"grid\">\r\n"
            "<tr><th>Order ID</th><th>Customer ID</th><th>Total</th><th>Shipped</th></tr>\r\n"
            "</table>\r\n"
            "<p>Rows & pages: 20</p>\r\n");
  EXPECT_EQ(toString(driver->Run("Page", {Variant("Customers"), Variant(script)})),
            "<h1>List of Customers</h1>\r\n"
            "<table class=\"grid\">\r\n"
            "<tr><th>Customer ID</th><th>Name</th></tr>\r\n"
            "</table>\r\n"
            "<p>Rows & pages: 20</p>\r\n");
  EXPECT_EQ(engine().ProjErr, "");
}
