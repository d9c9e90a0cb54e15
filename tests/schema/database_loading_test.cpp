// Attaching a database to a project and reading its schema: Chinook in every database it lives
// in, compared with what `vareru inspect` shows; the settings the readers give tables and
// fields; dynamic loading; detaching; and the inputs that must fail cleanly.
#include "schema_fixture.h"

#include <optional>

#include "model/db_context.h"
#include "core/text.h"
#include "schema/database_loading.h"
#include "schema/schema_check.h"
#include "support/c_registry.h"
#include "support/common_utils.h"
#include "support/recording_progress.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// Tests attaching a database to a project and reading its schema into tables and fields, mostly
// with the Chinook SQLite sample, adding PostgreSQL and MariaDB cases only when serverFact reports
// their test servers. Each test builds a DatabaseSource from a connection string, an Access file
// path or an ODBC DSN, and passes it to LoadDB. It then checks ProjErr, DBCnt and the tables and
// fields the readers produced; several tests also compare the whole schema with the outline from
// the inspect command through expectMatchesOutline. Dynamic loading lists tables first and fills
// them later with LoadTable and UnLoadTable, and UnLoadDB removes what the attach brought. The
// helper here returns the SQLite connection string to the Chinook file that most tests attach.
std::string chinookConnection() { return "Provider=SQLite;Data Source=" + chinookSqlite(); }

}  // namespace

TEST_F(SchemaTest, ArgumentChecksLeaveNoDatabase) {
  // Each case fails the argument check with its own message, and DBCnt stays 0 after each one, so
  // no half-made database is kept.
  struct Case {
    DatabaseSource source;
    const char* message;
  } cases[] = {
      {accessFile(""), "invalid database path!"},
      {[] { DatabaseSource s; s.type = "ODBC"; return s; }(), "invalid DBName specified!"},
      {connectionString(""), "invalid connection string specified!"},
  };
  for (const auto& c : cases) {
    LoadDB(project(), c.source);
    EXPECT_EQ(project().ProjErr(), c.message);
    EXPECT_EQ(project().DBCnt(), 0);
  }
  LoadDB(project(), connectionString(chinookConnection()));
  ASSERT_EQ(project().ProjErr(), "");
  // A second attach while one database is loaded is refused, and DBCnt stays at 1.
  LoadDB(project(), connectionString(chinookConnection()));
  EXPECT_EQ(project().ProjErr(), "database already loaded!");
  EXPECT_EQ(project().DBCnt(), 1);
}

TEST_F(SchemaTest, ChinookMatchesWhatInspectShowsInEveryDatabase) {
  struct Source {
    const char* what;
    DatabaseSource source;
    std::string outlineConnection;
    const char* key;
  };
  useTestOdbcConfig();
  // outlineConnection is the string passed to outlineOf for the inspect outline. key is the name
  // the database is stored under: DB for a connection string, the DSN name for ODBC.
  std::vector<Source> sources = {{"SQLite", connectionString(chinookConnection()), chinookConnection(), "DB"}};
  {
    DatabaseSource dsn;
    dsn.type = "ODBC";
    dsn.name = "vareru-chinook-sqlite";
    sources.push_back({"SQLite through ODBC", dsn, "dsn=vareru-chinook-sqlite", "vareru-chinook-sqlite"});
  }
  // Server cases are added only when serverFact reports the port, so a machine without the servers
  // runs only the two SQLite cases.
  if (serverFact("PG_PORT")) {
    DatabaseSource dsn;
    dsn.type = "ODBC";
    dsn.name = "vareru-chinook-pg";
    dsn.uid = dsn.pwd = "vareru";
    sources.push_back({"PostgreSQL", dsn, "dsn=vareru-chinook-pg;uid=vareru;pwd=vareru", "vareru-chinook-pg"});
  }
  if (serverFact("MY_PORT")) {
    // MariaDB is reached through the MSDASQL provider in a connection string, so it is stored
    // under DB, like the SQLite case, not under its DSN name.
    std::string cs = "Provider=MSDASQL;Data Source=vareru-chinook-my;User ID=vareru;Password=vareru";
    sources.push_back({"MariaDB", connectionString(cs), cs, "DB"});
  }
  for (const auto& s : sources) {
    SCOPED_TRACE(s.what);
    // A fresh project for each source, because a second LoadDB on the same project would fail with
    // database already loaded.
    project().DeleteProj();
    project().AddProj("chinook");
    LoadDB(project(), s.source);
    ASSERT_EQ(project().ProjErr(), "");
    ASSERT_EQ(project().DBCnt(), 1);
    EXPECT_EQ(project().currentDatabaseName(), s.key);
    EXPECT_EQ(db().DBName(), s.key);
    EXPECT_EQ(db().DBType(), s.source.type);
    // For ODBC no connection string is stored, only the user id; for a connection string it is the
    // other way round, with an empty user id.
    EXPECT_EQ(db().DBConnstr(), s.source.type == "ODBC" ? "" : s.source.connStr);
    EXPECT_EQ(db().DBUID(), s.source.type == "ODBC" ? s.source.uid : "");
    EXPECT_EQ(db().DBADOVer(), "2.8");
    expectMatchesOutline(db(), outlineOf(s.outlineConnection));
    // Besides matching the outline, each database must give Chinook's 11 tables.
    EXPECT_EQ(db().tables()->Count(), 11);
  }
}

