// Checking a project against its database and following the database's changes, on SQLite,
// PostgreSQL and MariaDB databases the test changes: a table added and dropped, a column
// added, dropped, retyped and renamed (one a custom view and a report use), a key moved. The
// user's settings must survive on everything that still matches.
#include "schema_fixture.h"

#include "schema/custom_views.h"
#include "schema/database_loading.h"
#include "schema/diz_schema.h"
#include "schema/reports_and_charts.h"
#include "schema/schema_check.h"
#include "schema/synchronization.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// A database of the test's own on one of the three servers, with its DDL spelled for it.
class ChangingDatabase {
 public:
  enum Kind { SQLite, Postgres, MariaDB };
  ChangingDatabase(Kind kind, const std::filesystem::path& dir) : kind_(kind) {
    if (kind == SQLite) {
      cs_ = sqliteFile(dir, "changing.db", {});
    } else {
      server_.emplace(kind == Postgres ? ServerDatabase::Postgres : ServerDatabase::MariaDB);
      cs_ = server_->connectionString();
    }
  }
  const std::string& connectionString() const { return cs_; }
  void exec(std::initializer_list<std::string> statements) const { execSql(cs_, statements); }
  Kind kind() const { return kind_; }

  std::string doubleType() const { return kind_ == SQLite ? "REAL" : kind_ == Postgres ? "DOUBLE PRECISION" : "DOUBLE"; }
  // A column's new type; SQLite rebuilds the table for it.
  void retypeAmount() const {
    if (kind_ == Postgres) exec({"ALTER TABLE orders ALTER COLUMN amount TYPE DOUBLE PRECISION"});
    else if (kind_ == MariaDB) exec({"ALTER TABLE orders MODIFY amount DOUBLE"});
    else rebuildOrders("id INT NOT NULL PRIMARY KEY, customer_id INT, amount REAL, note VARCHAR(50)",
                       "id, customer_id, amount, note");
  }
  void dropNote() const {
    if (kind_ == SQLite) rebuildOrders("id INT NOT NULL PRIMARY KEY, customer_id INT, amount DECIMAL(10,2)",
                                       "id, customer_id, amount");
    else exec({"ALTER TABLE orders DROP COLUMN note"});
  }
  void renameAmount(const std::string& to = "total") const { renameColumn("orders", "amount", to, "DECIMAL(10,2)"); }
  // `type` is the column's whole definition, which MariaDB's CHANGE restates.
  void renameColumn(const std::string& table, const std::string& from, const std::string& to,
                    const std::string& type) const {
    if (kind_ == MariaDB) exec({"ALTER TABLE " + table + " CHANGE " + from + " " + to + " " + type});
    else exec({"ALTER TABLE " + table + " RENAME COLUMN " + from + " TO " + (kind_ == Postgres ? "\"" + to + "\"" : to)});
  }
  // The key moves from id to note's neighbour customer_id (made NOT NULL before).
  void moveKey() const {
    if (kind_ == Postgres)
      exec({"ALTER TABLE orders DROP CONSTRAINT orders_pkey", "ALTER TABLE orders ADD PRIMARY KEY (id, customer_id)"});
    else if (kind_ == MariaDB)
      exec({"ALTER TABLE orders DROP PRIMARY KEY, ADD PRIMARY KEY (id, customer_id)"});
    else
      rebuildOrders("id INT NOT NULL, customer_id INT NOT NULL, amount DECIMAL(10,2), note VARCHAR(50), "
                    "PRIMARY KEY (id, customer_id)",
                    "id, customer_id, amount, note");
  }

 private:
  void rebuildOrders(const std::string& columns, const std::string& names) const {
    exec({"CREATE TABLE orders_new (" + columns + ")", "INSERT INTO orders_new SELECT " + names + " FROM orders",
          "DROP TABLE orders", "ALTER TABLE orders_new RENAME TO orders"});
  }
  Kind kind_;
  std::string cs_;
  std::optional<ServerDatabase> server_;
};

