// Control files: loading every value where it belongs, the errors of bad files, and the list
// operations by which extension control files are merged.
#include <gtest/gtest.h>

#include "core/class_factory.h"
#include "core/engine_state.h"
#include "template/diz_controls.h"
#include "raised.h"
#include "test_env.h"

using namespace vareru;

namespace {

const std::string kFixtures = std::string(VARERU_TEST_FIXTURES) + "/template";

// Writes one control file and returns its path. The first word of root is the element name,
// repeated in the closing tag, and the rest are its attributes; the default root carries all four
// attributes a valid file needs, giving <zoroduv date="d" ...>body</zoroduv>.
std::string controlFile(const std::string& name, const std::string& body,
                        const std::string& root = R"(zoroduv date="d" version="1.0" desc="x" author="a")") {
  const auto dir = test::freshDir("controls");
  const auto path = dir / name;
  // A root with no space makes find return npos, and substr then takes the whole string as the
  // name.
  std::string rootName = root.substr(0, root.find(' '));
  test::writeFile(path, "<" + root + ">" + body + "</" + rootName + ">");
  return path.string();
}

// Builds a key session with the given value and file, enough for the list operations, which match
// on the value.
Ref<DIZSession> session(const std::string& value, const std::string& extra = "") {
  auto s = makeRef<DIZSession>();
  s->setSessValue(value);
  s->setSessType("key");
  s->setSessIFile(extra);
  return s;
}

// The sessions in these tests have distinct values, mostly one letter long, so the joined string
// spells the list's order.
std::string valuesOf(const DIZSessions& list) {
  std::string out;
  for (const auto& s : list.items()) out += s->SessValue();
  return out;
}

}  // namespace

TEST(DIZControls, LoadsEveryValueOfARealControlFile) {
  // Cleared first so the check below sees only what this load writes.
  engine().ProjErr.clear();
  auto controls = makeRef<DIZControls>();
  ASSERT_TRUE(controls->LoadControls(kFixtures + "\\package\\control.xml"));  // either separator works
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_EQ(controls->ProdDate(), "2024-03-01");
  EXPECT_EQ(controls->ProdVersion(), "3.1.0");
  EXPECT_EQ(controls->ProdDesc(), "Default ASP template");
  EXPECT_EQ(controls->ProdAuthor(), "Vareru team");
  ASSERT_EQ(controls->Count(), 5);

  const DIZControl& list = *controls->items()[0];
  EXPECT_EQ(list.CtrlID(), "list");
  EXPECT_EQ(list.CtrlType(), "table");
  EXPECT_EQ(list.CtrlIFiles(), "list.htm");
  EXPECT_EQ(list.CtrlIFolder(), "");
  EXPECT_EQ(list.CtrlOFile(), "list");
  EXPECT_EQ(list.CtrlOExt(), ".asp");
  // Folders come back with backslashes and a single trailing backslash, the form
  // NormalizeControlFolder produces.
  EXPECT_EQ(list.CtrlOFolder(), "pages\\list\\");
  EXPECT_EQ(list.CtrlCond(), "table:TblList=True");
  EXPECT_EQ(list.CtrlTagExt(), "_l");
  EXPECT_EQ(list.CtrlParm(), "grid");
  EXPECT_FALSE(list.CtrlSpace());
  EXPECT_TRUE(list.CtrlOverwrite());
  EXPECT_FALSE(list.CtrlGen());

  // Sessions stay in file order, with attributes read into their fields as written.
  Ref<DIZSessions> sessions = controls->items()[0]->Sessions();
  ASSERT_EQ(sessions->Count(), 3);
  const DIZSession& header = *sessions->items()[0];
  EXPECT_EQ(header.SessType(), "key");
  EXPECT_EQ(header.SessValue(), "header");
  EXPECT_EQ(header.SessParm(), "ignored");
  EXPECT_EQ(header.SessCond(), "proj:UseHeader=True");
  EXPECT_EQ(sessions->items()[1]->SessIFile(), "list.htm,body.htm");
  EXPECT_EQ(sessions->items()[2]->SessType(), "include");
  EXPECT_EQ(sessions->items()[2]->SessValue(), "footer.asp");
  EXPECT_EQ(sessions->items()[2]->SessParm(), "1");

  // Names written in capitals are read all the same.
  const DIZControl& view = *controls->items()[1];
  EXPECT_EQ(view.CtrlID(), "view");
  EXPECT_EQ(view.CtrlOFileCompat(), "view_compat");
  EXPECT_TRUE(view.CtrlSpace());
  EXPECT_FALSE(view.CtrlOverwrite());
  Ref<DIZSessions> viewSessions = controls->items()[1]->Sessions();
  ASSERT_EQ(viewSessions->Count(), 1);
  EXPECT_EQ(viewSessions->items()[0]->SessValue(), "main");
  EXPECT_EQ(viewSessions->items()[0]->SessLocation(), "x");
  EXPECT_EQ(viewSessions->items()[0]->SessLocType(), "after");

  EXPECT_FALSE(controls->items()[2]->CtrlOverwrite());
  const DIZControl& images = *controls->items()[3];
  EXPECT_EQ(images.CtrlType(), "copy");
  EXPECT_EQ(images.CtrlIFiles(), "*.gif,*.png");
  EXPECT_EQ(images.CtrlIFolder(), "images\\icons\\");
  EXPECT_EQ(images.CtrlOFolder(), "images\\");

  // A control with only an id has the defaults.
  const DIZControl& bare = *controls->items()[4];
  EXPECT_EQ(bare.CtrlID(), "onlyid");
  EXPECT_TRUE(bare.CtrlSpace());
  EXPECT_TRUE(bare.CtrlOverwrite());
  EXPECT_FALSE(bare.CtrlGen());
  EXPECT_EQ(bare.CtrlType() + bare.CtrlIFiles() + bare.CtrlOFolder() + bare.CtrlCond() + bare.CtrlExt(), "");
  EXPECT_EQ(controls->items()[4]->Sessions()->Count(), 0);
}

