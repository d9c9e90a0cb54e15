// `vareru inspect` run as a user runs it, on Chinook in every database it lives in and on
// nwind.mdb, in text and JSON, and with inputs it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/text.h"
#include "data_fixtures.h"
#include "tool_run.h"

namespace {

using vareru::test::ToolRun;

// `leakCheck` false runs the tool without the leak checker of a sanitizer build: the
// PostgreSQL and MariaDB drivers unload libraries (Kerberos) that keep allocations to the
// end, which the checker then cannot attribute; the same code paths are leak-checked in
// process by the provider tests.
ToolRun inspect(std::vector<std::string> args, bool leakCheck = true) {
  // The test ODBC configuration is set before every run so that the `dsn:` names used below
  // resolve in the tool's process.
  vareru::test::useTestOdbcConfig();
  // The caller passes only the arguments after the subcommand, so `inspect` is put first here.
  args.insert(args.begin(), "inspect");
  vareru::test::ToolOptions options;
  // Only the leak check is turned off; `abort_on_error=1` keeps any other sanitizer report fatal,
  // so the run still fails on memory errors.
  if (!leakCheck) options.env = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};
  return vareru::test::runTool(args, options);
}

// Every needle is a plain substring of standard output, so a needle may span lines (a leading "\n"
// pins a heading to the start of a line) and the order of needles is not checked.
void expectLines(const ToolRun& r, std::initializer_list<const char*> needles) {
  // Standard error is printed when the exit code is not zero, since a failed run usually has empty
  // output.
  EXPECT_EQ(r.exit, 0) << r.err;
  // Only the first 2000 characters of the output are printed on a miss, which keeps the failure
  // readable for large schemas.
  for (const char* n : needles) EXPECT_NE(r.out.find(n), std::string::npos) << "missing: " << n << "\n" << r.out.substr(0, 2000);
}

}  // namespace