const char* kindName(ChangingDatabase::Kind k) {
  return k == ChangingDatabase::SQLite ? "SQLite" : k == ChangingDatabase::Postgres ? "PostgreSQL" : "MariaDB";
}

std::vector<ChangingDatabase::Kind> availableKinds() {
  std::vector<ChangingDatabase::Kind> out = {ChangingDatabase::SQLite};
  if (serverFact("PG_PORT")) out.push_back(ChangingDatabase::Postgres);
  if (serverFact("MY_PORT")) out.push_back(ChangingDatabase::MariaDB);
  return out;
}

class SyncTest : public SchemaTest {
 public:
  // The project over the base schema, with the user's work on it.
  void attach(const ChangingDatabase& d) {
    d.exec({"CREATE TABLE customers (id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, city VARCHAR(30))",
            "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer_id INT, amount DECIMAL(10,2), note VARCHAR(50))"});
    project().DeleteProj();
    project().AddProj("sync");
    LoadDB(project(), connectionString(d.connectionString()));
    ASSERT_EQ(project().ProjErr(), "");
    DIZTable& orders = table("orders");
    orders.setTblCaption("All orders");
    orders.setTblGen(true);
    DIZField& customer = field("orders", "customer_id");
    customer.setFldCaption("Customer");
    customer.setFldHtmlTag("SELECT");
    customer.setFldTagLnkTbl("customers");
    customer.setFldTagLnkFld("id");
    customer.setFldTagLnkDisplay("name");
    field("orders", "amount").setFldCaption("Amount due");
    field("orders", "note").setFldGenerate(false);
    LoadCustomView(project(), "Order lines",
                   "SELECT o.id, c.name, o.amount FROM orders o INNER JOIN customers c ON c.id = o.customer_id", false);
    ASSERT_EQ(project().ProjErr(), "");
    ASSERT_TRUE(LoadReport(project(), "Order report", "orders"));
    field("Order report", "note").setFldCaption("Remarks");
  }

  // The user's work that must survive on orders whatever changed elsewhere.
  void expectUserSettingsKept() {
    EXPECT_EQ(table("orders").TblCaption(), "All orders");
    EXPECT_TRUE(table("orders").TblGen());
    DIZField& customer = field("orders", "customer_id");
    EXPECT_EQ(customer.FldCaption(), "Customer");
    EXPECT_EQ(customer.FldHtmlTag(), "SELECT");
    EXPECT_EQ(customer.FldTagLnkTbl(), "customers");
    EXPECT_EQ(customer.FldTagLnkDisplay(), "name");
  }
};

}  // namespace

TEST_F(SyncTest, AnUnchangedDatabaseHasNoDifferences) {
  for (auto kind : availableKinds()) {
    SCOPED_TRACE(kindName(kind));
    ChangingDatabase d(kind, dir_);
    attach(d);
    std::vector<std::string> listing;
    EXPECT_EQ(CheckDB(project(), &listing), 0) << testing::PrintToString(listing);
    EXPECT_EQ(project().ProjErr(), "");
    SynchronizeDB(project());
    EXPECT_EQ(project().ProjErr(), "");
    expectUserSettingsKept();
    EXPECT_EQ(CheckDB(project()), 0);
  }
}

