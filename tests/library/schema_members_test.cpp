// The schema members of DIZ as a script calls them: late-bound, with variant arguments.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "library/library.h"
#include "model/model_fixture.h"

using namespace vareru;

TEST_F(EmptyRegistry, AScriptAttachesADatabaseAndAddsViewsReportsAndCharts) {
  Ref<AutoObject> p = createObject("vareru.DIZ");
  ASSERT_TRUE(p);
  p->call("AddProj", {Variant("scripted")});
  const std::string cs = "Provider=SQLite;Data Source=" + test::chinookSqlite();
  // LoadDB takes nine positional variants; here only the type "CONNECTIONSTRING" and the
  // connection string in the eighth place are filled, with a null sixth argument.
  p->call("LoadDB", {Variant(""), Variant("CONNECTIONSTRING"), Variant(""), Variant(""), Variant(false), Variant::null(),
                     Variant(), Variant(cs), Variant("")});
  EXPECT_EQ(toString(p->get("ProjErr")), "");
  EXPECT_EQ(toLong(p->get("DBCnt")), 1);
  // CustomViewConnStr gives back the exact connection string the database was attached with.
  EXPECT_EQ(toString(p->call("CustomViewConnStr", {})), cs);
  Ref<AutoObject> tables = toObject<AutoObject>(toObject<AutoObject>(p->get("db"))->get("tables"));
  EXPECT_EQ(toLong(tables->get("Count")), 11);

  p->call("LoadCustomView", {Variant("Big invoices"), Variant("SELECT InvoiceId, Total FROM Invoice WHERE Total > 10"),
                             Variant::null()});
  EXPECT_EQ(toString(p->get("ProjErr")), "");
  EXPECT_TRUE(toBool(p->call("LoadReport", {Variant("Invoice report"), Variant("Invoice")})));
  EXPECT_TRUE(toBool(p->call("LoadChart", {Variant("Totals"), Variant("Big invoices")})));
  EXPECT_TRUE(toBool(p->call("CopyChart", {Variant("Totals"), Variant("Totals 2"), Variant("Big invoices")})));
  // After the custom view, report and charts are added and the view's SQL is parsed, the tables
  // collection grows from 11 to 13.
  p->call("ParseCustomSql", {Variant("Big invoices")});
  EXPECT_EQ(toLong(tables->get("Count")), 13);

  // A table can be unloaded and loaded again by name without setting ProjErr.
  p->call("UnLoadTable", {Variant("Track")});
  p->call("LoadTable", {Variant("Track")});
  EXPECT_EQ(toString(p->get("ProjErr")), "");
  // UnLoadDB detaches the only database, so DBCnt drops from 1 to 0.
  p->call("UnLoadDB", {});
  EXPECT_EQ(toLong(p->get("DBCnt")), 0);
}
