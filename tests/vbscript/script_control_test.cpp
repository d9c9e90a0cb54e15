// The script-control interface as the script host uses it, and host objects reached
// late-bound from scripts.
#include <gtest/gtest.h>

#include "core/member_table.h"
#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// A host object with a default indexed property, a method that writes back an argument, a
// read-write property and an enumeration.
class Catalog : public AutoClass<Catalog> {
 public:
  // The table is built on first use as a function-local static and is shared by every Catalog.
  // Because Item is the default, cat(1) reads Item(1) and cat(0) = "z" calls setItem.
  static const MemberTable& members() {
    static const MemberTable t("Catalog", {
        prop("Item", &Catalog::Item, &Catalog::setItem).asDefault(),
        prop("Title", &Catalog::Title, &Catalog::setTitle),
        prop("Count", &Catalog::Count),
        method("Double", &Catalog::Double),
        method("Self", &Catalog::Self),
    });
    return t;
  }
  // The index starts at 0 and is checked by at(), so only 0 to 2 are valid for the three starting
  // items.
  std::string Item(int32_t i) const { return items.at(static_cast<size_t>(i)); }
  void setItem(int32_t i, std::string v) { items.at(static_cast<size_t>(i)) = std::move(v); }
  std::string Title() const { return title; }
  void setTitle(std::string t) { title = std::move(t); }
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  // The argument is taken by reference, so a script variable passed to Double gets the new value
  // back. For example, n = 21 becomes 42.
  void Double(Variant& v) { v = Variant(toLong(v) * 2); }
  // This returns a new reference to the same object, which is why "cat Is cat.Self" is True.
  Ref<Catalog> Self() { return Ref<Catalog>(this); }
  // For Each walks a list of Variants copied from items at the moment newEnum is called.
  Ref<AutoEnumerator> newEnum() override {
    return makeRef<ListEnumerator>(std::vector<Variant>(items.begin(), items.end()));
  }
  std::vector<std::string> items{"a", "b", "c"};
  std::string title = "T";
};

TEST(ScriptControl, NamedObjectsAreReachableLateBoundFromEveryModule) {
  ScriptControl sc;
  auto cat = makeRef<Catalog>();
  // The object is added as "CAT" while the script writes cat and Cat, so names are matched without
  // regard to case.
  sc.AddObject("CAT", cat);
  Ref<ScriptModule> m = sc.Modules().Add("System");
  m->AddCode(
      "Function Walk()\n"
      "  Dim x, s : For Each x In cat : s = s & x : Next\n"
      "  Walk = s & cat(1) & cat.Item(2) & Cat.Count & TypeName(cat) & (cat Is cat.Self)\n"
      "End Function\n"
      "Function Change()\n"
      "  cat(0) = \"z\" : cat.Title = \"New\"\n"
      "  Dim n : n = 21 : cat.Double n\n"
      "  With cat : .Title = .Title & \"!\" : End With\n"
      "  Change = n\n"
      "End Function");
  // Trace: "abc" comes from For Each, "b" from cat(1), "c" from cat.Item(2), "3" from Count,
  // "Catalog" from TypeName and "True" from the Is test.
  EXPECT_EQ(toString(m->Run("Walk")), "abcbc3CatalogTrue");
  EXPECT_EQ(toLong(m->Run("Change")), 42);
  EXPECT_EQ(cat->items[0], "z");
  EXPECT_EQ(cat->title, "New!");
  // The module added as "Other" is found as "other". It sees "New!" because all modules reach the
  // same Catalog.
  sc.Modules().Add("Other")->AddCode("Function T() : T = CAT.Title : End Function");
  EXPECT_EQ(toString(sc.Modules().Item("other")->Run("T")), "New!");
}

