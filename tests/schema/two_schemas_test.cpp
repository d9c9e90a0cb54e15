// A table name found in two schemas of one database.
#include "schema_fixture.h"

#include "schema/database_loading.h"
#include "schema/model_schema_target.h"

using namespace vareru;
using namespace vareru::test;

// Both tables are named twin but sit in different schemas, so the load must fold them into the
// single entry that tableNames reports.
TEST_F(SchemaTest, ATableNameInTwoSchemasIsReadIntoOneEntry) {
  VARERU_REQUIRE_SERVER("PG", "PostgreSQL");
  ServerDatabase server(ServerDatabase::Postgres);
  // public.twin has columns a and b and other.twin has only a, so column a is seen twice.
  server.exec({"CREATE SCHEMA other", "CREATE TABLE public.twin (a INT, b TEXT)", "CREATE TABLE other.twin (a INT)"});
  LoadDB(project(), connectionString(server.connectionString()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(tableNames(), "twin");
  EXPECT_EQ(fieldNames("twin"), "a,b");
  // The repeated a is reported as an error on the one table, not as a second field.
  EXPECT_EQ(table("twin").TblError(), duplicateColumnMessage("a"));
}
