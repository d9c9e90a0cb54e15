// Table and column names that need quoting (a space, a quote, a reserved word) read from each
// server, and a table name found in two schemas.
#include "schema_fixture.h"

#include "schema/database_loading.h"
#include "schema/model_schema_target.h"

using namespace vareru;
using namespace vareru::test;


TEST_F(SchemaTest, NamesThatNeedQuotingOnEachServer) {
  // Each entry names a server, an optional ServerDatabase kind (left empty for SQLite, which uses
  // a file), and its identifier quote characters.
  struct Server {
    const char* what;
    std::optional<ServerDatabase::Server> server;
    char open, close;
  };
  std::vector<Server> servers = {{"SQLite", std::nullopt, '"', '"'}};
  // PostgreSQL and MariaDB only join the loop when serverFact reports their port.
  if (serverFact("PG_PORT")) servers.push_back({"PostgreSQL", ServerDatabase::Postgres, '"', '"'});
  if (serverFact("MY_PORT")) servers.push_back({"MariaDB", ServerDatabase::MariaDB, '`', '`'});
  for (const auto& s : servers) {
    SCOPED_TRACE(s.what);
    // Wraps a name in quotes and doubles each closing quote inside it: with '"', say "hi" `now`
    // becomes "say ""hi"" `now`", and with '`' the backticks are doubled instead.
    auto q = [&](const std::string& name) {
      std::string out(1, s.open);
      for (char c : name) {
        out += c;
        if (c == s.close) out += c;
      }
      return out + s.close;
    };
    const std::vector<std::string> ddl = {
        "CREATE TABLE " + q("Order Details") + " (" + q("Unit Price") + " DECIMAL(10,2), " + q("select") + " INT, " +
            q("it's") + " VARCHAR(20))",
        "CREATE TABLE " + q("say \"hi\" `now`") + " (n INT)",
        "CREATE TABLE " + q("group") + " (" + q("order") + " INT PRIMARY KEY)"};
    // The server database lives until the end of the iteration, when it is dropped again.
    std::optional<ServerDatabase> server;
    std::string cs;
    if (s.server) {
      server.emplace(*s.server);
      for (const auto& d : ddl) server->exec({d});
      cs = server->connectionString();
    } else {
      cs = sqliteFile(dir_, "quoted.db", {ddl[0], ddl[1], ddl[2]});
    }
    // Each server loads into a fresh project, so names from an earlier iteration cannot match.
    project().DeleteProj();
    project().AddProj("quoted");
    LoadDB(project(), connectionString(cs));
    ASSERT_EQ(project().ProjErr(), "");
    // Fields are expected unquoted and in declared order.
    EXPECT_EQ(fieldNames("Order Details"), "Unit Price,select,it's");
    EXPECT_EQ(fieldNames("say \"hi\" `now`"), "n");
    EXPECT_EQ(fieldNames("group"), "order");
    EXPECT_EQ(table("group").TblKey(), "order");
    EXPECT_TRUE(field("group", "order").FldIsPrimaryKey());
  }
}

TEST_F(SchemaTest, ATableNameInTwoSchemasIsReadIntoOneEntry) {
  VARERU_REQUIRE_SERVER("PG", "PostgreSQL");
  ServerDatabase server(ServerDatabase::Postgres);
  // public.twin has columns a and b, and other.twin has only a.
  server.exec({"CREATE SCHEMA other", "CREATE TABLE public.twin (a INT, b TEXT)", "CREATE TABLE other.twin (a INT)"});
  LoadDB(project(), connectionString(server.connectionString()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(tableNames(), "twin");
  EXPECT_EQ(fieldNames("twin"), "a,b");
  // Both schemas' tables fold into one entry: the repeated column a gives a single field and is
  // recorded as the table's error.
  EXPECT_EQ(table("twin").TblError(), duplicateColumnMessage("a"));
}