TEST(ScriptControl, AddObjectWithMembersMakesThemGlobalNames) {
  ScriptControl sc;
  // With the third argument set to true, the object's members become global names, so Title and
  // Count work without "CAT.".
  sc.AddObject("CAT", makeRef<Catalog>(), true);
  sc.AddCode("Function F() : Title = \"x\" : F = Title & Count : End Function");
  EXPECT_EQ(toString(sc.Run("F")), "x3");
}

TEST(ScriptControl, ModulesAreSeparateNameSpacesThatKeepTheirVariables) {
  ScriptControl sc;
  Ref<ScriptModule> a = sc.Modules().Add("A");
  Ref<ScriptModule> b = sc.Modules().Add("B");
  a->AddCode("Dim counter : counter = 10\nFunction Next1() : counter = counter + 1 : Next1 = counter : End Function");
  b->AddCode("Function Next1() : Next1 = counter : End Function");
  EXPECT_EQ(toLong(a->Run("Next1")), 11);
  EXPECT_EQ(toLong(a->Run("Next1")), 12);
  // B has no counter of its own, so the name is undeclared there and reads as Empty.
  EXPECT_TRUE(b->Run("Next1").isEmpty());
  // Statements added later see the module's variables and procedures.
  a->AddCode("counter = counter * 2");
  // After the last Run, counter was 12. Doubling gives 24, and Next1 adds 1 to give 25.
  EXPECT_EQ(toLong(a->Run("Next1")), 25);
  // The Global module is there before any module is added.
  EXPECT_EQ(sc.Modules().Count(), 3);  // Global, A, B
}

TEST(ScriptControl, ProcedureAddedAgainReplacesTheEarlierOne) {
  ScriptControl sc;
  Ref<ScriptModule> m = sc.Modules().Add("System");
  m->AddCode("Function zvScriptEngine() : zvScriptEngine = \"one\" : End Function\nSub Helper : End Sub");
  m->AddCode("Function Caller() : Caller = zvScriptEngine() : End Function");
  EXPECT_EQ(toString(m->Run("Caller")), "one");
  // Caller was compiled before this and still gets "two", so calls find the procedure by name when
  // they run. Procedures keeps each name once, in the order it was first defined.
  m->AddCode("Function zvScriptEngine()\n zvScriptEngine = \"two\"\nEnd Function");
  EXPECT_EQ(toString(m->Run("Caller")), "two");
  EXPECT_EQ(m->Procedures(), (std::vector<std::string>{"zvScriptEngine", "Helper", "Caller"}));
}

TEST(ScriptControl, RunPassesArgumentsAndReturnsTheResult) {
  ScriptControl sc;
  sc.AddCode("Function LoadCurrent(bInitType) : LoadCurrent = bInitType * 2 : End Function\nSub Nothing1 : End Sub");
  EXPECT_EQ(toLong(sc.Run("LoadCurrent", {Variant(int16_t{2})})), 4);
  EXPECT_TRUE(sc.Run("Nothing1").isEmpty());
  // After each failed Run, Error() holds the number of that failure.
  EXPECT_THROW(sc.Run("LoadCurrent"), AutoError);
  EXPECT_EQ(sc.Error().Number, 450);
  EXPECT_THROW(sc.Run("Missing"), AutoError);
  EXPECT_EQ(sc.Error().Number, 35);
}

TEST(ScriptControl, SyntaxErrorFailsTheCallAndLeavesTheModuleUsable) {
  ScriptControl sc;
  Ref<ScriptModule> m = sc.Modules().Add("System");
  m->AddCode("Function Good() : Good = 1 : End Function");
  EXPECT_THROW(m->AddCode("Function zvScriptEngine()\nIf x Then\nEnd Function"), AutoError);
  EXPECT_EQ(sc.Error().Number, 1012);  // Expected 'If'
  EXPECT_EQ(sc.Error().Line, 3);
  EXPECT_EQ(sc.Error().Text, "End Function");
  EXPECT_EQ(toLong(m->Run("Good")), 1);
  // A Run that succeeds clears Error() back to 0.
  EXPECT_EQ(sc.Error().Number, 0);
}

