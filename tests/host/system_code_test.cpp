// The built-in system and validation code: what the functions templates call return for a
// project with two tables, and the project settings the checks refuse.
#include <gtest/gtest.h>

#include "host/ag_script.h"
#include "host/host_fixture.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"
#include "vbscript/host/script_control.h"

using namespace vareru;

namespace {

// Fixture for evaluating the built-in System script module against the shop project, with a known
// current control, table and field already chosen.
class SystemCode : public test::HostFixture {
 protected:
  // Order matters. HostFixture::SetUp must build the project and controls before Initialize, and
  // Initialize must leave ProjErr empty before the selections are made. Control 1, table Orders
  // and its field Total are then made current, and LoadCurrent runs last, after they are chosen.
  // That is what TableCaption(), FieldCaption() and Controls.curIndex report in the tests.
  void SetUp() override {
    HostFixture::SetUp();
    host = makeRef<AGScript>();
    host->Initialize(project, project->db(), controls, makeRef<DIZLanguage>(), makeRef<DIZFilter>());
    ASSERT_EQ(engine().ProjErr, "");
    controls->Item(1);
    Ref<DIZTables> tables = project->db()->tables();
    tables->Item(Variant("Orders"));
    tables->find("Orders")->Fields()->SetItem(Variant("Total"));
    system()->Run("LoadCurrent", {Variant(int16_t{2})});
  }
  // Looks up the module by name on each call, so every test reaches the same "System" module of
  // this fixture's host.
  Ref<vbs::ScriptModule> system() { return host->engineControl().Modules().Item("System"); }
  // A script error comes back as "error: " plus its description rather than propagating. A failing
  // expression therefore shows up as a mismatched value in the EXPECT output.
  std::string eval(const std::string& expr) {
    try {
      return toString(system()->Eval(expr));
    } catch (const AutoError& e) {
      return "error: " + e.description();
    }
  }
  // Dereferences find() without a check; Orders always exists because shopProject creates it.
  DIZTable& table_orders() { return *project->db()->tables()->find("Orders"); }
  Ref<AGScript> host;
};

// Fixture for the host's Validate checks; each test edits the project and validates it again.
class BuiltInValidation : public test::HostFixture {
 protected:
  // Validates the project as the run does; "" when it passes, else the message.
  std::string validate() {
    // Initialize and Validate both report through ProjErr, so it is cleared first to keep a
    // message from an earlier call from leaking into this result.
    engine().ProjErr.clear();
    // A new host on every call, so settings changed since the last validate() are the ones
    // checked.
    auto host = makeRef<AGScript>();
    host->Initialize(project, project->db(), controls, makeRef<DIZLanguage>(), makeRef<DIZFilter>());
    // The "init: " prefix tells a failed Initialize apart from a message that Validate refused.
    if (!engine().ProjErr.empty()) return "init: " + engine().ProjErr;
    return host->Validate() ? std::string() : engine().ProjErr;
  }
  DIZTable& table(const std::string& name) { return *project->db()->tables()->find(name); }
};

}  // namespace

// Expressions are written in VBScript inside C++ literals, so quotes are doubled twice. For
// example, SqlLiteral("O'Brien") doubles the apostrophe and wraps the result, giving 'O''Brien'.
TEST_F(SystemCode, EncodingsAndLiterals) {
  const struct {
    const char* expr;
    const char* result;
  } cases[] = {
      {"HtmlEncode(\"<a href='x'>\"\"&\"\"</a>\")", "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;"},
      {"HtmlEncode(Null)", ""},
      {"UrlEncode(\"a b&c/ü€~\")", "a%20b%26c%2F%C3%BC%E2%82%AC~"},
      {"SqlLiteral(\"O'Brien\")", "'O''Brien'"},
      {"AspString(\"say \"\"hi\"\"\" & vbCrLf & \"bye\")", "\"say \"\"hi\"\"\" & vbCrLf & \"bye\""},
      {"AspString(\"\")", "\"\""},
      {"JsString(\"</script>\" & vbLf & \"'\\\"\"\")", "\"\\x3C/script\\x3E\\n\\'\\\\\\\"\""},
      {"SafeName(\"2005 Sales-%\")", "x2005_Sales__"},
      {"Include_File(\"header.asp\", \"\")", "<!--#include file=\"header.asp\"-->"},
      {"Include_File(\" /inc/db.asp \", \"Virtual\")", "<!--#include virtual=\"/inc/db.asp\"-->"},
      {"Include_File(\"\", \"virtual\")", ""},
  };
  // Streams the expression so a failure names the case that broke.
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.result) << c.expr;
}

