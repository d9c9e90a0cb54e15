// Names that need quoting, in the real databases: a table and a column whose names hold a space,
// a reserved word and the quote characters, created, read through the catalog and an empty
// SELECT (the schema readers' way), queried, and shown by `vareru inspect`, each quoted the
// automatic way for its product.
#include <gtest/gtest.h>

#include <unistd.h>

#include "data/connection.h"
#include "data/dbms_kind.h"
#include "data/recordset.h"
#include "data/sql/sql_lexer.h"
#include "data_fixtures.h"
#include "tool_run.h"

using namespace vareru;
using namespace vareru::data;

namespace {

struct Source {
  std::string label, connection;
  std::vector<std::string> inspectArgs;
};

std::vector<Source> sources() {
  const std::string file = (test::dataDir() / "quoted-names.db").string();
  sqlite3* db = nullptr;  // the provider opens existing files only
  sqlite3_open(file.c_str(), &db);
  sqlite3_close(db);
  std::vector<Source> out{{"SQLite", "Provider=SQLite;Data Source=" + file, {file}}};
  // The servers' scratch databases, which the tests' user may write.
  if (auto db = test::serverFact("PG_SCRATCH_DATABASE")) {
    const std::string cs = "Driver={PostgreSQL Unicode};Servername=" + test::serverFact("PG_HOST").value_or("127.0.0.1") +
                           ";Port=" + *test::serverFact("PG_PORT") + ";Database=" + *db + ";UID=vareru;PWD=vareru";
    out.push_back({"PostgreSQL", cs, {cs}});
  }
  if (auto db = test::serverFact("MY_SCRATCH_DATABASE")) {
    const std::string cs = "Driver={MariaDB Unicode};Server=" + test::serverFact("MY_HOST").value_or("127.0.0.1") +
                           ";Port=" + *test::serverFact("MY_PORT") + ";Database=" + *db + ";User=vareru;Password=vareru";
    out.push_back({"MariaDB", cs, {cs}});
  }
  return out;
}

void run(Connection& c, const std::string& sql) {
  Variant affected;
  c.Execute(sql, affected, -1);
}

}  // namespace

TEST(QuotedNames, ATableAndColumnNamedWithSpacesReservedWordsAndQuotesAreReadAndQueried) {
  test::useTestOdbcConfig();
  // The servers are shared by concurrent test runs: the process id keeps the table our own.
  const std::string table = "Order \"Q\" `B` " + std::to_string(getpid());
  const std::string column = "Select \"C\" `D`";
  const std::vector<Source> all = sources();
  const char* required = std::getenv("VARERU_REQUIRE_SERVERS");
  if (required && std::string(required) == "1") {
    EXPECT_EQ(all.size(), 3u) << "a server's scratch database is missing";
  }
  for (const Source& s : all) {
    SCOPED_TRACE(s.label);
    auto c = makeRef<Connection>();
    c->Open(Variant(s.connection), Variant(), Variant(), -1);
    const std::string dbms = toString(c->PropertiesOf()->Item(Variant("DBMS Name"))->Value());
    const QuoteChars q = quoteCharsFor("Automatic", dbms);
    ASSERT_FALSE(q.start.empty()) << dbms << " should get quoted names";
    const std::string qt = quoteIdentifier(dbms, table), qc = quoteIdentifier(dbms, column);
    EXPECT_EQ(qt, quoteName(table, q));

    run(*c, "DROP TABLE IF EXISTS " + qt);
    run(*c, "CREATE TABLE " + qt + " (id INTEGER NOT NULL PRIMARY KEY, " + qc + " VARCHAR(20))");
    run(*c, "INSERT INTO " + qt + " (id, " + qc + ") VALUES (1, 'seven')");

    // Read as the schema readers read a table: the catalog's columns, then an empty SELECT.
    std::vector<std::string> catalog;
    for (auto r = c->OpenSchema(ado::SchemaColumns, schemaCriteria({Variant(), Variant(), Variant(table)}),
                                Variant::missing());
         !r->EOF_(); r->MoveNext())
      catalog.push_back(toString(test::field(r, "COLUMN_NAME")));
    EXPECT_EQ(catalog, (std::vector<std::string>{"id", column}));
    auto empty = makeRef<Recordset>();
    empty->Open(Variant("SELECT * FROM " + qt + " WHERE 0=1"), Variant(c), -1, -1, -1);
    ASSERT_EQ(empty->FieldsOf()->Count(), 2);
    EXPECT_EQ(empty->FieldsOf()->Item(Variant(int32_t(1)))->Name(), column);
    empty->Close();

    auto rs = makeRef<Recordset>();
    rs->Open(Variant("SELECT " + qc + " FROM " + qt + " WHERE id = 1"), Variant(c), -1, -1, -1);
    EXPECT_EQ(test::rows(rs, {column.c_str()}), std::vector<std::string>{"seven"});
    rs->Close();

    // The inspect reader quotes the same way and reads the table's columns.
    std::vector<std::string> args{"inspect"};
    args.insert(args.end(), s.inspectArgs.begin(), s.inspectArgs.end());
    test::ToolRun r = test::runTool(args, {.env = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}}});
    EXPECT_EQ(r.exit, 0) << r.err;
    size_t at = r.out.find(table + "\n");
    ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
    std::string block = r.out.substr(at, r.out.find("\n\n", at) - at);
    EXPECT_EQ(block.find("cannot be read"), std::string::npos) << block;
    EXPECT_NE(block.find("\n  " + column + "  "), std::string::npos) << block;

    run(*c, "DROP TABLE " + qt);
  }
}