TEST(DIZControls, LoadsAnExtensionControlFileWithItsActions) {
  auto ext = makeRef<DIZControls>();
  ASSERT_TRUE(ext->LoadControls(kFixtures + "/extension/control.xml"));
  EXPECT_EQ(ext->ProdDesc(), "Audit trail extension");
  ASSERT_EQ(ext->Count(), 3);
  const DIZControl& list = *ext->items()[0];
  EXPECT_EQ(list.CtrlAction(), "change");
  EXPECT_EQ(list.CtrlExt(), "audit");
  Ref<DIZSessions> s = ext->items()[0]->Sessions();
  ASSERT_EQ(s->Count(), 3);
  const DIZSession& audit = *s->items()[0];
  EXPECT_EQ(audit.SessAction(), "add");
  EXPECT_EQ(audit.SessLocation(), "body");
  EXPECT_EQ(audit.SessLocType(), "after");
  EXPECT_EQ(audit.SessExt(), "audit");
  EXPECT_EQ(audit.SessIFile(), "audit.htm");
  EXPECT_EQ(s->items()[1]->SessAction(), "change");
  EXPECT_EQ(s->items()[2]->SessAction(), "delete");
  EXPECT_EQ(ext->items()[1]->CtrlAction(), "add");
  EXPECT_EQ(ext->items()[2]->CtrlAction(), "delete");

  // Merged into the template's list as the generation run does it.
  auto main = makeRef<DIZControls>();
  ASSERT_TRUE(main->LoadControls(kFixtures + "/package/control.xml"));
  Ref<DIZSessions> target = main->items()[0]->Sessions();
  // The extension's sessions are merged in their order: add "audit" after "body", change "body",
  // delete "header". From header, body, footer.asp the add gives header, body, footer.asp, audit,
  // and the delete leaves the three checked below.
  EXPECT_TRUE(target->AddSession(s->items()[0], audit.SessLocation(), audit.SessLocType()));
  EXPECT_TRUE(target->ChangeSession("body", s->items()[1]));
  EXPECT_TRUE(target->DeleteSession("header"));
  // "after" the next-to-last session appends at the end.
  EXPECT_EQ(valuesOf(*target), "bodyfooter.aspaudit");
  // The changing session's non-empty file replaced the old one; an empty file would have kept it.
  EXPECT_EQ(target->items()[0]->SessIFile(), "audit_body.htm");
  // One control added and one deleted keep the count at 5, with the added control last.
  EXPECT_TRUE(main->AddControl(ext->items()[1]));
  EXPECT_TRUE(main->DeleteControl("field"));
  EXPECT_EQ(main->Count(), 5);
  EXPECT_EQ(main->items()[4]->CtrlID(), "auditlog");
}