// zvIndentWrk is a module-level variable read by IndentText. The indent goes after every break but
// not before the first line, and both CRLF and LF breaks come out as CRLF.
TEST_F(SystemCode, IndentationOfTildeBlocks) {
  system()->ExecuteStatement("zvIndentWrk = \"    \"");
  EXPECT_EQ(eval("IndentText(\"a\" & vbCrLf & \"b\" & vbLf & \"c\")"), "a\r\n    b\r\n    c");
  // IndentLines with a level of 1 prefixes each line, including the first, with two spaces.
  EXPECT_EQ(eval("IndentLines(\"a\" & vbCrLf & \"b\", 1)"), "  a\r\n  b");
  // With an empty indent, IndentText leaves the text unchanged.
  system()->ExecuteStatement("zvIndentWrk = \"\"");
  EXPECT_EQ(eval("IndentText(\"a\" & vbCrLf & \"b\")"), "a\r\nb");
}

// The bracket quote characters make QuotedTableName give [Orders] and double a closing bracket
// inside a name: Odd]Name becomes [Odd]]Name].
TEST_F(SystemCode, TablesAndFieldsOfTheModel) {
  project->db()->setDBQuoteS("[");
  project->db()->setDBQuoteE("]");
  table_orders().setTblCaption("");
  // The key mixes bracket and double-quote quoting. KeyFieldNames still yields the bare OrderID
  // and CustomerID, and UBound is 1 because the array is zero-based.
  table_orders().setTblKey("[OrderID],\"CustomerID\"");
  const struct {
    const char* expr;
    const char* result;
  } cases[] = {
      {"TableCaption()", "Orders"},  // an empty caption falls back on the name
      {"TableCaptionOf(GetTable(\"Customers\"))", "Customers"},
      {"TableVar()", "Orders"},
      {"QuotedTableName()", "[Orders]"},
      {"QuoteName(\"Odd]Name\")", "[Odd]]Name]"},
      {"Join(KeyFieldNames(), \",\")", "OrderID,CustomerID"},
      {"UBound(KeyFields())", "1"},
      {"KeyFields()(1).FldName", "CustomerID"},
      {"TableHasKey()", "True"},
      {"KeyCount()", "2"},
      {"TableExists(\"orders\")", "False"},  // names are exact
      {"GetTable(\"Nope\") Is Nothing", "True"},
      {"UBound(GeneratedTables())", "1"},
      {"FieldCaption()", "Total"},
      {"FieldVar()", "x_Total"},
      {"QuotedFieldName()", "[Total]"},
      {"FieldClass()", "1"},
      {"FieldClassOf(GetField(\"Shipped\"))", "4"},
      {"FieldIsKey()", "False"},
      {"FieldIsKeyOf(GetField(\"OrderID\"))", "True"},
      {"UBound(FieldsWhere(\"FldList\"))", "3"},
      {"FieldExistsOf(TABLE, \"Total\")", "True"},
      {"PhraseOr(\"NoSuchPhrase\", \"fallback\")", "fallback"},
      {"ProjectSetting(\"ProjName\")", "shop"},
      {"IsEmpty(ProjectSetting(\"Nope\"))", "True"},
      {"PageName(\"list\")", "Orderslist.asp"},
      {"PageNameOf(Nothing, \"menu\")", "menu.asp"},
      {"PageName(\"nope\")", ""},
      {"Controls.curIndex", "1"},  // looking up page names leaves the current control
  };
  // After the loop, the check below confirms that GetTable lookups did not move the current table.
  for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.result) << c.expr;
  // Looking tables up leaves the current table where the loop put it.
  EXPECT_EQ(project->db()->tables()->curName(), "Orders");
}

// Each tag-value line is "value,label", and both indexes are zero-based. (1)(1) is the label of
// the second line, "No". The comma-less "Maybe" sits at (2)(0). A field without tag values gives
// an empty array, so UBound is -1.
TEST_F(SystemCode, ValueListsOfFields) {
  DIZField& shipped = *table_orders().Fields()->find("Shipped");
  shipped.setFldTagValues("1,Yes\r\n0,No\r\nMaybe");
  EXPECT_EQ(eval("TagValuesOf(GetField(\"Shipped\"))(1)(1)"), "No");
  EXPECT_EQ(eval("TagValuesOf(GetField(\"Shipped\"))(2)(0)"), "Maybe");
  EXPECT_EQ(eval("UBound(TagValuesOf(GetField(\"Total\")))"), "-1");
}