TEST_F(SyncTest, EachChangeIsCountedAndFollowed) {
  struct Change {
    const char* what;
    std::function<void(const ChangingDatabase&)> apply;
    int16_t count;
    std::function<void(SyncTest&)> after;  // the project after SynchronizeDB
    int16_t sqliteExtra = 0;                  // what SQLite's custom view adds to the count
  };
  std::vector<Change> changes = {
      {"table added", [](const ChangingDatabase& d) { d.exec({"CREATE TABLE products (id INT NOT NULL PRIMARY KEY, title VARCHAR(20))"}); },
       3,  // a new table and its two fields
       [](SyncTest& t) {
         EXPECT_EQ(t.table("products").TblType(), "TABLE");
         EXPECT_TRUE(t.table("products").TblLoaded());
         EXPECT_FALSE(t.table("products").TblGen());
         EXPECT_EQ(t.fieldNames("products"), "id,title");
         EXPECT_EQ(t.table("products").TblKey(), "id");
         EXPECT_EQ(t.field("products", "title").FldCaption(), "title");
       }},
      {"table dropped", [](const ChangingDatabase& d) { d.exec({"DROP TABLE customers"}); },
       4,  // a removed table and its three fields; the custom view no longer reads
       [](SyncTest& t) {
         EXPECT_FALSE(t.db().tables()->find("customers"));
         EXPECT_NE(t.table("Order lines").TblCustomError(), "");
         EXPECT_EQ(t.fieldNames("Order lines"), "id,name,amount");  // kept, with the error
       }},
      {"column added", [](const ChangingDatabase& d) { d.exec({"ALTER TABLE orders ADD shipped VARCHAR(10)"}); },
       3,  // a new field, a changed table, a field not matched
       [](SyncTest& t) {
         EXPECT_EQ(t.fieldNames("orders"), "id,customer_id,amount,note,shipped");
         EXPECT_EQ(t.field("orders", "shipped").FldType(), 202);
         EXPECT_TRUE(t.field("orders", "shipped").FldGenerate());
         EXPECT_EQ(t.fieldNames("Order report"), "id,customer_id,amount,note,shipped");
         EXPECT_EQ(t.field("Order report", "note").FldCaption(), "Remarks");
       }},
      {"column dropped", [](const ChangingDatabase& d) { d.dropNote(); },
       1,  // the table has fewer fields
       [](SyncTest& t) {
         EXPECT_EQ(t.fieldNames("orders"), "id,customer_id,amount");
         EXPECT_EQ(t.fieldNames("Order report"), "id,customer_id,amount");
       }},
      {"column retyped", [](const ChangingDatabase& d) { d.retypeAmount(); },
       3,  // the field and its table changed; the custom view's column too
       [](SyncTest& t) {
         DIZField& amount = t.field("orders", "amount");
         EXPECT_EQ(amount.FldType(), 5);
         EXPECT_EQ(amount.FldCaption(), "amount");  // a retyped field starts again from its defaults
         EXPECT_EQ(t.field("Order lines", "amount").FldType(), 5);
         EXPECT_EQ(t.field("Order report", "amount").FldType(), 5);
       }},
      {"column renamed", [](const ChangingDatabase& d) { d.renameAmount(); },
       3,  // a new field, a changed table, a field not matched; the custom view no longer reads
       [](SyncTest& t) {
         EXPECT_EQ(t.fieldNames("orders"), "id,customer_id,note,total");
         EXPECT_EQ(t.field("orders", "total").FldCaption(), "total");
         EXPECT_NE(t.table("Order lines").TblCustomError(), "");
         EXPECT_EQ(t.fieldNames("Order report"), "id,customer_id,note,total");
       }},
      {"column renamed in letter case only", [](const ChangingDatabase& d) { d.renameAmount("Amount"); },
       3,  // as any rename: a new field, a changed table, a field not matched
       [](SyncTest& t) {
         EXPECT_EQ(t.fieldNames("orders"), "id,customer_id,Amount,note");
         EXPECT_EQ(t.field("orders", "Amount").FldCaption(), "Amount due");  // the user's settings stay
         EXPECT_EQ(t.field("Order report", "Amount").FldCaption(), "Amount due");
       },
       2},  // SQLite names the view's column as declared: one new, one not matched
      {"key column renamed in letter case only",
       [](const ChangingDatabase& d) { d.renameColumn("customers", "id", "Id", "INT NOT NULL"); },
       4,  // a new field, a changed table, a field not matched, and the key's spelling
       [](SyncTest& t) {
         EXPECT_EQ(t.table("customers").TblKey(), "Id");  // no key prompt: the same key
         EXPECT_TRUE(t.field("customers", "Id").FldIsPrimaryKey());
         EXPECT_EQ(t.field("orders", "customer_id").FldTagLnkFld(), "Id");  // the lookup follows
       }},
  };
  for (auto kind : availableKinds()) {
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.what);
      ChangingDatabase d(kind, dir_);
      attach(d);
      c.apply(d);
      std::vector<std::string> listing;
      EXPECT_EQ(CheckDB(project(), &listing), c.count + (kind == ChangingDatabase::SQLite ? c.sqliteExtra : 0))
          << testing::PrintToString(listing);
      EXPECT_FALSE(listing.empty());
      SynchronizeDB(project());
      EXPECT_EQ(project().ProjErr(), "");
      expectUserSettingsKept();
      c.after(*this);
      // Synchronised, the project reads as the database: only what cannot be read remains.
      listing.clear();
      CheckDB(project(), &listing);
      for (const auto& line : listing) EXPECT_NE(line.find("cannot be read"), std::string::npos) << line;
    }
  }
}