TEST(DIZControls, BadFilesGiveTheirMessagesOrErrors) {
  // Both messages start with the engine's product name, so they are built from it.
  const std::string loadFailed =
      engine().ProductName + ": Load control file failed! Please check if the correct template file is in use!";
  const std::string invalid =
      engine().ProductName + ": Control file is invalid! Please check if the correct template file is in use!";
  auto controls = makeRef<DIZControls>();
  ASSERT_TRUE(controls->LoadControls(kFixtures + "/package/control.xml"));

  // Files that do not load leave the list as it was.
  for (const std::string& text : {std::string("<zoroduv"), std::string(""), std::string("\x01\xff\xfe garbage")}) {
    engine().ProjErr.clear();
    const auto dir = test::freshDir("bad-control");
    test::writeFile(dir / "c.xml", text);
    EXPECT_FALSE(controls->LoadControls((dir / "c.xml").string()));
    EXPECT_EQ(engine().ProjErr, loadFailed);
    // A failed load keeps the five controls that were loaded before.
    EXPECT_EQ(controls->Count(), 5);
  }
  EXPECT_FALSE(controls->LoadControls(kFixtures + "/nope.xml"));
  EXPECT_EQ(engine().ProjErr, loadFailed);
  EXPECT_EQ(controls->Count(), 5);

  // The root must begin with the product identifier, in any letter case.
  const std::vector<std::pair<std::string, bool>> roots = {
      {"ZORODUV", true}, {"zoroduv.control", true}, {"p:Zoroduv2", true}, {"zorodu", false}, {"other", false}};
  // Each case starts from the five fixture controls. A good root leaves 1, so the load replaces
  // the list; a bad root leaves 0, so the list is already empty when the root is rejected.
  for (const auto& [root, ok] : roots) {
    engine().ProjErr.clear();
    auto c = makeRef<DIZControls>();
    ASSERT_TRUE(c->LoadControls(kFixtures + "/package/control.xml"));
    // The prefixed root needs its namespace declared, or the file would not parse and would give
    // the load message instead.
    std::string xmlns = root.find(':') != std::string::npos ? R"( xmlns:p="urn:x")" : "";
    const std::string file =
        controlFile("root.xml", "<control id=\"a\"/>", root + xmlns + R"( date="d" version="1" desc="x" author="a")");
    EXPECT_EQ(c->LoadControls(file), ok) << root;
    EXPECT_EQ(engine().ProjErr, ok ? "" : invalid) << root;
    EXPECT_EQ(c->Count(), ok ? 1 : 0) << root;
  }

  // A root without one of its four attributes raises; the list is empty by then.
  EXPECT_EQ(test::raisedNumber([&] {
              // This root lacks the version attribute.
              controls->LoadControls(controlFile("c.xml", "<control id=\"a\"/>", R"(zoroduv date="d" desc="x" author="a")"));
            }),
            err::InvalidUseOfNull);
  EXPECT_EQ(controls->Count(), 0);

  // A Boolean that does not convert raises Type mismatch; the controls before it stay.
  EXPECT_EQ(test::raisedNumber([&] {
              controls->LoadControls(controlFile("c.xml", R"(<control id="a"/><control id="b" space="maybe"/><control id="c"/>)"));
            }),
            err::TypeMismatch);
  // Two controls remain when the raise stops the load at b, and c is never read.
  EXPECT_EQ(controls->Count(), 2);
  // The description quotes the attribute as written, with its capital, together with its value,
  // and gives the control's position in the file.
  try {
    controls->LoadControls(controlFile("c.xml", R"(<control id="b" Overwrite="yes"/>)"));
  } catch (const AutoError& e) {
    EXPECT_NE(e.description().find("\"Overwrite\" attribute has the value \"yes\""), std::string::npos) << e.description();
    EXPECT_NE(e.description().find("control 1 of"), std::string::npos) << e.description();
  }
  // A folder attribute that names no folder raises Invalid procedure call.
  EXPECT_EQ(test::raisedNumber([&] { controls->LoadControls(controlFile("c.xml", R"(<control id="a" ofolder="/"/>)")); }),
            err::InvalidProcedureCall);
}