// Baseline: the fixture project as built passes every check.
TEST_F(BuiltInValidation, AProjectReadyToGeneratePasses) { EXPECT_EQ(validate(), ""); }

// Each block breaks one setting, checks the exact message, then restores the setting so that the
// next check sees an otherwise valid project.
TEST_F(BuiltInValidation, EachCheckRefusesWhatThePagesCannotWorkWith) {
  project->setDestination("");
  EXPECT_EQ(validate(),
            "Vevuriv Avazu: No destination folder! Please set the folder the application is generated into.");
  project->setDestination((dir_ / "out").string());

  table("Orders").setTblGen(false);
  table("Customers").setTblGen(false);
  EXPECT_EQ(validate(), "Vevuriv Avazu: No table is selected for generation! Please select at least one table.");
  // A table that is not generated still counts when it has always-generated units set.
  table("Customers").setTblSysGenUnits("list");  // always-generated pages count
  EXPECT_EQ(validate(), "");
  table("Customers").setTblGen(true);
  table("Orders").setTblGen(true);

  // With no key, the table is refused while any of its five key-dependent pages is on. Once the
  // loop turns all five off through the bag, the table passes.
  table("Orders").setTblKey("");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Table \"Orders\" has no key! Please set its key fields, or turn off its view, "
                        "edit, copy, delete and inline edit pages.");
  for (const char* page : {"TblView", "TblEdit", "TblCopy", "TblDelete", "TblInlineEdit"})
    table("Orders").bag().at(page).setValue(Variant(false));
  EXPECT_EQ(validate(), "");  // a list-only table needs no key
  // The key is given as [Nope], but the message names the bare field Nope.
  table("Orders").setTblKey("[Nope]");
  EXPECT_EQ(validate(),
            "Vevuriv Avazu: Key field \"Nope\" of table \"Orders\" does not exist! Please check the table's key.");
  table("Orders").setTblKey("OrderID");
}

// A security type of "Table" turns security on. A user table or a login name is then required. A
// named user table must exist, its login field must be set, and the password and user-level fields
// must exist in it. The user-level field is set on the database, not the project.
TEST_F(BuiltInValidation, SecuritySettingsMustNameExistingFields) {
  project->setSecType("Table");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Security is on but neither a user table nor a login name is set! Please set "
                        "the user table or the administrator's login.");
  project->setSecLoginID("admin");
  EXPECT_EQ(validate(), "");
  project->setSecTbl("Users");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Security table \"Users\" does not exist! Please check the security settings.");
  project->setSecTbl("Customers");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Security setting SecLoginIDFld is empty! Please select the field of table "
                        "\"Customers\" that holds it.");
  project->setSecLoginIDFld("Name");
  project->setSecPasswdFld("Password");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Security field \"Password\" (SecPasswdFld) does not exist in table "
                        "\"Customers\"! Please check the security settings.");
  // CustomerID is used as the password field only because it exists in Customers.
  project->setSecPasswdFld("CustomerID");
  project->db()->setSecUserLevelFld("Level");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Security field \"Level\" (SecUserLevelFld) does not exist in table "
                        "\"Customers\"! Please check the security settings.");
  project->db()->setSecUserLevelFld("");
  EXPECT_EQ(validate(), "");
}

// The master/detail fields and a lookup's display field are each checked against the table they
// name.
TEST_F(BuiltInValidation, LinksBetweenTablesMustExist) {
  table("Orders").setTblMasterTbl("Customers");
  table("Orders").setTblMasterFld("CustomerID");
  table("Orders").setTblDetailFld("CustomerID");
  EXPECT_EQ(validate(), "");
  table("Orders").setTblDetailFld("Cust");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Detail field \"Cust\" does not exist in table \"Orders\"! Please check the "
                        "project settings.");
  table("Orders").setTblDetailFld("CustomerID");
  DIZField& customer = *table("Orders").Fields()->find("CustomerID");
  customer.setFldTagLnkTbl("Customers");
  customer.setFldTagLnkFld("CustomerID");
  customer.setFldTagLnkDisplay("Title");
  EXPECT_EQ(validate(), "Vevuriv Avazu: Lookup field \"Title\" of field \"Orders.CustomerID\" does not exist in table "
                        "\"Customers\"! Please check the project settings.");
  customer.setFldTagLnkDisplay("Name");
  EXPECT_EQ(validate(), "");
}
