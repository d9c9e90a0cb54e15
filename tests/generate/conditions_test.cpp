// The condition language of control files: terms over the control, project, database, table
// and field, system functions, and the rule that a failure makes a condition hold.
#include <gtest/gtest.h>

#include "generate/conditions.h"
#include "generate/generation_context.h"
#include "host/ag_script.h"
#include "host/host_fixture.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"

using namespace vareru;

namespace {

class Conditions : public test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    context = &generationContext(*project);
    context->controls = controls;
    controls->Item(1);  // "list", type "table", space true, overwrite true
  }
  void TearDown() override {
    setSharedScriptHost(nullptr);
    HostFixture::TearDown();
  }
  bool holds(const std::string& cond) { return EvaluateCondition(*context, cond); }
  DIZTable& table(const std::string& name) { return *project->db()->tables()->find(name); }
  GenerationContext* context = nullptr;
};

}  // namespace

TEST_F(Conditions, TermsOverTheControlAndTheProject) {
  project->setProjName("MyShop");
  project->setRecPerPage(20);
  const struct {
    const char* cond;
    bool result;
  } cases[] = {
      {"", true},
      {"nonsense, a/b/c, a/b/c/d/e", true},  // malformed terms are ignored
      {"ctrl/ctrltype/eq/table", true},
      {"ctrl/ctrltype/eq/Table", false},  // texts compare with letter case
      {"CTRL/CtrlType/EQ/'table'", true},  // names in any case; quotes stripped from ctrl values
      {"ctrl/ctrlparm/eq/list|grid", true},
      {"ctrl/unknownkey/eq/x", true},       // keys outside the table are ignored
      {"ctrl/ctrltype/xx/anything", true},  // unknown operators always hold
      {"proj/ProjName/ne/MyShop|B", true},  // ne holds when any one value differs
      {"proj/ProjName/ne/MyShop", false},
      {"proj/ProjName/in/shop", true},
      {"proj/ProjName/ni/shop", false},
      {"proj/ProjName/ni/xyz", true},
      {"proj/RecPerPage/gt/5", true},  // numbers compare as numbers, not texts
      {"proj/RecPerPage/lt/100", true},
      {"proj/RecPerPage/ge/21", false},
      {"proj/RecPerPage/le/20", true},
      {"ctrl/ctrltype/eq/table, proj/ProjName/eq/Other", false},  // terms are joined by AND
      {"proj/ProjName/eq/Other, ctrl/ctrltype/eq/table", false},
      {" custom: NoHost/String/eq/x ", false},  // without a host a function gives ""
      {"proj/ProjName/ eq /nobody", true},      // parts are not trimmed: " eq " is no operator
      {"custom:NoHost/String/eq/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.cond), c.result) << c.cond;
}

TEST_F(Conditions, BooleanControlKeysReadTheValuesAnAuthorWrites) {
  controls->Item(2);  // "menu": space false, overwrite true
  const struct {
    const char* cond;
    bool result;
  } cases[] = {
      {"ctrl/ctrlspace/eq/False", true},  {"ctrl/ctrlspace/eq/false", true}, {"ctrl/ctrlspace/eq/0", true},
      {"ctrl/ctrlspace/eq/True", false},  {"ctrl/ctrloverwrite/eq/True", true},
      {"ctrl/ctrloverwrite/eq/true", true}, {"ctrl/ctrloverwrite/eq/1", true}, {"ctrl/ctrloverwrite/eq/-1", true},
      {"ctrl/ctrloverwrite/eq/\"True\"", true},
      {"ctrl/ctrloverwrite/eq/yes", false},  // not a Boolean: equal to neither value
      {"ctrl/ctrloverwrite/ne/yes", true},   {"ctrl/ctrloverwrite/ne/True", false},
      {"ctrl/ctrloverwrite/in/ru", true},    // containment reads the value as "True"
      {"ctrl/ctrlgen/eq/False", true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.cond), c.result) << c.cond;
}

TEST_F(Conditions, TableAndFieldTermsFollowTheLoop) {
  // Without a current table a table term is ignored; without a current field a field term
  // makes the whole condition hold, the terms after it included.
  EXPECT_TRUE(holds("table/TblGen/eq/False"));
  EXPECT_FALSE(holds("table/TblGen/eq/False, proj/ProjName/eq/nobody"));
  EXPECT_TRUE(holds("field/FldGenerate/eq/True, proj/ProjName/eq/nobody"));

  DIZTable& orders = table("Orders");
  context->CurrentTable = Ref<DIZTable>(&orders);
  orders.setTblRecPerPage(10);
  orders.setTblRecPerRow(10);
  EXPECT_TRUE(holds("table/TblGen/eq/True"));
  EXPECT_TRUE(holds("table/TblGen/eq/true"));  // the listed value becomes a Boolean
  EXPECT_TRUE(holds("table/TblRecPerPage/eq/%TblRecPerRow"));
  EXPECT_TRUE(holds("table/TblRecPerPage/eq/ %TblRecPerRow"));
  orders.setTblRecPerRow(3);
  EXPECT_FALSE(holds("table/TblRecPerPage/eq/%TblRecPerRow"));
  EXPECT_TRUE(holds("table/TblRecPerPage/eq/%NoSuchSetting, proj/ProjName/eq/nobody"));
  EXPECT_TRUE(holds("table/TblName/eq/Orders"));
  EXPECT_TRUE(holds("db/DBName/eq/db"));

  context->CurrentField = Ref<DIZField>(orders.Fields()->find("Total"));
  EXPECT_TRUE(holds("field/FldType/eq/6"));
  EXPECT_FALSE(holds("field/FldType/eq/5|7"));
  EXPECT_TRUE(holds("field/FldType/ge/5, field/FldName/eq/Total"));
}

TEST_F(Conditions, AnyFailureMakesTheWholeConditionHold) {
  const char* cases[] = {
      "proj/NoSuchSetting/eq/x, proj/ProjName/eq/nobody",  // a setting the project does not have
      "proj/RecPerPage/eq/notanumber, proj/ProjName/eq/nobody",  // a value that does not convert
      "proj/ProjName/eq/nobody, proj/NoSuchSetting/eq/x",  // ... unless a term before it fails first
  };
  EXPECT_TRUE(holds(cases[0]));
  EXPECT_TRUE(holds(cases[1]));
  EXPECT_FALSE(holds(cases[2]));
  // No current control for a control term.
  auto fresh = makeRef<DIZControls>();
  context->controls = fresh;
  EXPECT_TRUE(holds("ctrl/ctrltype/eq/nothing"));
}

TEST_F(Conditions, CustomTermsAskTheScriptHost) {
  setting("COMMONCODE", file("common.vbs", std::string(kDefaultCommonCode) +
                                               "Function Pages()\r\n Pages = 12\r\nEnd Function\r\n"
                                               "Function Broken()\r\n Broken = 1 / 0\r\nEnd Function\r\n"));
  auto host = makeRef<AGScript>();
  setSharedScriptHost(host);
  host->Initialize(project, project->db(), controls, makeRef<DIZLanguage>(), makeRef<DIZFilter>());
  ASSERT_EQ(engine().ProjErr, "");
  project->db()->tables()->Item(Variant("Orders"));
  EXPECT_EQ(CallSystemFunction("TableCaption"), "Orders");
  EXPECT_TRUE(holds("custom:TableCaption/String/eq/Orders"));
  EXPECT_TRUE(holds("CUSTOM: Pages/Long/gt/9"));
  EXPECT_FALSE(holds("custom:Pages/Long/gt/12"));
  EXPECT_TRUE(holds("custom:TableHasKey/Boolean/eq/True"));
  // A function that fails counts as the empty text; the host reports it.
  EXPECT_EQ(CallSystemFunction("Broken"), "");
  EXPECT_NE(engine().ProjErr.find("in module \"Broken\""), std::string::npos);
  EXPECT_EQ(dialogs->boxes.size(), 2u);
}

TEST_F(Conditions, ResolveConditionValueConvertsToTheSettingsType) {
  AGProperties& bag = project->bag();
  EXPECT_EQ(ResolveConditionValue(bag, "12", "Integer").type(), VT::Integer);
  EXPECT_EQ(toString(ResolveConditionValue(bag, "'quoted'", "String")), "quoted");
  EXPECT_EQ(toString(ResolveConditionValue(bag, "%ProjName", "String")), "shop");
  EXPECT_THROW(ResolveConditionValue(bag, "%Nope", "String"), AutoError);
  EXPECT_THROW(ResolveConditionValue(bag, "abc", "Boolean"), AutoError);
}