TEST(DIZControl, NormalisesFoldersAndConvertsBooleans) {
  const std::vector<std::pair<std::string, std::string>> folders = {
      {"a/b", "a\\b\\"}, {"\\a\\b", "a\\b\\"}, {"a\\b\\", "a\\b\\"}, {"/css", "css\\"}, {"x", "x\\"}, {"//x", "\\x\\"}};
  // Slashes become backslashes, one leading separator is dropped and a trailing one is added, so
  // "//x" loses only its first slash.
  for (const auto& [in, out] : folders) EXPECT_EQ(NormalizeControlFolder(in, "ofolder"), out) << in;
  // Text that is empty or a lone separator names no folder and raises.
  for (const std::string in : {"", "\\", "/"})
    EXPECT_EQ(test::raisedNumber([&] { NormalizeControlFolder(in, "ifolder"); }), err::InvalidProcedureCall) << in;

  // Booleans accept true or false in any letter case, or a number where zero is false and any
  // other value true, with surrounding spaces allowed.
  const std::vector<std::pair<std::string, bool>> booleans = {
      {"true", true}, {"FALSE", false}, {"True", true}, {"0", false}, {"-1", true}, {"2.5", true}, {" 0 ", false}};
  for (const auto& [text, value] : booleans) {
    auto controls = makeRef<DIZControls>();
    // The control here has no id, and the file still loads.
    ASSERT_TRUE(controls->LoadControls(controlFile("b.xml", "<control space=\"" + text + "\" overwrite=\"" + text + "\"/>")));
    EXPECT_EQ(controls->items()[0]->CtrlSpace(), value) << text;
    EXPECT_EQ(controls->items()[0]->CtrlOverwrite(), value) << text;
  }
  // Empty text, another word, and a number with trailing letters each raise Type mismatch.
  for (const std::string text : {"", "yes", "1a"}) {
    auto controls = makeRef<DIZControls>();
    EXPECT_EQ(test::raisedNumber([&] { controls->LoadControls(controlFile("b.xml", "<control space=\"" + text + "\"/>")); }),
              err::TypeMismatch)
        << text;
  }
}

// From the table: with no location type the new session goes before the named one; "after" puts it
// after that one but appends when that one is next-to-last; an unknown name appends; a one-session
// list gets it at the end either way. The location is matched with letter case, so "b" finds
// nothing, while "After" is read in any case.
TEST(DIZSessions, AddSessionPlacesTheNewSessionAsTheTableOfCasesSays) {
  struct Case {
    std::string existing, loc, loctype, result;
  };
  const std::vector<Case> cases = {
      {"ABC", "A", "", "XABC"},      {"ABC", "B", "", "AXBC"},      {"ABC", "C", "", "ABCX"},
      {"ABC", "A", "after", "AXBC"}, {"ABC", "B", "after", "ABCX"}, {"ABC", "C", "after", "ABCX"},
      {"ABC", "Z", "", "ABCX"},      {"ABC", "Z", "after", "ABCX"}, {"ABC", "B", "After", "AXBC"},
      {"ABC", "b", "", "ABCX"},      {"", "", "", "X"},             {"A", "A", "", "AX"},
      {"A", "A", "after", "AX"},     {"AB", "A", "", "XAB"},        {"AB", "A", "after", "ABX"},
      {"ABCD", "B", "after", "ABXCD"},
  };
  for (const Case& c : cases) {
    auto list = makeRef<DIZSessions>();
    // An empty location appends each starting session, and the check below confirms that order
    // before the insert under test.
    for (char v : c.existing) list->AddSession(session(std::string(1, v)), "", "");
    ASSERT_EQ(valuesOf(*list), c.existing);
    EXPECT_TRUE(list->AddSession(session("X"), c.loc, c.loctype));
    EXPECT_EQ(valuesOf(*list), c.result) << c.existing << " loc " << c.loc << " " << c.loctype;
  }
}

TEST(DIZSessions, CopiesChangesAndDeletesByExactValue) {
  auto list = makeRef<DIZSessions>();
  auto src = makeRef<DIZSession>();
  src->setSessType("key");
  src->setSessValue("A");
  src->setSessParm("p");
  src->setSessIFile("f.htm");
  src->setSessCond("c");
  src->setSessExt("e");
  src->setSessAction("add");
  src->setSessLocation("L");
  src->setSessLocType("after");
  // AddSession copies type, value, file, condition, extension and action, but leaves parameter,
  // location and location type empty.
  EXPECT_TRUE(list->AddSession(src, "", ""));
  EXPECT_FALSE(list->AddSession(src, "", ""));  // the value exists already
  const DIZSession& a = *list->items()[0];
  EXPECT_EQ(a.SessType() + a.SessValue() + a.SessIFile() + a.SessCond() + a.SessExt() + a.SessAction(), "keyAf.htmceadd");
  EXPECT_EQ(a.SessParm() + a.SessLocation() + a.SessLocType(), "");

  auto change = makeRef<DIZSession>();
  change->setSessType("include");
  change->setSessValue("other");
  change->setSessParm("q");
  change->setSessExt("ext2");
  EXPECT_TRUE(list->ChangeSession("A", change));  // empty file and condition keep the old ones
  // Extension and action are taken even when empty, so the action is cleared, while type, value
  // and parameter stay as they were.
  EXPECT_EQ(a.SessIFile() + a.SessCond() + a.SessExt() + a.SessAction(), "f.htmcext2");
  EXPECT_EQ(a.SessType() + a.SessValue() + a.SessParm(), "keyA");
  change->setSessIFile("g.htm");
  change->setSessCond("d");
  EXPECT_TRUE(list->ChangeSession("A", change));
  EXPECT_EQ(a.SessIFile() + a.SessCond(), "g.htmd");
  // Values are matched with letter case, so "a" finds nothing to change, test or delete.
  EXPECT_FALSE(list->ChangeSession("a", change));

  EXPECT_FALSE(list->SessionExist("a"));
  EXPECT_FALSE(list->DeleteSession("a"));
  EXPECT_TRUE(list->DeleteSession("A"));
  EXPECT_EQ(list->Count(), 0);
  // Item on the empty list returns a null object rather than raising.
  EXPECT_TRUE(list->Item(1).objectValue() == nullptr);
}

