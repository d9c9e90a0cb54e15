// SQL Server and Oracle data sources, replayed from recorded catalogs: the re-opening of a SQL
// Server data source through a SQL Server driver, and the owner schema of an Oracle one.
#include "recorded_provider.h"
#include "schema_fixture.h"

#include "model/db_context.h"
#include "schema/custom_views.h"
#include "schema/database_loading.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// Builds a recorded SQL Server catalog with three tables: the Orders table keyed on OrderID, a
// view whose name has a space, and a table in the sys schema with no columns.
std::shared_ptr<RecordedDatabase> sqlServerSales() {
  auto db = std::make_shared<RecordedDatabase>();
  // The first entry is the product name that DBDBMSName is checked against below, and bracket
  // quoting is expected to follow from it.
  db->info = {"Microsoft SQL Server", "15.00.2000", "SQLSRV32.DLL", "10.00"};
  RecordedTable orders;
  orders.schema = "dbo";
  orders.name = "Orders";
  orders.columns = {recordedColumn("OrderID", data::ado::Integer, 4, false, true),
                    recordedColumn("Customer", data::ado::VarWChar, 40, false),
                    recordedColumn("Placed", data::ado::DBTimeStamp, 16)};
  orders.key = {"OrderID"};
  orders.notNull = {"OrderID", "Customer"};
  // PK_Orders has both flags set and covers OrderID, while IX_Customer has both cleared, so the
  // test expects OrderID to be FldUniqueIdx and Customer not to be.
  orders.indexes = {{std::nullopt, std::nullopt, "", "PK_Orders", true, true, 1, "OrderID", "", false, ""},
                    {std::nullopt, std::nullopt, "", "IX_Customer", false, false, 1, "Customer", "", false, ""}};
  RecordedTable view;
  view.schema = "dbo";
  view.name = "Recent Orders";
  view.type = "VIEW";
  view.columns = {recordedColumn("OrderID", data::ado::Integer, 4)};
  // The sys table is given no columns and the test expects tableNames to list only Orders and
  // Recent Orders, so it must never reach the project.
  db->tables = {orders, view, RecordedTable{"sys", "trace_xe_action_map", "SYSTEM TABLE", {}, {}, {}, {}}};
  return db;
}

// A connection string with no dsn key reads as an empty string here, so it never matches a
// non-empty name.
bool dsnIs(const data::ConnectionString& cs, const char* dsn) { return cs.get("dsn").value_or("") == dsn; }

}  // namespace

TEST_F(SchemaTest, SqlServerDataSourceIsReadAgainThroughASqlServerDriver) {
  auto sales = sqlServerSales();
  // The opener accepts a connection either by the data source name or by the FreeTDS driver, and
  // the recorded database keeps every accepted connection string in `opened`, in order.
  data::ProviderOpenerScope opener(recordedOpener(sales, [](const data::ConnectionString& cs) {
    return dsnIs(cs, "vareru-mssql") || cs.get("Driver").value_or("") == "FreeTDS";
  }));
  useTestOdbcConfig();  // names the FreeTDS driver
  DatabaseSource s;
  s.type = "ODBC";
  s.name = "vareru-mssql";
  s.uid = "sa";
  s.pwd = "secret";
  LoadDB(project(), s);
  ASSERT_EQ(project().ProjErr(), "");
  // Two opens are expected: the first by the data source and the second re-opened through the
  // driver.
  ASSERT_EQ(sales->opened.size(), 2u);
  data::ConnectionString second(sales->opened[1]);
  // The source gives neither Server nor Database, yet the second connection carries them beside
  // the caller's UID and PWD.
  EXPECT_EQ(second.get("Server"), "sales.example");
  EXPECT_EQ(second.get("Database"), "Sales");
  EXPECT_EQ(second.get("UID"), "sa");
  EXPECT_EQ(second.get("PWD"), "secret");

  EXPECT_EQ(db().DBDBMSName(), "Microsoft SQL Server");
  EXPECT_EQ(db().DBQuoteS(), "[");  // automatic quoting follows the product
  EXPECT_EQ(tableNames(), "Orders,Recent Orders");
  // The first statement run is a zero-row SELECT with bracket-quoted schema and table, so the
  // columns can be read without fetching rows.
  EXPECT_EQ(sales->statements.front(), "SELECT * FROM [dbo].[Orders] WHERE 0=1");
  EXPECT_EQ(table("Orders").TblKey(), "OrderID");
  EXPECT_TRUE(field("Orders", "OrderID").FldUniqueIdx());
  EXPECT_FALSE(field("Orders", "Customer").FldUniqueIdx());
  EXPECT_TRUE(field("Orders", "Customer").FldReq());
  EXPECT_EQ(field("Orders", "OrderID").FldHtmlTag(), "NO");
  EXPECT_EQ(table("Recent Orders").TblType(), "VIEW");
  // The view is read with its type kept and no key.
  EXPECT_EQ(table("Recent Orders").TblKey(), "");
}