TEST_F(SchemaTest, FieldsTakeTheirSettingsFromTheSchema) {
  LoadDB(project(), connectionString(chinookConnection()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(db().DBDBMSName(), "SQLite");
  // The database's quote start is the one the db context gives for SQLite.
  EXPECT_EQ(db().DBQuoteS(), dbContext().QuoteStart);

  DIZTable& invoice = table("Invoice");
  EXPECT_EQ(invoice.TblType(), "TABLE");
  EXPECT_TRUE(invoice.TblLoaded());
  EXPECT_FALSE(invoice.TblGen());  // reading never marks a table for generation
  EXPECT_EQ(invoice.TblKey(), "InvoiceId");
  EXPECT_EQ(table("InvoiceLine").TblCaption(), "Invoice Line");
  EXPECT_EQ(table("PlaylistTrack").TblKey(), "PlaylistId,TrackId");
  EXPECT_FALSE(field("PlaylistTrack", "PlaylistId").FldUniqueIdx());  // a two-column key index

  DIZField& id = field("Invoice", "InvoiceId");
  EXPECT_EQ(id.FldType(), 3);
  EXPECT_TRUE(id.FldAutoIncrement());
  EXPECT_TRUE(id.FldIsPrimaryKey());
  // The auto-increment key gets HTML tag NO, is left off the add page and validates as INTEGER.
  EXPECT_EQ(id.FldHtmlTag(), "NO");
  EXPECT_FALSE(id.FldAdd());
  EXPECT_EQ(id.FldValidate(), "INTEGER");

  DIZField& date = field("Invoice", "InvoiceDate");
  EXPECT_EQ(date.FldType(), 135);
  // The date value is quoted with a single quote in SQL, while the numeric Total below has an
  // empty quote.
  EXPECT_EQ(date.FldQuoteS(), "'");
  // A required column sets both FldReq and FldRequired; BillingCity, which is not required, leaves
  // FldReq false.
  EXPECT_TRUE(date.FldReq());
  EXPECT_TRUE(date.FldRequired());

  DIZField& city = field("Invoice", "BillingCity");
  EXPECT_EQ(city.FldType(), 202);
  EXPECT_EQ(city.FldSize(), 40);
  // The column size of 40 also becomes the input's maximum length.
  EXPECT_EQ(city.FldTagMaxLength(), 40);
  EXPECT_FALSE(city.FldReq());
  // The text column searches with LIKE and is in basic search; Total, a number, searches with =
  // instead.
  EXPECT_EQ(city.FldSrchOpr(), "LIKE");
  EXPECT_TRUE(city.FldBasicSearch());
  EXPECT_EQ(city.FldCaption(), "Billing City");
  // The form variable is x_ followed by the field name.
  EXPECT_EQ(city.FldVar(), "x_BillingCity");
  EXPECT_TRUE(city.FldZeroLen());

  DIZField& total = field("Invoice", "Total");
  EXPECT_EQ(total.FldType(), 131);
  EXPECT_EQ(total.FldValidate(), "FLOAT");
  EXPECT_EQ(total.FldQuoteS(), "");
  EXPECT_EQ(total.FldSrchOpr(), "=");
}

TEST_F(SchemaTest, TableEdgeCases) {
  // Single and two-column unique indexes, a view whose SELECT fails, a blob, a Boolean, an
  // auto-increment key, and names with a space, a quote and a reserved word.
  std::string cs = sqliteFile(dir_, "edge.db",
                              {"CREATE TABLE items (id INTEGER PRIMARY KEY, code TEXT UNIQUE, a INT, b INT, "
                               "photo BLOB, active BOOLEAN, UNIQUE (a, b))",
                               "CREATE TABLE gone (x INT)", "CREATE VIEW broken AS SELECT x FROM gone",
                               "DROP TABLE gone",
                               "CREATE TABLE \"Order Details\" (\"Unit Price\" REAL, \"select\" INT, \"it's\" TEXT)"});
  // The quote style is set before LoadDB so that the load runs with double quotes.
  project().set_sqlquote("Double Quote");
  LoadDB(project(), connectionString(cs));
  ASSERT_EQ(project().ProjErr(), "");
  // Only the single-column unique index marks its field; a and b share the two-column UNIQUE (a,
  // b), which marks neither of them.
  EXPECT_TRUE(field("items", "code").FldUniqueIdx());
  EXPECT_FALSE(field("items", "a").FldUniqueIdx());
  EXPECT_FALSE(field("items", "b").FldUniqueIdx());
  DIZField& photo = field("items", "photo");
  EXPECT_EQ(photo.FldType(), 205);
  // The blob is not supported as a plain field: it becomes a FILE tag that links to itself and is
  // not generated.
  EXPECT_FALSE(photo.FldSupport());
  EXPECT_EQ(photo.FldHtmlTag(), "FILE");
  EXPECT_EQ(photo.FldHrefFld(), "photo");
  EXPECT_FALSE(photo.FldGenerate());
  DIZField& active = field("items", "active");
  EXPECT_EQ(active.FldType(), 11);
  EXPECT_EQ(active.FldHtmlTag(), "RADIO");
  // The Boolean gets radio buttons: two quoted value and label pairs separated by CRLF, 1 for Yes
  // and 0 for No.
  EXPECT_EQ(active.FldTagValues(), "\"1\",\"Yes\"\r\n\"0\",\"No\"");

  // The broken view is listed, without fields and not loaded; the load went on.
  EXPECT_EQ(table("broken").TblType(), "VIEW");
  EXPECT_FALSE(table("broken").TblLoaded());
  EXPECT_EQ(table("broken").Fields()->Count(), 0);

  // Names with a space, a reserved word and a quote keep their exact spelling and column order,
  // and the table loads.
  EXPECT_EQ(fieldNames("Order Details"), "Unit Price,select,it's");
  EXPECT_TRUE(table("Order Details").TblLoaded());
}

TEST_F(SchemaTest, DynamicLoadingListsTablesAndLoadsThemOneByOne) {
  // Set before LoadDB, so that the attach lists the tables without reading their fields.
  project().setDynamicLoadDB(true);
  auto rec = std::make_shared<RecordingProgressSink>();
  // For the rest of the test, progress calls go to the recording sink, so the single open, with
  // its text, and the single close can be checked.
  ProgressSinkScope scope(rec);
  LoadDB(project(), connectionString(chinookConnection()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(rec->texts("open"), std::vector<std::string>{"Vevuriv Avazu - Loading Database..."});
  EXPECT_EQ(rec->count("close"), 1u);
  DIZTable& track = table("Track");
  EXPECT_FALSE(track.TblLoaded());
  EXPECT_FALSE(track.TblGen());
  EXPECT_EQ(track.Fields()->Count(), 0);

  LoadTable(project(), "track");  // names are compared exactly
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table track not found!");
  // Loading by its exact name fills Track alone; Album, read later, still has no fields.
  LoadTable(project(), "Track");
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_TRUE(track.TblLoaded());
  EXPECT_EQ(track.TblKey(), "TrackId");
  EXPECT_EQ(track.Fields()->Count(), 9);
  EXPECT_EQ(table("Album").Fields()->Count(), 0);
  LoadTable(project(), "Track");
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table Track already loaded!");

  // TblGen is set first to show that UnLoadTable clears it, together with the fields and the
  // loaded flag.
  track.setTblGen(true);
  UnLoadTable(project(), "Track");
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_FALSE(track.TblLoaded());
  EXPECT_FALSE(track.TblGen());
  EXPECT_EQ(track.Fields()->Count(), 0);
  // Unloading a table that is not loaded is refused.
  UnLoadTable(project(), "Track");
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table Track not loaded!");
  // An unloaded table can be loaded again, and it comes back with the same 9 fields.
  LoadTable(project(), "Track");
  EXPECT_EQ(track.Fields()->Count(), 9);

  // Once the database is detached, the table loaders fail with the not-loaded message.
  UnLoadDB(project());
  LoadTable(project(), "Track");
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Database not loaded!");
}

TEST_F(SchemaTest, RegisteredExtensionsComeWithTheDatabaseAndGoWithIt) {
  // The extension is written to the registry before the attach, so LoadDB is what brings it into
  // the project.
  WriteRegistryValue("HKCU", engine().regKeys.extensions, "Charts", 1, Variant("charts.zip"));
  LoadDB(project(), connectionString(chinookConnection()));
  ASSERT_EQ(project().ProjErr(), "");
  ASSERT_EQ(project().Extensions()->Count(), 1);
  EXPECT_EQ(project().Extensions()->find("Charts")->Template(), "charts.zip");
  // An extension added by hand and the security settings set after the attach are all cleared by
  // UnLoadDB too.
  project().AddExtension("Mine", "mine.zip");
  project().setSecTbl("Employee");
  project().setSecLoginIDFld("Email");
  project().setSecPasswdFld("Phone");
  project().ProjErr();
  // ProjErr is given a value, so the empty string after UnLoadDB shows that a detach clears it.
  engine().ProjErr = "before";
  UnLoadDB(project());
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(project().DBCnt(), 0);
  EXPECT_EQ(project().Extensions()->Count(), 0);
  EXPECT_EQ(project().SecTbl(), "");
  EXPECT_EQ(project().SecLoginIDFld(), "");
  EXPECT_EQ(project().SecPasswdFld(), "");
  engine().ProjErr = "kept";
  UnLoadDB(project());  // nothing attached: nothing changes
  EXPECT_EQ(project().ProjErr(), "kept");
}

TEST_F(SchemaTest, UnknownTypeAttachesAnEmptyDatabase) {
  DatabaseSource s;
  s.type = "EXCEL";
  // An unknown type is not an error: a database with no tables is attached, and databases() is
  // indexed from 1.
  LoadDB(project(), s);
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(project().DBCnt(), 1);
  EXPECT_EQ(project().databases()->at(1)->tables()->Count(), 0);
}

TEST_F(SchemaTest, BadSourcesFailCleanly) {
  useTestOdbcConfig();
  // Three bad files: plain text, an empty Access file, and the first 3000 bytes of Chinook, a
  // database cut short.
  writeFile(dir_ / "notes.db", "these are notes, not a database\n");
  writeFile(dir_ / "empty.mdb", "");
  std::string chinook = readFile(chinookSqlite());
  writeFile(dir_ / "cut.db", chinook.substr(0, 3000));
  DatabaseSource missingDsn;
  missingDsn.type = "ODBC";
  missingDsn.name = "vareru-no-such-dsn";
  struct Case {
    const char* what;
    DatabaseSource source;
    const char* expected;  // part of ProjErr
  };
  // Only part of the message is checked, since most of the text comes from the provider or driver;
  // several cases check just the prefix or the error-list layout.
  std::vector<Case> cases = {
      {"text file", connectionString("Provider=SQLite;Data Source=" + (dir_ / "notes.db").string()), "not a database"},
      {"cut file", connectionString("Provider=SQLite;Data Source=" + (dir_ / "cut.db").string()), "Vevuriv Avazu: "},
      {"no provider", connectionString("Provider=Nothing;Data Source=x"), "Provider cannot be found"},
      {"missing DSN", missingDsn, "Vevuriv Avazu: \r\nError #1:"},
      {"empty Access file", accessFile((dir_ / "empty.mdb").string()), "\r\nError # "},
      {"missing Access file", accessFile((dir_ / "none.mdb").string()), "\r\nError # "},
      {"closed port", connectionString("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;UID=a;PWD=b"),
       "Vevuriv Avazu: "},
  };
  if (serverFact("PG_PORT")) {
    DatabaseSource wrong;
    wrong.type = "ODBC";
    wrong.name = "vareru-chinook-pg";
    wrong.uid = "vareru";
    wrong.pwd = "wrong";
    // Needs the PostgreSQL server, and checks the full message the loader gives when the login is
    // rejected.
    cases.push_back({"wrong password", wrong, "Vevuriv Avazu: Unable to connect to Data Source! User ID / Password not valid!"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadDB(project(), c.source);
    EXPECT_NE(project().ProjErr().find(c.expected), std::string::npos) << project().ProjErr();
    // After each failure no database is counted and no current database name is left.
    EXPECT_EQ(project().DBCnt(), 0);
    EXPECT_EQ(project().currentDatabaseName(), "");
  }
  // A failed attach leaves the project ready for the next one.
  LoadDB(project(), connectionString(chinookConnection()));
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(project().DBCnt(), 1);
}

TEST_F(SchemaTest, CustomViewConnectionStringByDatabaseType) {
  // With no database in the project, the string is empty.
  EXPECT_EQ(CustomViewConnStr(project()), "");
  // One database holds every value that any type reads, so each case shows which of them its type
  // uses.
  project().databases()->Add("x");
  project().setCurrentDatabaseName("x");
  db().setDBPhyPath("/data/orders.mdb");
  db().setDBName("orders");
  db().setDBUID("me");
  db().setDBConnstr("Provider=SQLite;Data Source=/data/x.db");
  // ACCESS adds the Jet password part only when a password is set; ODBC builds dsn, uid and pwd
  // from the name, user id and password; CONNECTIONSTRING returns the stored string as it is.
  struct Case {
    const char* type;
    const char* pwd;
    const char* expected;
  } cases[] = {
      {"ACCESS", "", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/orders.mdb;"},
      {"ACCESS", "pw", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/orders.mdb;Jet OLEDB:Database Password=pw;"},
      {"ODBC", "pw", "dsn=orders;uid=me;pwd=pw"},
      {"CONNECTIONSTRING", "pw", "Provider=SQLite;Data Source=/data/x.db"},
      {"access", "", ""},
  };
  // The type is matched with its case: lowercase access gives an empty string.
  for (const auto& c : cases) {
    db().setDBType(c.type);
    db().setDBPwd(c.pwd);
    EXPECT_EQ(CustomViewConnStr(project()), c.expected) << c.type;
  }
}

TEST_F(SchemaTest, AccessKeyIsTheFileName) {
  // fileNamePart returns what follows the last slash or backslash, and a name with neither comes
  // back unchanged.
  EXPECT_EQ(fileNamePart("nwind.mdb"), "nwind.mdb");
  EXPECT_EQ(fileNamePart("/data/access/nwind.mdb"), "nwind.mdb");
  EXPECT_EQ(fileNamePart("C:\\data\\orders.mdb"), "orders.mdb");
  LoadDB(project(), accessFile(sampleData("access/nwind.mdb").string()));
  ASSERT_EQ(project().ProjErr(), "");
  // An Access database is stored under its file name rather than under DB.
  EXPECT_EQ(project().currentDatabaseName(), "nwind.mdb");
  EXPECT_EQ(db().DBName(), "nwind.mdb");
}

TEST_F(SchemaTest, PostgresColumnsFromTheCatalogMatchTheirSelect) {
  // A full load of PostgreSQL describes columns from the catalog for all tables at once; every
  // way a column counts up, types the driver describes in its own way, another schema's table
  // of the same name, a dropped column and a table that cannot be read must come out as each
  // table's own SELECT describes them.
  if (!serverFact("PG_PORT")) GTEST_SKIP() << "no PostgreSQL test server";
  ServerDatabase server(ServerDatabase::Postgres);
  server.exec({"CREATE SEQUENCE s",
               "CREATE TABLE counters (id serial PRIMARY KEY, big bigserial, small smallserial,"
               " always int GENERATED ALWAYS AS IDENTITY, bydefault bigint GENERATED BY DEFAULT AS IDENTITY,"
               " maybe int DEFAULT nextval('s'), must int NOT NULL DEFAULT nextval('s'))",
               "CREATE TABLE plain (t text, v varchar, v9 varchar(9), c3 char(3), n numeric, n52 numeric(5,2),"
               " b boolean, d date, tm time, ts timestamp(3), tz timestamptz, u uuid, j jsonb, f real, m money)",
               "CREATE TABLE odd (bits bit(4), o oid, arr int[], blob bytea)",
               "CREATE TABLE dropped (a int, gone int, z text)", "ALTER TABLE dropped DROP COLUMN gone",
               "CREATE SCHEMA other", "CREATE TABLE other.elsewhere (x int, y text)",
               "CREATE TABLE secret (a int)", "REVOKE SELECT ON secret FROM CURRENT_USER"});
  LoadDB(project(), connectionString(server.connectionString()));
  ASSERT_EQ(project().ProjErr(), "");
  expectMatchesOutline(db(), outlineOf(server.connectionString()));
  // A serial column counts as auto-increment, while a column whose default merely calls nextval
  // does not.
  EXPECT_TRUE(field("counters", "id").FldAutoIncrement());
  EXPECT_FALSE(field("counters", "maybe").FldAutoIncrement());
  // SELECT is revoked on secret, so it is listed but not loaded, and the load as a whole still
  // succeeds.
  EXPECT_FALSE(table("secret").TblLoaded());
  // The dropped column leaves no gap in the field list.
  EXPECT_EQ(fieldNames("dropped"), "a,z");
}

TEST_F(SchemaTest, NamesThatNeedQuotingLoadAsTheyAreOnEveryServer) {
  // Spaces, a quote, reserved words and mixed case in table, column and key names: each
  // reader lists, selects and keys them under their exact names, and the snapshot agrees.
  struct Server {
    const char* what;
    std::optional<ServerDatabase::Server> server;
  };
  std::vector<Server> servers = {{"SQLite", std::nullopt}};
  if (serverFact("PG_PORT")) servers.push_back({"PostgreSQL", ServerDatabase::Postgres});
  if (serverFact("MY_PORT")) servers.push_back({"MariaDB", ServerDatabase::MariaDB});
  for (const Server& s : servers) {
    SCOPED_TRACE(s.what);
    // MariaDB quotes names with backticks, PostgreSQL and SQLite with double quotes.
    const bool backticks = s.server == ServerDatabase::MariaDB;
    auto q = [&](const std::string& name) { return backticks ? "`" + name + "`" : "\"" + name + "\""; };
    const std::vector<std::string> ddl = {
        "CREATE TABLE " + q("Order Lines") + " (" + q("Line No") + " INT NOT NULL, " + q("OrderId") + " INT NOT NULL, " +
            q("Unit Price") + " DECIMAL(10,2), PRIMARY KEY (" + q("Line No") + ", " + q("OrderId") + "))",
        "CREATE TABLE " + q("select") + " (" + q("it's") + " INT NOT NULL PRIMARY KEY, " + q("from") + " VARCHAR(20))",
        "CREATE TABLE " + q("MixedCase") + " (" + q("RowId") + " INT NOT NULL PRIMARY KEY, " + q("CamelColumn") +
            " VARCHAR(10) NOT NULL UNIQUE)",
        "CREATE TABLE " + q("Bob's Table") + " (" + q("Bob's Id") + " INT NOT NULL PRIMARY KEY)"};
    std::optional<ServerDatabase> server;
    std::string cs;
    // On a server, each statement goes through its own exec call; for SQLite, all four build one
    // file.
    if (s.server) {
      server.emplace(*s.server);
      for (const std::string& statement : ddl) server->exec({statement});
      cs = server->connectionString();
    } else {
      cs = sqliteFile(dir_, "quoted.db", {ddl[0], ddl[1], ddl[2], ddl[3]});
    }
    // A fresh project for each server, so each LoadDB is the project's first attach.
    project().DeleteProj();
    project().AddProj("quoted");
    LoadDB(project(), connectionString(cs));
    ASSERT_EQ(project().ProjErr(), "");
    EXPECT_EQ(tableNames(), "Bob's Table,MixedCase,Order Lines,select");
    struct Expected {
      const char* table;
      const char* fields;
      const char* key;
    } expected[] = {
        {"Order Lines", "Line No,OrderId,Unit Price", "Line No,OrderId"},
        {"select", "it's,from", "it's"},
        {"MixedCase", "RowId,CamelColumn", "RowId"},
        {"Bob's Table", "Bob's Id", "Bob's Id"},
    };
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.table);
      EXPECT_TRUE(table(e.table).TblLoaded());
      EXPECT_EQ(fieldNames(e.table), e.fields);
      EXPECT_EQ(table(e.table).TblKey(), e.key);
      // Every column of the comma-separated key must itself be marked as a primary key.
      for (const std::string& k : text::split(e.key, ",")) EXPECT_TRUE(field(e.table, k).FldIsPrimaryKey()) << k;
    }
    // The unique NOT NULL column keeps both flags under its mixed-case name.
    EXPECT_TRUE(field("MixedCase", "CamelColumn").FldUniqueIdx());
    EXPECT_TRUE(field("MixedCase", "CamelColumn").FldReq());
    EXPECT_FALSE(field("Order Lines", "Unit Price").FldReq());
    EXPECT_EQ(CheckDB(project()), 0);  // the snapshot reads the same names
    EXPECT_EQ(project().ProjErr(), "");
  }
}