TEST(DIZControls, AddControlCopiesWithoutGenAndMarksSessionsWithTheExtension) {
  auto controls = makeRef<DIZControls>();
  ASSERT_TRUE(controls->LoadControls(kFixtures + "/package/control.xml"));
  Ref<DIZControl> list = controls->items()[0];

  auto copyOfList = makeRef<DIZControl>();
  copyOfList->setCtrlID("list");
  // An id already in the list is refused, and the count stays at 5.
  EXPECT_FALSE(controls->AddControl(copyOfList));
  EXPECT_EQ(controls->Count(), 5);

  // Gen is set on the source so the copy can be seen to clear it, and Ext so the sessions get
  // marked.
  list->setCtrlGen(true);
  list->setCtrlExt("ext");
  auto other = makeRef<DIZControls>();
  EXPECT_TRUE(other->AddControl(list));
  ASSERT_EQ(other->Count(), 1);
  const DIZControl& added = *other->items()[0];
  EXPECT_EQ(added.CtrlID(), "list");
  EXPECT_FALSE(added.CtrlGen());
  EXPECT_FALSE(added.CtrlSpace());
  EXPECT_EQ(added.CtrlOFolder(), "pages\\list\\");
  EXPECT_EQ(added.CtrlCond(), "table:TblList=True");
  Ref<DIZSessions> sessions = other->items()[0]->Sessions();
  ASSERT_EQ(sessions->Count(), 3);
  // Copied sessions lose their parameter and take the control's extension.
  EXPECT_EQ(sessions->items()[0]->SessParm(), "");
  EXPECT_EQ(sessions->items()[0]->SessExt(), "ext");
  EXPECT_EQ(list->Sessions()->items()[0]->SessExt(), "ext");  // the source sessions are marked too

  // Identifiers are compared with letter case.
  copyOfList->setCtrlID("List");
  EXPECT_TRUE(controls->AddControl(copyOfList));
  EXPECT_FALSE(controls->DeleteControl("LIST"));
  EXPECT_TRUE(controls->DeleteControl("list"));
  EXPECT_EQ(controls->items()[0]->CtrlID(), "view");
  EXPECT_TRUE(controls->ControlExist("List"));
  EXPECT_FALSE(controls->ControlExist("list"));
}

// Item is 1-based and stores the index it served in curIndex; an index outside 1..5 returns null
// and leaves curIndex unchanged.
TEST(DIZControls, ItemRecordsCurIndexAndIsReachableByName) {
  Ref<AutoObject> obj = makeRef<DIZControls>();
  ASSERT_TRUE(obj);
  EXPECT_TRUE(toBool(obj->call("LoadControls", {Variant(kFixtures + "/package/control.xml")})));
  // curIndex is 0 until Item has served an index.
  EXPECT_EQ(toInteger(obj->get("curIndex")), 0);
  Variant second = obj->get("", {Variant(int16_t(2))});  // the default member is Item
  EXPECT_EQ(toString(second.objectValue()->get("CtrlID")), "view");
  EXPECT_EQ(toInteger(obj->get("curIndex")), 2);
  for (int16_t bad : {int16_t(0), int16_t(6), int16_t(-1)}) {
    EXPECT_TRUE(obj->get("Item", {Variant(bad)}).objectValue() == nullptr);
    EXPECT_EQ(toInteger(obj->get("curIndex")), 2);
  }
  EXPECT_EQ(toLong(obj->get("Count")), 5);
  Variant sessions = second.objectValue()->get("Sessions");
  EXPECT_EQ(toLong(sessions.objectValue()->get("Count")), 1);
}
