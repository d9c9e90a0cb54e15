// `vareru sync` and the synchronisation a project load runs (AutoSync), as a user meets them:
// the check's exit codes guard a pipeline, and the project file changes only when a whole
// synchronisation succeeded.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "library/library.h"
#include "model/model_fixture.h"
#include "schema/schema_fixture.h"
#include "tool_run.h"

using namespace vareru;
using test::ToolRun;

namespace {

class SyncCommand : public EmptyRegistry {
 protected:
  // A SQLite database of two tables and a project made from it by `vareru new`.
  void SetUp() override {
    EmptyRegistry::SetUp();
    dbPath_ = dir_ / "shop.db";
    cs_ = test::sqliteFile(dir_, "shop.db",
                           {"CREATE TABLE customers (id INT NOT NULL PRIMARY KEY, name VARCHAR(40))",
                            "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer_id INT, note VARCHAR(50))"});
    project_ = dir_ / "shop.vpj";
    ToolRun r = tool({"new", dbPath_.string(), "-o", project_.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
  }
  ToolRun tool(const std::vector<std::string>& args) { return test::runTool(args, {.workDir = dir_}); }
  void exec(std::initializer_list<std::string> statements) { test::execSql(cs_, statements); }
  Ref<DIZ> load(std::shared_ptr<Dialogs> dialogs) {
    DialogsScope scope(std::move(dialogs));
    Ref<DIZ> p = NewProject();
    p->Load(project_.string());
    return p;
  }
  static std::string fields(DIZ& p, const std::string& table) {
    Ref<DIZFields> f = p.currentDatabase()->tables()->find(table)->Fields();
    std::string out;
    for (int32_t i = 1; i <= f->Count(); ++i) out += (i > 1 ? "," : "") + f->at(i)->FldName();
    return out;
  }

  std::filesystem::path dbPath_, project_;
  std::string cs_;
};

}  // namespace

TEST_F(SyncCommand, ChecksThenUpdatesTheProjectFile) {
  ToolRun r = tool({"sync", project_.string(), "--check"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("The project matches its database."), std::string::npos) << r.out;

  exec({"ALTER TABLE orders ADD shipped VARCHAR(10)", "CREATE TABLE products (id INT)", "DROP TABLE customers"});
  const std::string before = test::readFile(project_);
  r = tool({"sync", project_.string(), "--check"});
  EXPECT_EQ(r.exit, 1) << r.err;
  for (const char* line : {"TABLE orders: field added: shipped\n", "TABLE products: added (1 fields)\n",
                           "TABLE customers: dropped\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  EXPECT_EQ(test::readFile(project_), before);  // a check writes nothing

  r = tool({"sync", project_.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  r = tool({"sync", project_.string(), "--check"});
  EXPECT_EQ(r.exit, 0) << r.out;
  Ref<DIZ> p = load(std::make_shared<test::ScriptedDialogs>());
  EXPECT_EQ(fields(*p, "orders"), "id,customer_id,note,shipped");
  EXPECT_EQ(p->currentDatabase()->tables()->find("customers"), nullptr);
}

TEST_F(SyncCommand, ADatabaseThatCannotBeReadExitsWithTwo) {
  std::filesystem::remove(dbPath_);
  const std::string before = test::readFile(project_);
  for (auto args : {std::vector<std::string>{"sync", project_.string(), "--check"},
                    std::vector<std::string>{"sync", project_.string(), "--update"}}) {
    ToolRun r = tool(args);
    EXPECT_EQ(r.exit, 2) << args.back();
    EXPECT_NE(r.err.find("cannot read the database of"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::readFile(project_), before);
  ToolRun r = tool({"sync", (dir_ / "none.vpj").string(), "--check"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("cannot load"), std::string::npos) << r.err;
}

TEST_F(SyncCommand, ASynchronisationThatStopsLeavesTheFileAsItWas) {
  // A report named like a new table of another letter case cannot make room for it: the
  // synchronisation stops half-way, and neither the model nor the file may keep half of it.
  {
    Ref<DIZ> p = NewProject();
    p->setAutoSync(false);
    p->Load(project_.string());
    ASSERT_TRUE(p->LoadReport("Things", "orders"));
    p->Save(project_.string());
  }
  exec({"ALTER TABLE orders ADD shipped VARCHAR(10)", "CREATE TABLE things (n INT)"});
  const std::string before = test::readFile(project_);
  ToolRun r = tool({"sync", project_.string(), "--update"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("the project file is unchanged"), std::string::npos) << r.err;
  EXPECT_EQ(test::readFile(project_), before);
}

TEST_F(SyncCommand, LoadingAProjectAsksOnceAndFollowsTheAnswer) {
  exec({"ALTER TABLE orders ADD shipped VARCHAR(10)"});
  auto dialogs = std::make_shared<test::ScriptedDialogs>();
  dialogs->keepAnswers = {Dialogs::KeepOrUpdate::Keep};
  Ref<DIZ> kept = load(dialogs);
  EXPECT_EQ(kept->ProjErr(), "");
  EXPECT_EQ(fields(*kept, "orders"), "id,customer_id,note");
  ASSERT_EQ(dialogs->asked.size(), 1u);

  dialogs->keepAnswers = {Dialogs::KeepOrUpdate::Update};
  Ref<DIZ> updated = load(dialogs);
  EXPECT_EQ(fields(*updated, "orders"), "id,customer_id,note,shipped");

  // Without AutoSync nothing is compared and nobody is asked.
  updated->setAutoSync(false);
  updated->Save(project_.string());
  exec({"ALTER TABLE orders ADD paid INT"});
  dialogs->asked.clear();
  Ref<DIZ> plain = load(dialogs);
  EXPECT_TRUE(dialogs->asked.empty());
  EXPECT_EQ(fields(*plain, "orders"), "id,customer_id,note,shipped");
}

TEST_F(SyncCommand, ScriptsRunUnattendedKeepAndSayHowToUpdate) {
  exec({"ALTER TABLE orders ADD shipped VARCHAR(10)"});
  test::writeFile(dir_ / "count.vbs",
                  "Set p = CreateObject(\"vareru.DIZ\")\n"
                  "p.Load \"" + project_.string() + "\"\n"
                  "WScript.Echo p.db.tables(\"orders\").Fields.Count\n");
  ToolRun r = tool({"run", "count.vbs"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
  EXPECT_NE(r.err.find("Database has been modified"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--sync update"), std::string::npos) << r.err;
  r = tool({"run", "--sync", "update", "count.vbs"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "4\n");
}

TEST_F(SyncCommand, GenerationGoesOnFromTheStoredDefinitionWhenTheDatabaseIsAway) {
  // A machine that cannot reach the production database still generates: the comparison on
  // load warns, and the pages come from the project as saved. A real generation error fails.
  // The project again, with the defaults an installation gives (list pages on).
  std::filesystem::copy_file(std::filesystem::path(VARERU_SOURCE_DIR) / "resources" / "machine.reg",
                             dir_ / "machine.reg");
  ToolRun r = tool({"new", dbPath_.string(), "-o", project_.string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  std::filesystem::rename(dbPath_, dir_ / "elsewhere.db");
  const std::string package = test::bundledPackage("default.zip").string();
  r = tool({"generate", project_.string(), "--template", package, "--dest", "site"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string said = r.out + r.err;
  EXPECT_NE(said.find("Unable to load database information! Reason: "), std::string::npos) << said;
  EXPECT_NE(said.find(". Please check if correct database is in use."), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "site" / "orders_list.asp"));

  r = tool({"generate", project_.string(), "--template", (dir_ / "none.zip").string(), "--dest", "site"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("Template file not found!"), std::string::npos) << r.err;
}