TEST_F(SyncTest, AMovedKeyIsKeptOrTakenAsAnswered) {
  for (auto kind : availableKinds()) {
    for (auto answer : {Dialogs::KeepOrUpdate::Keep, Dialogs::KeepOrUpdate::Update, Dialogs::KeepOrUpdate::Closed}) {
      SCOPED_TRACE(kindName(kind));
      ChangingDatabase d(kind, dir_);
      attach(d);
      d.moveKey();
      std::vector<std::string> listing;
      EXPECT_GE(CheckDB(project(), &listing), 1);
      EXPECT_NE(testing::PrintToString(listing).find("primary key changed: id -> customer_id,id"), std::string::npos)
          << testing::PrintToString(listing);
      auto dialogs = std::make_shared<ScriptedDialogs>();
      dialogs->keepAnswers = {answer};
      DialogsScope scope(dialogs);
      SynchronizeDB(project());
      ASSERT_EQ(dialogs->asked.size(), 1u);
      EXPECT_EQ(dialogs->asked[0], "Primary key for \"orders\" has been modified. Keep/Update primary Key?");
      if (answer == Dialogs::KeepOrUpdate::Keep) {
        EXPECT_EQ(table("orders").TblKey(), "id");
        EXPECT_FALSE(field("orders", "customer_id").FldIsPrimaryKey());
      } else {  // closing the prompt counts as Update
        EXPECT_EQ(table("orders").TblKey(), "customer_id,id");
        EXPECT_TRUE(field("orders", "customer_id").FldIsPrimaryKey());
      }
      expectUserSettingsKept();
    }
  }
}

TEST_F(SyncTest, AutomaticSynchronisationAsksOnceAndFollowsTheAnswer) {
  ChangingDatabase d(ChangingDatabase::SQLite, dir_);
  attach(d);
  d.exec({"ALTER TABLE orders ADD shipped VARCHAR(10)"});
  auto dialogs = std::make_shared<ScriptedDialogs>();
  DialogsScope scope(dialogs);
  dialogs->keepAnswers = {Dialogs::KeepOrUpdate::Keep};
  AutoSynchronize(project());
  ASSERT_EQ(dialogs->asked.size(), 1u);
  EXPECT_EQ(dialogs->asked[0],
            "Database has been modified since last change. Do you want to keep old definition or update to new "
            "definition?");
  EXPECT_EQ(fieldNames("orders"), "id,customer_id,amount,note");
  EXPECT_TRUE(engine().KeepOldDefinition);

  dialogs->keepAnswers = {Dialogs::KeepOrUpdate::Update};
  AutoSynchronize(project());
  EXPECT_EQ(fieldNames("orders"), "id,customer_id,amount,note,shipped");
  expectUserSettingsKept();

  // Nothing differs now: nobody is asked.
  dialogs->asked.clear();
  AutoSynchronize(project());
  EXPECT_TRUE(dialogs->asked.empty());
  EXPECT_TRUE(engine().KeepOldDefinition);

  // A database that cannot be read is said so; the project stays as it is.
  db().setDBConnstr("Provider=SQLite;Data Source=" + (dir_ / "gone.db").string());
  AutoSynchronize(project());
  ASSERT_EQ(dialogs->asked.size(), 1u);
  EXPECT_NE(dialogs->asked[0].find("Unable to load database information! Reason: "), std::string::npos);
  EXPECT_NE(project().ProjErr(), "");
  EXPECT_EQ(fieldNames("orders"), "id,customer_id,amount,note,shipped");
}

