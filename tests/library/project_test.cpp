// The composition root: the creatable classes and a project made with the library's
// operations, driven the way a script drives it.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "library/library.h"
#include "model/model_fixture.h"
#include "persist/project_file.h"
#include "support/recording_progress.h"

using namespace vareru;

TEST_F(EmptyRegistry, ScriptsCreateAndDriveAProject) {
  // The class name is matched without regard to letter case ("VARERU.diz" here, "Vareru.DIZ"
  // below), and AddProj names the new project, which ProjName then reads back.
  Ref<AutoObject> p = createObject("VARERU.diz");
  ASSERT_TRUE(p);
  p->call("AddProj", {Variant("scripted")});
  EXPECT_EQ(toString(p->get("ProjName")), "scripted");
  // Late-bound property names ignore letter case: "sqlquote" is written and "SQLQuote" reads the
  // same value back.
  p->let("sqlquote", Variant("Double Quote"));
  EXPECT_EQ(toString(p->get("SQLQuote")), "Double Quote");
  // The string "25" is converted on assignment, so RecPerPage comes back typed as Integer rather
  // than as the string it was given.
  p->let("RecPerPage", Variant("25"));
  EXPECT_EQ(p->get("RecPerPage").type(), VT::Integer);
}

TEST(ClassFactory, CreatesTheCreatableClassesOnly) {
  for (const char* c : {"AGProperties", "AGProperty", "DIZ", "DIZCharts", "DIZChart", "DIZExtensions", "DIZExtension",
                        "DIZControls", "DIZControl", "DIZSessions", "DIZSession", "DIZLanguage", "DIZKeyword",
                        "DIZFilter", "AGScript", "AGUserScript", "DIZCache"})
    EXPECT_TRUE(createObject(std::string("Vareru.") + c)) << c;
  // Names outside the creatable list, even valid model classes, give no object.
  EXPECT_FALSE(createObject("vareru.DIZTable"));  // created only by the engine
  EXPECT_FALSE(createObject("DIZ"));               // the library prefix is required
}

// A DIZ constructed directly rather than through the library has no file operations attached, so
// Save raises error 445 and leaves no file behind.
TEST_F(EmptyRegistry, AProjectWithoutTheLibraryOperationsSaysSo) {
  DIZ bare;
  try {
    bare.Save((dir_ / "x.vpj").string());
    FAIL() << "Save without operations";
  } catch (const AutoError& e) {
    EXPECT_EQ(e.number(), 445);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.vpj"));
}

TEST_F(EmptyRegistry, ProjectFileOperationsReachTheProject) {
  auto rec = std::make_shared<RecordingProgressSink>();
  ProgressSinkScope scope(rec);
  const auto file = dir_ / "progress.xml";
  {
    DIZ p;
    p.databases()->Add("db");
    p.setCurrentDatabaseName("db");
    Ref<DIZTables> tables = p.db()->tables();
    tables->Add("Orders");
    tables->find("Orders")->setTblType("TABLE");
    tables->Add("Totals");
    tables->find("Totals")->setTblType("VIEW");
    SaveProject(p, file.string());
    p.DeleteProj();
  }
  // The only "open" recorded belongs to unloading, so SaveProject itself records no open call; the
  // unloading then reports one setInfo per table, its type before its name.
  EXPECT_EQ(rec->texts("open"), std::vector<std::string>{"Vevuriv Avazu - Unloading Database..."});
  EXPECT_EQ(rec->texts("setInfo"), (std::vector<std::string>{"Unloading TABLE Orders...", "Unloading VIEW Totals..."}));
  ASSERT_EQ(rec->count("setProgress"), 2u);
  // The third recorded call carries 50, which is one of the two tables done.
  EXPECT_EQ(rec->calls[2].value, 50);
  EXPECT_EQ(rec->count("close"), 1u);

  // The calls are cleared so that the checks below see only what LoadProject records: one open and
  // one setInfo per saved table or view, in saved order.
  rec->calls.clear();
  DIZ loaded;
  LoadProject(loaded, file.string());
  EXPECT_EQ(loaded.ProjErr(), "");
  EXPECT_EQ(rec->texts("open"), std::vector<std::string>{"Loading Project File..."});
  EXPECT_EQ(rec->texts("setInfo"), (std::vector<std::string>{"Loading TABLE/VIEW \"Orders\"...", "Loading TABLE/VIEW \"Totals\"..."}));
  EXPECT_EQ(rec->count("close"), 1u);
}