TEST(ScriptControl, ResetDiscardsModulesCodeAndObjects) {
  ScriptControl sc;
  sc.AddObject("CAT", makeRef<Catalog>());
  Ref<ScriptModule> m = sc.Modules().Add("System");
  m->AddCode("Function F() : F = 1 : End Function");
  // Reset discards the module held in m, so running through m throws. Only the Global module is
  // left.
  sc.Reset();
  EXPECT_THROW(m->Run("F"), AutoError);  // the old module is gone
  EXPECT_EQ(sc.Modules().Count(), 1);
  sc.AddCode("Function G() : G = TypeName(CAT) : End Function");
  EXPECT_EQ(toString(sc.Run("G")), "Empty");  // an undeclared name now
}

TEST(ScriptControl, ClassInstancesAreAutomationObjectsForTheHost) {
  ScriptControl sc;
  sc.AddCode(
      "Dim log\n"
      "Class Person\n"
      "  Public Name\n"
      "  Private Sub Class_Terminate() : log = log & \"bye \" & Name : End Sub\n"
      "  Public Function Greet(other) : Greet = \"hi \" & other & \" from \" & Name : End Function\n"
      "End Class\n"
      "Function Make(n) : Set Make = New Person : Make.Name = n : End Function\n"
      "Function GetLog() : GetLog = log : End Function");
  // An instance of a script class comes back as an AutoObject, whose members are reached by name
  // without regard to case.
  Variant p = sc.Run("Make", {Variant("Ann")});
  ASSERT_TRUE(p.isObject());
  AutoObject* o = p.objectValue();
  EXPECT_EQ(o->typeName(), "Person");
  EXPECT_EQ(toString(o->call("Greet", {Variant("Bob")})), "hi Bob from Ann");
  o->let("Name", Variant("Cy"));
  EXPECT_EQ(toString(o->get("name")), "Cy");
  EXPECT_EQ(toString(sc.Run("GetLog")), "");
  // Clearing p drops the host's last reference, which runs Class_Terminate and appends "bye Cy" to
  // log.
  p = Variant();
  EXPECT_EQ(toString(sc.Run("GetLog")), "bye Cy");
}

TEST(ScriptControl, InstancesKeptAcrossResetFailCleanly) {
  ScriptControl sc;
  sc.AddObject("CAT", makeRef<Catalog>());
  sc.AddCode(
      "Dim g : g = 5\n"
      "Class K\n"
      "  Function Title() : Title = CAT.Title : End Function\n"
      "  Function Global() : Global = g : End Function\n"
      "End Class\n"
      "Function Make() : Set Make = New K : End Function");
  Variant k = sc.Run("Make");
  EXPECT_EQ(toString(k.objectValue()->call("Title")), "T");
  // After Reset, a call that reaches CAT throws. The instance's read of g, a global now discarded,
  // gives Empty.
  sc.Reset();
  EXPECT_THROW(k.objectValue()->call("Title"), AutoError);
  EXPECT_TRUE(k.objectValue()->call("Global").isEmpty());
}

TEST(ScriptControl, EvalAndTheAutomationFace) {
  // The engine is made through makeRef so that the same object can also be used through its
  // AutoObject face.
  auto sc = makeRef<ScriptControl>();
  sc->AddCode("Dim x : x = 6");
  EXPECT_EQ(toLong(sc->Eval("x * 7")), 42);
  AutoObject& o = *sc;
  EXPECT_EQ(toString(o.get("Language")), "VBScript");
  o.call("AddCode", {Variant("Function Sq(n) : Sq = n * n : End Function")});
  EXPECT_EQ(toLong(o.call("Run", {Variant("Sq"), Variant(int16_t{9})})), 81);
  EXPECT_THROW(sc->setLanguage("JScript"), AutoError);
}

}  // namespace
