// `vareru new` as a user runs it: the project it saves is complete on its own (absolute paths,
// output folders, the tables marked for generation) and loads back as it was written.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "library/library.h"
#include "model/model_fixture.h"
#include "schema/schema_fixture.h"
#include "tool_run.h"

using namespace vareru;

namespace {

using test::ToolRun;

// Runs `vareru new ARGS...` in folder `cwd`. `leakCheck` false runs the tool without the leak
// checker of a sanitizer build: the PostgreSQL and MariaDB drivers unload libraries (Kerberos)
// that keep allocations to the end, which the checker cannot attribute; the same reads are
// leak-checked in process by the schema tests.
ToolRun runNew(const std::filesystem::path& cwd, std::vector<std::string> args, bool leakCheck = true) {
  test::useTestOdbcConfig();
  args.insert(args.begin(), "new");
  test::ToolOptions options{.workDir = cwd};
  if (!leakCheck) options.env = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};
  return test::runTool(args, options);
}

Ref<DIZ> loaded(const std::filesystem::path& file) {
  Ref<DIZ> p = NewProject();
  p->setAutoSync(false);
  p->Load(file.string());
  return p;
}

class NewCommand : public EmptyRegistry {};
// With the defaults an installation gives a user (pages of every kind on).
class NewThenGenerate : public InstalledDefaults {};

}  // namespace

TEST_F(NewCommand, SavesAProjectThatStandsOnItsOwn) {
  std::filesystem::create_directories(dir_ / "work" / "db");
  std::filesystem::copy_file(test::chinookSqlite(), dir_ / "work" / "db" / "chinook.db");
  ToolRun r = runNew(dir_ / "work", {"db/chinook.db", "-o", "out/shop.vpj", "--name", "Shop"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("11 tables, 0 views, 64 fields, 11 with a primary key; 11 marked for generation"),
            std::string::npos)
      << r.out;
  Ref<DIZ> p = loaded(dir_ / "work" / "out" / "shop.vpj");
  ASSERT_EQ(p->ProjErr(), "");
  EXPECT_EQ(p->ProjName(), "Shop");
  const std::string site = (dir_ / "work" / "out" / "Shop").string();
  EXPECT_EQ(p->Destination(), site);
  EXPECT_EQ(p->AppRootFolder(), site);
  DIZDatabase& db = *p->currentDatabase();
  EXPECT_EQ(db.DBType(), "CONNECTIONSTRING");
  EXPECT_EQ(db.DBConnstr(), "Provider=SQLite;Data Source=" + (dir_ / "work" / "db" / "chinook.db").string() + ";");
  EXPECT_EQ(db.tables()->Count(), 11);
  EXPECT_TRUE(db.tables()->find("Invoice")->TblGen());
  EXPECT_EQ(db.tables()->find("Invoice")->Fields()->Count(), 9);
  EXPECT_EQ(db.tables()->find("Invoice")->TblKey(), "InvoiceId");
}

TEST_F(NewCommand, ChosenTablesTemplateAndDestination) {
  std::filesystem::create_directories(dir_ / "w");
  test::writeFile(dir_ / "w" / "pages.zip", "PK");
  ToolRun r = runNew(dir_ / "w", {test::sampleData("access/nwind.mdb").string(), "--tables", "Orders, Customers",
                                  "--template", "pages.zip", "--dest", "site"});
  ASSERT_EQ(r.exit, 0) << r.err;
  Ref<DIZ> p = loaded(dir_ / "w" / "nwind.vpj");
  ASSERT_EQ(p->ProjErr(), "");
  EXPECT_EQ(p->Template(), (dir_ / "w" / "pages.zip").string());
  EXPECT_EQ(p->Destination(), (dir_ / "w" / "site").string());
  DIZDatabase& db = *p->currentDatabase();
  EXPECT_EQ(db.DBType(), "ACCESS");
  EXPECT_EQ(db.DBPhyPath(), test::sampleData("access/nwind.mdb").string());
  EXPECT_FALSE(db.DBUseServerMapPath());
  int32_t marked = 0;
  for (int32_t i = 1; i <= db.tables()->Count(); ++i) marked += db.tables()->at(i)->TblGen() ? 1 : 0;
  EXPECT_EQ(marked, 2);
  EXPECT_TRUE(db.tables()->find("Customers")->TblGen());

  // A second run keeps the project it replaces.
  r = runNew(dir_ / "w", {test::sampleData("access/nwind.mdb").string(), "--tables", "Orders"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "w" / "nwind.vpj.bak"));
}

TEST_F(NewCommand, RefusesWhatItCannotUse) {
  std::filesystem::create_directories(dir_ / "bad");
  test::writeFile(dir_ / "bad" / "notes.db", "not a database");
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* message;
  } cases[] = {
      {{"notes.db"}, 1, "cannot read the database"},
      {{test::chinookSqlite(), "--tables", "Album,Nothing"}, 2, "no table or view \"Nothing\""},
      {{"just some words"}, 2, "cannot tell which database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto args = c.args;
    args.insert(args.end(), {"-o", "p.vpj"});
    ToolRun r = runNew(dir_ / "bad", args);
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad" / "p.vpj"));
  }
}

TEST_F(NewCommand, DataSourcesKeepTheirNameAndLogin) {
  VARERU_REQUIRE_SERVER("PG", "PostgreSQL");
  ToolRun r = runNew(dir_, {"dsn:vareru-chinook-pg", "-u", "vareru", "-p", "vareru", "-o", "pg.vpj"}, false);
  ASSERT_EQ(r.exit, 0) << r.err;
  Ref<DIZ> p = loaded(dir_ / "pg.vpj");
  DIZDatabase& db = *p->currentDatabase();
  EXPECT_EQ(db.DBType(), "ODBC");
  EXPECT_EQ(db.DBName(), "vareru-chinook-pg");
  EXPECT_EQ(db.DBUID(), "vareru");
  EXPECT_EQ(db.tables()->Count(), 11);
}

TEST_F(NewThenGenerate, AnyDatabaseGeneratesAsItIsAttached) {
  // Every table and view is marked, keyed or not: the pages that need a key are left off where
  // there is none, and a view's key (found from its SQL) survives the project file.
  const std::string sqlite = test::sqliteFile(
      dir_, "notes.db",
      {"CREATE TABLE note (id INTEGER PRIMARY KEY, body TEXT)", "CREATE TABLE log (at TEXT, msg TEXT)",
       "CREATE VIEW recent AS SELECT body FROM note"});
  struct Case {
    std::string database;
    std::vector<std::string> pages, absent;
  } cases[] = {
      {test::sampleData("access/nwind.mdb").string(),
       {"orders_view.asp", "alphabetical_list_of_products_view.asp", "invoices_list.asp"},
       {"invoices_view.asp", "invoices_edit.asp"}},
      {(dir_ / "notes.db").string(), {"note_view.asp", "log_list.asp", "recent_list.asp"}, {"log_view.asp", "recent_view.asp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    const std::filesystem::path work = dir_ / std::filesystem::path(c.database).stem();
    std::filesystem::create_directories(work);
    ToolRun r = runNew(work, {c.database, "-o", "p.vpj", "--dest", "site", "--template",
                              test::bundledPackage("default.zip").string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    r = test::runTool({"generate", "p.vpj"}, {.workDir = work});
    ASSERT_EQ(r.exit, 0) << r.err;
    for (const std::string& page : c.pages) EXPECT_TRUE(std::filesystem::exists(work / "site" / page)) << page;
    for (const std::string& page : c.absent) EXPECT_FALSE(std::filesystem::exists(work / "site" / page)) << page;
  }
}
