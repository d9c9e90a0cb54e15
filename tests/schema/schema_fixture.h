#pragma once
// Fixtures of the schema tests: a fresh project with an empty registry, databases of a test's
// own (SQLite files; databases on the PostgreSQL and MariaDB test servers, dropped again), and
// scripted answers to the schema dialogs.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <unistd.h>

#include "core/engine_state.h"
#include "data/connection.h"
#include "data/data_fixtures.h"
#include "model/diz.h"
#include "model/project_operations.h"
#include "support/dialogs.h"

namespace vareru::test {

class SchemaTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("VARERU_USER_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (dir_ / "machine.reg").c_str(), 1);
    engine().ProjErr.clear();
    engine().dbContext = DBContext{};
    project_ = makeRef<DIZ>();
    project_->AddProj("test");
  }

  DIZ& project() { return *project_; }
  DIZDatabase& db() { return *project_->currentDatabase(); }
  DIZTable& table(const std::string& name) {
    DIZTable* t = project_->currentDatabase()->tables()->find(name);
    if (!t) throw std::runtime_error("no table " + name);
    return *t;
  }
  DIZField& field(const std::string& tableName, const std::string& name) {
    DIZField* f = table(tableName).Fields()->find(name);
    if (!f) throw std::runtime_error("no field " + tableName + "." + name);
    return *f;
  }
  // The fields of a table, "name" joined by ",".
  std::string fieldNames(const std::string& tableName) {
    std::string out;
    Ref<DIZFields> fields = table(tableName).Fields();
    for (int32_t i = 1; i <= fields->Count(); ++i) out += (i > 1 ? "," : "") + fields->at(i)->FldName();
    return out;
  }
  std::string tableNames() {
    std::string out;
    Ref<DIZTables> tables = project_->currentDatabase()->tables();
    for (int32_t i = 1; i <= tables->Count(); ++i) out += (i > 1 ? "," : "") + tables->at(i)->TblName();
    return out;
  }

  static DatabaseSource connectionString(const std::string& cs) {
    DatabaseSource s;
    s.type = "CONNECTIONSTRING";
    s.connStr = cs;
    return s;
  }
  static DatabaseSource accessFile(const std::string& path) {
    DatabaseSource s;
    s.type = "ACCESS";
    s.phyPath = path;
    s.path = path;
    return s;
  }

  std::filesystem::path dir_;
  Ref<DIZ> project_;
};

// Runs SQL on a connection string, raising on failure.
inline void execSql(const std::string& connectionString, std::initializer_list<std::string> statements) {
  auto c = makeRef<data::Connection>();
  c->Open(Variant(connectionString), Variant::missing(), Variant::missing(), -1);
  Variant affected;
  for (const auto& sql : statements) c->Execute(sql, affected, -1);
  c->Close();
}

// A SQLite database file of the test's own.
inline std::string sqliteFile(const std::filesystem::path& dir, const std::string& name,
                              std::initializer_list<std::string> statements) {
  auto path = dir / name;
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  for (const auto& sql : statements) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
    sqlite3_free(err);
  }
  sqlite3_close(db);
  return "Provider=SQLite;Data Source=" + path.string();
}

// A database of a test's own on the PostgreSQL or MariaDB test server, created empty and
// dropped when the object goes. Connection strings reach it through the ODBC drivers.
class ServerDatabase {
 public:
  enum Server { Postgres, MariaDB };
  ServerDatabase(Server server) : server_(server) {
    static std::atomic<int> counter{0};
    name_ = "vareru_t_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    useTestOdbcConfig();
    execSql(adminString(), {"DROP DATABASE IF EXISTS " + name_, "CREATE DATABASE " + name_});
  }
  ~ServerDatabase() {
    try {
      execSql(adminString(), {"DROP DATABASE IF EXISTS " + name_});
    } catch (const std::exception&) {
    }
  }
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  const std::string& name() const { return name_; }
  std::string connectionString() const { return base() + "Database=" + name_ + ";"; }
  void exec(std::initializer_list<std::string> statements) const { execSql(connectionString(), statements); }

 private:
  std::string base() const {
    if (server_ == Postgres)
      return "Driver={PostgreSQL Unicode};Server=" + serverFact("PG_HOST").value_or("127.0.0.1") +
             ";Port=" + serverFact("PG_PORT").value_or("55432") + ";UID=" + serverFact("PG_USER").value_or("vareru") +
             ";PWD=" + serverFact("PG_PASSWORD").value_or("vareru") + ";";
    return "Driver={MariaDB Unicode};Server=" + serverFact("MY_HOST").value_or("127.0.0.1") +
           ";Port=" + serverFact("MY_PORT").value_or("53306") + ";UID=" + serverFact("MY_USER").value_or("vareru") +
           ";PWD=" + serverFact("MY_PASSWORD").value_or("vareru") + ";";
  }
  std::string adminString() const { return base() + (server_ == Postgres ? "Database=postgres;" : ""); }