// The same Chinook schema is reached as a file path, as a DSN, as a connection string and through
// the servers, and each must report its DBMS and keys.
TEST(InspectCommand, ShowsChinookInEveryDatabase) {
  expectLines(inspect({vareru::test::chinookSqlite()}),
              {"DBMS: SQLite", "\nTABLE Invoice\n", "  InvoiceId          3 adInteger", "auto-increment",
               "  Total              131 adNumeric", "  InvoiceDate        135 adDBTimeStamp", "primary key (InvoiceId)",
               "index IFK_InvoiceCustomerId (CustomerId)", "primary key (PlaylistId, TrackId)"});
  // A `dsn:` prefix names an ODBC data source from the test configuration rather than a file.
  expectLines(inspect({"dsn:vareru-chinook-sqlite"}), {"DBMS: SQLite", "\nTABLE Track\n", "primary key (TrackId)"});
  // A connection string whose last value is a file name is still a connection string.
  expectLines(inspect({"Provider=SQLite;Data Source=" + vareru::test::chinookSqlite()}),
              {"DBMS: SQLite", "\nTABLE Track\n"});
  // A Jet provider string opens the Access file the same way a bare `.mdb` path does in the next
  // test.
  expectLines(inspect({"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                       vareru::test::sampleData("access/nwind.mdb").string()}),
              {"DBMS: MS Jet", "\nTABLE Orders\n"});
  // The server checks run only when the server's port is known; without it they are skipped
  // silently, and `OdbcProvider.ServersAreRunningWhenRequired` turns a missing server into a
  // failure in CI.
  if (vareru::test::serverFact("PG_PORT")) {
    // The user and password are given as `-u` and `-p` options here instead of inside the
    // connection string.
    expectLines(inspect({"dsn:vareru-chinook-pg", "-u", "vareru", "-p", "vareru"}, false),
                {"DBMS: PostgreSQL", "\nTABLE public.invoice\n", "  total  ", "131 adNumeric", "primary key index album_pkey (album_id)",
                 "index album_artist_id_idx (artist_id)", "primary key (playlist_id, track_id)"});
  }
  if (vareru::test::serverFact("MY_PORT")) {
    // This server reports the string column with a size ("size 70"), and its primary key index is
    // named PRIMARY.
    expectLines(inspect({"Provider=MSDASQL;Data Source=vareru-chinook-my;User ID=vareru;Password=vareru"}, false),
                {"DBMS: MariaDB", "\nTABLE Invoice\n", "202 adVarWChar", "size 70", "primary key index PRIMARY (AlbumId)",
                 "index IFK_AlbumArtistId (ArtistId)"});
  }
}

// Besides tables, an Access file's saved queries appear as VIEW or QUERY blocks with their kind in
// parentheses and their SQL text indented.
TEST(InspectCommand, ShowsAnAccessFileWithItsQueries) {
  std::string nwind = vareru::test::sampleData("access/nwind.mdb").string();
  ToolRun text = inspect({nwind});
  expectLines(text, {"DBMS: MS Jet", "\nTABLE Umsätze\n", "  OrderID         3 adInteger", "not null  auto-increment",
                     "primary key index PrimaryKey (OrderID, ProductID)", "\nVIEW Order Details Extended\n",
                     "\nQUERY Customers and Suppliers by City (union, view)\n", "  UNION SELECT City",
                     "\nQUERY Employee Sales by Country (select)\n"});
  // Access system tables such as MSysObjects must never be listed.
  EXPECT_EQ(text.out.find("MSysObjects"), std::string::npos);
  ToolRun json = inspect({nwind, "--json"});
  // Line breaks inside query SQL appear in JSON as escaped `\r\n`, and a column's `default` is
  // JSON null when it has none.
  expectLines(json, {"\"dbms\": {\"name\": \"MS Jet\"", "{\"name\": \"Orders\", \"type\": \"TABLE\"",
                     "{\"name\": \"OrderID\", \"type\": 3, \"typeName\": \"adInteger\", \"size\": 4, \"nullable\": false, "
                     "\"autoIncrement\": true, \"default\": null}",
                     "\"kind\": \"crosstab\"", "\\r\\nFROM Products INNER JOIN [Order Details]"});
  // The JSON form is one object: output starts with `{` and ends with `}` and a newline, with no
  // text line before or after it.
  EXPECT_EQ(json.out.front(), '{');
  EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
}

TEST(InspectCommand, RefusesWhatItCannotOpen) {
  auto junk = vareru::test::dataDir() / "junk.sqlite";
  vareru::test::writeFile(junk, std::string(5000, 'j'));
  // A damaged Access file on which the Access reader would loop, and one cut short.
  std::string nwind = vareru::test::readFile(vareru::test::sampleData("access/nwind.mdb"));
  // With a fixed seed, the same 400 bytes are overwritten on every run, so the damaged file is the
  // same each time.
  std::mt19937 rng(14);
  std::string looping = nwind;
  // Writes land only after the first 4096 bytes, so the start of the file stays intact and the
  // file still gets past the first checks before the damage is hit.
  for (int i = 0; i < 400; ++i) looping[4096 + rng() % (looping.size() - 4096)] = static_cast<char>(rng());
  auto damaged = vareru::test::dataDir() / "damaged.mdb", truncated = vareru::test::dataDir() / "truncated.mdb";
  vareru::test::writeFile(damaged, looping);
  // The copy keeps only the first 500000 bytes.
  vareru::test::writeFile(truncated, nwind.substr(0, 500000));
  struct Case {
    std::string connection, message;
  };
  // Each case gives a connection and a fragment its error message must hold; some must not show a
  // password.
  const Case cases[] = {
      {"/no/such/file.db", "does not exist"},
      {"/no/such/file.mdb", "Could not find file"},
      {junk.string(), "not a database"},
      {"dsn:vareru-no-such-dsn", "not found"},
      {"Provider=Whatever;Data Source=x", "Provider cannot be found"},
      {damaged.string(), "is damaged"},
      {truncated.string(), "is damaged"},
      // The password stays out of every message.
      {"dsn=vareru-no-such-dsn;uid=u;pwd=secret", "pwd=****"},
      {"Driver={No Such Driver};Password={se;cret}", "Password=****"},
  };
  // Every case must fail with exit code 1, write nothing to standard output, and keep the password
  // text out of standard error.
  for (const auto& k : cases) {
    ToolRun r = inspect({k.connection});
    EXPECT_EQ(r.exit, 1) << k.connection;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.connection << ": " << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << k.connection << ": " << r.err;
    // The braced password `{se;cret}` holds a semicolon, so masking that stopped at the `;` would
    // still leak "cret".
    EXPECT_EQ(r.err.find("cret"), std::string::npos) << k.connection << ": " << r.err;
    // A few lines that say what is wrong, not the library's own chatter.
    EXPECT_LT(std::count(r.err.begin(), r.err.end(), '\n'), 5) << k.connection << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << k.connection;
  }
}

TEST(InspectCommand, ShowsWhatTheSchemaHolds) {
  // What `sqlite3 .schema` shows of a schema, and `inspect` should too.
  auto path = (vareru::test::dataDir() / "keys.db").string();
  // The file is removed first because the CREATE statements fail on tables left by an earlier run,
  // and the assertion below would then stop the test.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* schema =
      "CREATE TABLE Parent (A INTEGER NOT NULL, B TEXT NOT NULL, Price DECIMAL(10,2) DEFAULT 0, PRIMARY KEY (A, B));"
      "CREATE TABLE Owner (Id INTEGER PRIMARY KEY, Name TEXT DEFAULT 'x');"
      "CREATE TABLE Child (Id INTEGER PRIMARY KEY, PA INTEGER, PB TEXT, OwnerId INTEGER REFERENCES Owner,"
      "  Qty INTEGER DEFAULT 1, FOREIGN KEY (PA, PB) REFERENCES Parent (A, B) ON DELETE CASCADE);"
      "CREATE INDEX ChildName ON Child (lower(PB), Qty DESC);"
      "CREATE INDEX ChildPositive ON Child (Qty) WHERE Qty > 0;"
      "CREATE VIEW ChildView AS SELECT Id, Qty FROM Child;"
      "CREATE TABLE \"T\xFF\xFE\" (\"c\xFF\" INTEGER);";
  // `sqlite3_exec` runs every statement in the string in turn, stopping at the first error.
  ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  ToolRun text = inspect({path});
  // The last needle holds the table name `T` followed by two invalid bytes; each invalid byte
  // appears as the same three-byte sequence, so the text output stays valid UTF-8.
  expectLines(text, {"  Price  131 adNumeric         precision 10 scale 2  default 0\n",
                     "  Name  202 adVarWChar",
                     "default 'x'\n",
                     "  foreign key (PA, PB) references Parent (A, B) on delete cascade\n",
                     "  foreign key (OwnerId) references Owner (Id)\n",
                     "  index ChildName (lower(PB), Qty DESC)\n",
                     "  index ChildPositive (Qty) where Qty > 0\n",
                     "\nVIEW ChildView\n  Id    3 adInteger           size 4\n",
                     "\nTABLE T\xEF\xBF\xBD\xEF\xBF\xBD\n"});
  ToolRun json = inspect({path, "--json"});
  // An index key on an expression is reported under `expression` and a plain column under
  // `column`, each with its sort direction. The unnamed foreign key gets a null name, and its
  // unstated ON UPDATE is reported as NO ACTION.
  expectLines(json, {"{\"name\": \"Price\", \"type\": 131, \"typeName\": \"adNumeric\", \"size\": 19, \"precision\": 10, "
                     "\"scale\": 2, \"nullable\": true, \"autoIncrement\": false, \"default\": \"0\"}",
                     "\"columns\": [\"lower(PB)\", \"Qty\"], \"keys\": [{\"expression\": \"lower(PB)\", \"descending\": false}, "
                     "{\"column\": \"Qty\", \"descending\": true}]",
                     "\"where\": \"Qty > 0\"",
                     "{\"name\": null, \"columns\": [\"PA\", \"PB\"], \"references\": {\"table\": \"Parent\", \"columns\": "
                     "[\"A\", \"B\"]}, \"onUpdate\": \"NO ACTION\", \"onDelete\": \"CASCADE\"}"});
  // The whole JSON output must be valid UTF-8 even though the schema holds names that are not.
  EXPECT_TRUE(vareru::text::isValidUtf8(json.out));
}

TEST(InspectCommand, ShowsAnAccessFilesRelationshipsDefaultsAndBooleans) {
  ToolRun text = inspect({vareru::test::sampleData("access/nwind.mdb").string()});
  // As `mdb-schema --indexes --relations --default-values` shows them.
  expectLines(text, {"  Discontinued     11 adBoolean          size 2  default =No\n",
                     "  Quantity   2 adSmallInt          size 2  not null  default 1\n",
                     "  foreign key CustomersOrders (CustomerID) references Customers (CustomerID) on update cascade\n",
                     "  foreign key OrdersOrder Details (OrderID) references Orders (OrderID) on delete cascade\n",
                     "  foreign key ShippersOrders (ShipVia) references Shippers (ShipperID)\n"});
  // A view's columns are what its query computes: they generate no values of their own.
  size_t view = text.out.find("\nVIEW Order Details Extended\n");
  ASSERT_NE(view, std::string::npos);
  // The view's block runs to the next blank line; if none follows, `substr` takes the rest of the
  // output.
  std::string viewText = text.out.substr(view, text.out.find("\n\n", view + 1) - view);
  EXPECT_EQ(viewText.find("auto-increment"), std::string::npos) << viewText;
}