TEST_F(SyncTest, ListedOnlyTablesAndDynamicLoading) {
  ChangingDatabase d(ChangingDatabase::SQLite, dir_);
  d.exec({"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"});
  project().setDynamicLoadDB(true);
  LoadDB(project(), connectionString(d.connectionString()));
  ASSERT_EQ(project().ProjErr(), "");
  d.exec({"ALTER TABLE a ADD z INT", "CREATE TABLE c (w INT)"});
  // A listed-only table never counts as changed; a new one counts with its fields.
  EXPECT_EQ(CheckDB(project()), 2);
  SynchronizeDB(project());
  EXPECT_FALSE(table("c").TblLoaded());  // arrives listed only
  EXPECT_EQ(table("c").Fields()->Count(), 0);
  LoadTable(project(), "a");
  EXPECT_EQ(fieldNames("a"), "x,z");
}

TEST_F(SyncTest, AProjectEntryOfAnotherKindBecomesTheDatabasesTable) {
  ChangingDatabase d(ChangingDatabase::SQLite, dir_);
  d.exec({"CREATE TABLE base (x INT, y INT)"});
  LoadDB(project(), connectionString(d.connectionString()));
  LoadCustomView(project(), "summary", "SELECT x FROM base", false);
  ASSERT_EQ(project().ProjErr(), "");
  table("summary").setTblCaption("Summary");
  d.exec({"CREATE TABLE summary (total INT, count INT)"});
  SynchronizeDB(project());
  EXPECT_EQ(table("summary").TblType(), "TABLE");
  EXPECT_EQ(fieldNames("summary"), "total,count");
}

TEST_F(SyncTest, ASynchronisationThatFailsLeavesTheProjectAsItWas) {
  // A custom view named "Things" blocks a new table "things": the collection keys names
  // without regard to letter case, so adding the table fails half-way through.
  ChangingDatabase d(ChangingDatabase::SQLite, dir_);
  d.exec({"CREATE TABLE base (x INT)"});
  LoadDB(project(), connectionString(d.connectionString()));
  LoadCustomView(project(), "Things", "SELECT x FROM base", false);
  ASSERT_EQ(project().ProjErr(), "");
  field("base", "x").setFldCaption("Kept");
  d.exec({"ALTER TABLE base ADD y INT", "CREATE TABLE things (n INT)"});
  const std::string before = tableNames() + "|" + fieldNames("base");
  try {
    SynchronizeDB(project());
    FAIL() << "the clash was not raised";
  } catch (const AutoError&) {
  }
  EXPECT_EQ(tableNames() + "|" + fieldNames("base"), before);
  EXPECT_EQ(field("base", "x").FldCaption(), "Kept");
  EXPECT_EQ(table("Things").TblType(), "CUSTOMVIEW");
}