TEST_F(SchemaTest, SqlServerFallsBackToTheDataSourceWhenItsDriverFails) {
  // The FreeTDS driver of the test configuration has no library: the data source serves.
  auto sales = sqlServerSales();
  // Only the data source name is accepted here, so the driver connection is refused and the second
  // open must again go by the data source.
  data::ProviderOpenerScope opener(
      recordedOpener(sales, [](const data::ConnectionString& cs) { return dsnIs(cs, "vareru-mssql"); }));
  useTestOdbcConfig();
  DatabaseSource s;
  s.type = "ODBC";
  s.name = "vareru-mssql";
  s.uid = "sa";
  LoadDB(project(), s);
  ASSERT_EQ(project().ProjErr(), "");
  ASSERT_EQ(sales->opened.size(), 2u);
  EXPECT_EQ(data::ConnectionString(sales->opened[1]).get("dsn"), "vareru-mssql");
  // All three recorded Orders columns still arrive through the fallback.
  EXPECT_EQ(table("Orders").Fields()->Count(), 3);
}

namespace {

// Four one-column tables under three owners: SCOTT owns two, so user scott finds tables of his
// own. A user who owns none is offered the owners in catalog order, each once (SYS, SCOTT, HR).
std::shared_ptr<RecordedDatabase> oracleServer() {
  auto db = std::make_shared<RecordedDatabase>();
  db->info = {"Oracle", "19.0.0", "SQORA32.DLL", "19.01"};
  auto table = [](const char* schema, const char* name, const char* column) {
    RecordedTable t;
    t.schema = schema;
    t.name = name;
    t.columns = {recordedColumn(column, data::ado::VarWChar, 30)};
    return t;
  };
  db->tables = {table("SYS", "DUAL", "DUMMY"), table("SCOTT", "EMP", "ENAME"), table("HR", "EMPLOYEES", "LAST_NAME"),
                table("SCOTT", "DEPT", "DNAME")};
  return db;
}

// Only the user name varies between the Oracle tests; the password is fixed.
DatabaseSource oracleSource(const std::string& uid) {
  DatabaseSource s;
  s.type = "ODBC";
  s.name = "vareru-oracle";
  s.uid = uid;
  s.pwd = "tiger";
  return s;
}

}  // namespace

// The lower-case user scott must match the owner SCOTT without prompting, because `asked` is
// expected to stay empty.
TEST_F(SchemaTest, OracleReadsTheUsersOwnSchemaWithoutAsking) {
  auto server = oracleServer();
  data::ProviderOpenerScope opener(
      recordedOpener(server, [](const data::ConnectionString& cs) { return dsnIs(cs, "vareru-oracle"); }));
  useTestOdbcConfig();
  auto dialogs = std::make_shared<ScriptedDialogs>();
  DialogsScope ds(dialogs);
  LoadDB(project(), oracleSource("scott"));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_TRUE(dialogs->asked.empty());
  EXPECT_EQ(db().DBSchema(), "SCOTT");
  EXPECT_EQ(tableNames(), "EMP,DEPT");
  EXPECT_EQ(db().DBConnstrOra(), "Provider=OraOLEDB.Oracle.1;Password=tiger;User ID=scott;Data Source=ORCL.example;");
  // On Oracle the table is named as SCHEMA.TABLE with no quotes.
  EXPECT_EQ(server->statements.front(), "SELECT * FROM SCOTT.EMP WHERE 0=1");

  // A custom view named with a space cannot be read on Oracle; it stays, without fields.
  LoadCustomView(project(), "Sales View", "SELECT ENAME FROM EMP", false);
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(table("Sales View").TblCustomError(),
            "Vevuriv Avazu: Oracle Table/View Name [Sales View] contain spaces,table not loaded!");
  EXPECT_FALSE(table("Sales View").TblGen());
  EXPECT_EQ(table("Sales View").Fields()->Count(), 0);
}

// The user reports owns no tables, so the owner has to come from the chooseOne dialog.
TEST_F(SchemaTest, OracleAsksForTheOwnerSchemaWhenTheUserOwnsNoTables) {
  auto server = oracleServer();
  data::ProviderOpenerScope opener(
      recordedOpener(server, [](const data::ConnectionString& cs) { return dsnIs(cs, "vareru-oracle"); }));
  useTestOdbcConfig();
  auto dialogs = std::make_shared<ScriptedDialogs>();
  DialogsScope ds(dialogs);
  // The scripted answer is what chooseOne returns.
  dialogs->choice = "HR";
  LoadDB(project(), oracleSource("reports"));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(dialogs->offered, (std::vector<std::string>{"SYS", "SCOTT", "HR"}));
  EXPECT_EQ(db().DBSchema(), "HR");
  EXPECT_EQ(tableNames(), "EMPLOYEES");

  // Loaded again later (dynamic loading), a table is read from the schema chosen then.
  UnLoadTable(project(), "EMPLOYEES");
  // The table has been unloaded, so this reload has to find EMPLOYEES through the HR schema that
  // was stored in DBSchema.
  LoadTable(project(), "EMPLOYEES");
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(fieldNames("EMPLOYEES"), "LAST_NAME");

  // Nobody to choose: no database, and a message that says why.
  project().DeleteProj();
  project().AddProj("again");
  // With no choice left, chooseOne returns nothing, which the load reports as an error and adds no
  // database.
  dialogs->choice.reset();
  LoadDB(project(), oracleSource("reports"));
  EXPECT_NE(project().ProjErr().find("No owner schema chosen"), std::string::npos) << project().ProjErr();
  EXPECT_EQ(project().DBCnt(), 0);

  // A schema named by the caller is taken as it is.
  DatabaseSource named = oracleSource("reports");
  // The choice is still reset, so a prompt here would fail the load; an empty ProjErr shows that
  // the named schema skipped the dialog.
  named.schema = "SCOTT";
  LoadDB(project(), named);
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(tableNames(), "EMP,DEPT");
}