  Server server_;
  std::string name_;
};

// Dialogs whose answers a test scripts in advance; questions asked beyond the script are
// answered Closed / nothing and recorded.
class ScriptedDialogs : public Dialogs {
 public:
  int messageBox(std::string_view prompt, int, std::string_view) override {
    asked.emplace_back(prompt);
    return 1;
  }
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view, std::string_view) override {
    asked.emplace_back(prompt);
    return std::nullopt;
  }
  KeepOrUpdate keepOrUpdate(std::string_view message, std::string_view) override {
    asked.emplace_back(message);
    if (keepAnswers.empty()) return KeepOrUpdate::Closed;
    KeepOrUpdate a = keepAnswers.front();
    keepAnswers.pop_front();
    return a;
  }
  std::optional<std::string> chooseOne(std::string_view prompt, std::string_view,
                                       const std::vector<std::string>& choices) override {
    asked.emplace_back(prompt);
    offered = choices;
    return choice;
  }

  std::deque<KeepOrUpdate> keepAnswers;
  std::optional<std::string> choice;
  std::vector<std::string> offered;
  std::vector<std::string> asked;
};

}  // namespace vareru::test

#include "schema/schema_outline.h"
#include "support/common_utils.h"

namespace vareru::test {

// The outline `vareru inspect` shows of a connection.
inline data::SchemaOutline outlineOf(const std::string& connectionString, const std::string& accessPath = "") {
  auto c = makeRef<data::Connection>();
  c->Open(Variant(connectionString), Variant::missing(), Variant::missing(), -1);
  return data::readSchemaOutline(*c, accessPath);
}

// Checks that every table and view of the outline is in the project with the same fields,
// types, sizes, auto-increment, keys, nullability and single-column unique indexes.
// `sizes` false skips the sizes (a DAO field's Size is not the ADO DefinedSize). Access's
// nullability is DAO's Required, which the outline does not show.
inline void expectMatchesOutline(DIZDatabase& db, const data::SchemaOutline& outline, bool sizes = true) {
  Ref<DIZTables> tables = db.tables();
  size_t listed = 0;
  for (const auto& t : outline.tables) {
    SCOPED_TRACE(t.name);
    DIZTable* table = tables->find(t.name);
    if (!table) {
      ADD_FAILURE() << "table missing: " << t.name;
      continue;
    }
    ++listed;
    EXPECT_EQ(table->TblType(), t.type);
    EXPECT_EQ(table->TblLoaded(), t.error.empty());
    Ref<DIZFields> fields = table->Fields();
    // A repeated column name gives one field (the first).
    std::vector<data::OutlineColumn> columns;
    for (const auto& c : t.columns) {
      bool seen = false;
      for (const auto& k : columns) seen = seen || k.name == c.name;
      if (!seen) columns.push_back(c);
    }
    ASSERT_EQ(fields->Count(), static_cast<int32_t>(columns.size()));
    std::string key;
    for (const auto& k : t.primaryKey) key += (key.empty() ? "" : ",") + k;
    if (t.type == "TABLE") {
        EXPECT_EQ(table->TblKey(), SortCommaList(Variant(key)));
      }
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& c = columns[i];
      SCOPED_TRACE(c.name);
      DIZField* f = fields->at(static_cast<int32_t>(i + 1));
      EXPECT_EQ(f->FldName(), c.name);
      if (db.DBType() != "ACCESS") {
        EXPECT_EQ(f->FldType(), c.type);
      }
      if (sizes) {
        EXPECT_EQ(f->FldSize(), c.size);
      }
      // DAO gives a saved query's column the attributes of the table column it shows (an
      // AutoNumber stays one); inspect describes what the query computes.
      if (t.type == "TABLE" || db.DBType() != "ACCESS") {
        EXPECT_EQ(f->FldAutoIncrement(), c.autoIncrement);
      }
      // DAO's Required is the designer's setting, not the catalog's nullability.
      if (t.type == "TABLE" && db.DBType() != "ACCESS") {
        EXPECT_EQ(f->FldReq(), !c.nullable);
      }
      bool unique = false;
      for (const auto& x : t.indexes) unique = unique || (x.unique && x.keys.size() == 1 && x.keys[0].column == c.name);
      if (t.type == "TABLE") {
        EXPECT_EQ(f->FldUniqueIdx(), unique);
      }
      bool inKey = std::find(t.primaryKey.begin(), t.primaryKey.end(), c.name) != t.primaryKey.end();
      if (t.type == "TABLE") {
        EXPECT_EQ(f->FldIsPrimaryKey(), inKey);
      }
    }
  }
  EXPECT_EQ(static_cast<size_t>(tables->Count()), listed);
}

}  // namespace vareru::test