TEST_F(SyncTest, ReportsFollowTheirSource) {
  ChangingDatabase d(ChangingDatabase::SQLite, dir_);
  attach(d);
  // The report follows the project's table, not the database.
  field("orders", "note").setFldSize(99);
  EXPECT_EQ(CheckReports(project(), nullptr), 1);
  SyncReport(project(), "Order report");
  EXPECT_EQ(field("Order report", "note").FldSize(), 99);
  EXPECT_EQ(field("Order report", "note").FldCaption(), "Remarks");
  EXPECT_EQ(CheckReports(project(), nullptr), 0);

  table("Order report").setTblRptSrc("missing");
  SyncReport(project(), "Order report");
  EXPECT_EQ(table("Order report").TblCustomError(), "Vevuriv Avazu: Source Table not found");
  EXPECT_EQ(CheckReports(project(), nullptr), 0);

  LoadReport(project(), "Lines report", "Order lines");
  table("Order lines").setTblCustomError("broken");
  SyncReport(project(), "Lines report");
  EXPECT_EQ(table("Lines report").TblCustomError(), "Vevuriv Avazu: Source Table Error");
}

TEST_F(SyncTest, AccessProjectAgainstAnotherFile) {
  LoadDB(project(), accessFile(sampleData("access/nwind.mdb").string()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(CheckDB(project()), 0);
  int32_t removed = 0, fields = 0;
  for (int32_t i = 1; i <= db().tables()->Count(); ++i) {
    ++removed;
    fields += db().tables()->at(i)->Fields()->Count();
  }
  // The same project pointed at a different file: every table and view gone, one new table.
  db().setDBPhyPath(sampleData("access/DateTestDatabase.mdb").string());
  EXPECT_EQ(CheckDB(project()), removed + fields + 1 + 6);
  SynchronizeDB(project());
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(tableNames(), "DateTest");
  EXPECT_EQ(field("DateTest", "DateCol").FldQuoteS(), "#");
  // And back: views new to the project keep the keys found from their SQL (the key rebuild
  // that ends a synchronisation reads them from the key fields).
  db().setDBPhyPath(sampleData("access/nwind.mdb").string());
  SynchronizeDB(project());
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(table("Alphabetical List of Products").TblKey(), "ProductID");
  EXPECT_EQ(table("Orders Qry").TblKey(), "OrderID");
}

TEST_F(SyncTest, ACheckThatCannotReadTheDatabase) {
  EXPECT_EQ(CheckDB(project()), -1);
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Database not loaded!");
  if (serverFact("PG_PORT")) {
    useTestOdbcConfig();
    DatabaseSource s;
    s.type = "ODBC";
    s.name = "vareru-chinook-pg";
    s.uid = s.pwd = "vareru";
    LoadDB(project(), s);
    ASSERT_EQ(project().ProjErr(), "");
    db().setDBPwd("wrong");
    EXPECT_EQ(CheckDB(project()), -1);
    EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Unable to connect to Data Source! User ID / Password not valid!");
    SynchronizeDB(project());
    EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Unable to connect to Data Source! User ID / Password not valid!");
    EXPECT_EQ(db().tables()->Count(), 11);
  }
}

TEST_F(SyncTest, TheSnapshotIsReadOnceAndShowsItsRecords) {
  auto s = makeRef<DIZSchema>();
  s->LoadDB(connectionString("Provider=SQLite;Data Source=" + chinookSqlite()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(s->tblcnt(), 11);
  EXPECT_EQ(s->database().DBName, "DB");
  const AGSchemaTable* invoice = s->findTable("Invoice");
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->TblKey, "InvoiceId");
  EXPECT_TRUE(invoice->TblGen);
  EXPECT_EQ(invoice->TblFldCnt(), 9);
  EXPECT_EQ(invoice->field("InvoiceDate")->FldQuoteS, "'");
  EXPECT_EQ(invoice->field("InvoiceDate")->FldSeq, 3);
  Ref<AutoObject> record = s->Tbl(invoice->TblSeq);
  EXPECT_EQ(toString(record->get("TblName")), "Invoice");
  EXPECT_EQ(toString(toObject<AutoObject>(record->call("Fld", {Variant(1)}))->get("FldName")), "InvoiceId");
  EXPECT_THROW(s->Tbl(12), AutoError);
  s->LoadDB(connectionString("Provider=SQLite;Data Source=" + chinookSqlite()));
  EXPECT_EQ(project().ProjErr(), "database already loaded!");
}
