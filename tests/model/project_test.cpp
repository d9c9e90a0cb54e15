// The project object: construction defaults, the fixed values, extensions, clearing.
#include <gtest/gtest.h>

#include "model/diz.h"
#include "core/engine_state.h"
#include "model_fixture.h"
#include "support/recording_progress.h"

using namespace vareru;

// With no stored defaults, construction still sets a fixed group of values, while the
// registry-backed settings read false, 0 or the empty text.
TEST_F(EmptyRegistry, ConstructionWithoutStoredDefaults) {
  DIZ proj;
  EXPECT_TRUE(proj.AutoSync());
  EXPECT_TRUE(proj.OtherGen());
  EXPECT_TRUE(proj.OtherOverwrite());
  EXPECT_TRUE(proj.PromptOnOverwrite());
  EXPECT_EQ(proj.PagerStyle(), 2);
  EXPECT_EQ(proj.SecType(), "None");
  EXPECT_FALSE(proj.ProjInit());
  EXPECT_EQ(proj.ProjName(), "");
  // Registry-saved settings with nothing stored read false, 0 or the empty text; the bag holds
  // the empty value for the Boolean ones.
  EXPECT_FALSE(proj.Cache());
  EXPECT_EQ(proj.RecPerPage(), 0);
  EXPECT_EQ(proj.codepage(), 0);
  EXPECT_EQ(proj.CSS(), "");
  EXPECT_TRUE(proj.bag().at("Cache").Value().isEmpty());
  EXPECT_EQ(proj.libraryVersion().size() >= 7, true);
  EXPECT_EQ(engine().ProductName, "Vevuriv Avazu");
}

TEST_F(EmptyRegistry, ProjectLifecycle) {
  DIZ proj;
  proj.AddProj("demo");
  EXPECT_EQ(proj.ProjName(), "demo");
  EXPECT_TRUE(proj.ProjInit());

  proj.sethwnd(77);
  EXPECT_EQ(proj.lhWnd, 77);

  EXPECT_TRUE(proj.AddExtension("x", "a"));
  // A second AddExtension with the same name replaces the template instead of adding an entry; an
  // empty name is refused and adds nothing.
  EXPECT_TRUE(proj.AddExtension("x", "b"));
  EXPECT_FALSE(proj.AddExtension("", "b"));
  EXPECT_EQ(proj.Extensions()->Count(), 1);
  EXPECT_EQ(proj.Extensions()->find("x")->Template(), "b");

  proj.databases()->Add("db");
  proj.setCurrentDatabaseName("db");
  proj.db()->tables()->Add("T");
  // DeleteProj drops the databases and the name but keeps the extensions. Every setting is
  // re-created empty, and with no current database db() raises.
  proj.DeleteProj();
  EXPECT_EQ(proj.Extensions()->Count(), 1);
  EXPECT_EQ(proj.DBCnt(), 0);
  EXPECT_EQ(proj.ProjName(), "");
  EXPECT_FALSE(proj.ProjInit());
  // Every setting is back, empty: the registry defaults are not read again.
  EXPECT_EQ(proj.bag().Count(), static_cast<int32_t>(DIZ::settings().size()));
  EXPECT_TRUE(proj.bag().at("AutoSync").Value().isEmpty());
  EXPECT_THROW(proj.db(), AutoError);

  // Only "*" is resolved, to "asp"; any other extension comes back unchanged.
  EXPECT_EQ(proj.ResolveScriptExtension("*"), "asp");
  EXPECT_EQ(proj.ResolveScriptExtension("htm"), "htm");
  EXPECT_TRUE(proj.DeleteExtension("x"));
}

// Typed getters convert the bag value and raise AutoError when the text does not convert or the
// entry has been deleted.
TEST_F(EmptyRegistry, TypedSettingsConvertAndFail) {
  DIZ proj;
  proj.bag().at("Cache").setValue(Variant("abc"));
  EXPECT_THROW(proj.Cache(), AutoError);
  proj.bag().Delete(Variant("RecPerPage"));
  EXPECT_THROW(proj.RecPerPage(), AutoError);
  // The destination is held by the engine, not by the project's bag.
  proj.setDestination("/srv/app");
  EXPECT_EQ(engine().destination, "/srv/app");
}