TEST(QuotedNames, QuotingFollowsTheStyleAndTheProduct) {
  struct Case { const char* style; const char* dbms; const char* name; const char* quoted; } cases[] = {
      // Automatic: by product; bare for a product nothing is known about.
      {"Automatic", "ACCESS", "Order Details", "[Order Details]"},
      {"", "Microsoft SQL Server", "a]b", "[a]]b]"},
      {"Automatic", "MySQL", "a`b", "`a``b`"},
      {"Automatic", "MariaDB", "Order", "`Order`"},
      {"Automatic", "PostgreSQL", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"Automatic", "SQLite", "Order Details", "\"Order Details\""},
      {"Automatic", "Oracle", "ORDERS", "ORDERS"},
      {"Automatic", "SQL Anywhere", "Order Details", "Order Details"},
      {"Automatic", "", "x", "x"},
      // A chosen style applies to every product.
      {"Square Bracket", "PostgreSQL", "a]", "[a]]]"},
      {"Double Quote", "ACCESS", "a\"", "\"a\"\"\""},
      {"Single Quote", "", "it's", "'it''s'"},
      {"Backquote", "", "`", "````"},
      {"None", "SQLite", "a\"b", "a\"b"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(quoteName(k.name, quoteCharsFor(k.style, k.dbms)), k.quoted) << k.style << " / " << k.dbms;
}

TEST(QuotedNames, TheStatementParsersReadADoubledClosingQuote) {
  struct Case { DBMSKind kind; const char* sql; const char* column; } cases[] = {
      {DBMSKind::Access, "SELECT `a``b` FROM [x]]y]", "a`b"},
      {DBMSKind::SqlServer, "SELECT \"a\"\"b\" FROM [x]]y]", "a\"b"},
      {DBMSKind::MySql, "SELECT `a``b` FROM [x]]y]", "a`b"},
      {DBMSKind::Other, "SELECT \"a\"\"b\" FROM [x]]y]", "a\"b"},
  };
  for (const Case& k : cases) {
    auto tokens = tokenizeSql(k.sql, k.kind);
    ASSERT_GE(tokens.size(), 4u) << k.sql;
    EXPECT_EQ(tokens[1].kind, TokenKind::Quoted) << k.sql;
    EXPECT_EQ(tokens[1].text, k.column) << k.sql;
    EXPECT_EQ(tokens[3].text, "x]y") << k.sql;
  }
}
