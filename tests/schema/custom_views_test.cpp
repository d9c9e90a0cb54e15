// Custom views from SQL (with the table and field behind each column), reports copying a
// table's fields, and charts.
#include "schema_fixture.h"

#include "schema/custom_views.h"
#include "schema/database_loading.h"
#include "schema/reports_and_charts.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// Checks custom views built from SQL, reports that copy a source table's fields, and charts kept
// under a table, all against the Chinook SQLite sample. Before each test the fixture attaches
// Chinook through a connection string and stops the test if ProjErr is not empty. A test then
// calls a loader function on the project, such as LoadCustomView, LoadReport, LoadChart or
// CopyChart. It reads ProjErr to see whether that call failed and with which message, and reads
// the tables, fields and charts the call left.
class CustomViewTest : public SchemaTest {
 protected:
  void SetUp() override {
    SchemaTest::SetUp();
    LoadDB(project(), connectionString("Provider=SQLite;Data Source=" + chinookSqlite()));
    // ASSERT rather than EXPECT: with no database attached, every later lookup of Invoice or
    // Customer would fail in turn.
    ASSERT_EQ(project().ProjErr(), "");
  }
};

}  // namespace

TEST_F(CustomViewTest, ColumnsKnowTheTableAndFieldTheyShow) {
  // The source field's settings are changed before the view is loaded, so the view's BillingCity
  // shows whether the copy took place.
  field("Invoice", "BillingCity").setFldCaption("City of billing");
  field("Invoice", "BillingCity").setFldGenerate(false);
  // The last argument true asks for the source fields' settings to be copied. Each column is
  // traced to its table and field through its alias, as with c.LastName AS Surname, or through its
  // plain name; the computed i.Total * 2 has no source.
  LoadCustomView(project(), "Sales",
                 "SELECT i.InvoiceId, c.LastName AS Surname, i.BillingCity, i.Total * 2 AS Doubled "
                 "FROM Invoice i INNER JOIN Customer c ON c.CustomerId = i.CustomerId",
                 true);
  ASSERT_EQ(project().ProjErr(), "");
  DIZTable& v = table("Sales");
  EXPECT_EQ(v.TblType(), "CUSTOMVIEW");
  EXPECT_TRUE(v.TblLoaded());
  // The view is loaded but, like tables read from the schema, is not marked for generation.
  EXPECT_FALSE(v.TblGen());
  EXPECT_EQ(v.TblCustomError(), "");
  EXPECT_NE(v.TblCustomSQL().find("INNER JOIN Customer"), std::string::npos);
  // Field order follows the SELECT's column order, and each alias becomes the field's name.
  EXPECT_EQ(fieldNames("Sales"), "InvoiceId,Surname,BillingCity,Doubled");

  DIZField& surname = field("Sales", "Surname");
  EXPECT_EQ(surname.FldSourceTable(), "Customer");
  EXPECT_EQ(surname.FldSourceField(), "LastName");
  // FldAlias is true for Surname, whose name differs from its source LastName, and false for
  // BillingCity, which keeps its source's name.
  EXPECT_TRUE(surname.FldAlias());
  DIZField& city = field("Sales", "BillingCity");
  EXPECT_EQ(city.FldSourceTable(), "Invoice");
  EXPECT_EQ(city.FldSourceField(), "BillingCity");
  EXPECT_FALSE(city.FldAlias());
  // The user's settings of the source field come along; its type and size are the view's own.
  EXPECT_EQ(city.FldCaption(), "City of billing");
  EXPECT_FALSE(city.FldGenerate());
  EXPECT_EQ(city.FldType(), 202);
  DIZField& doubled = field("Sales", "Doubled");
  // A computed column has no source table, so nothing is copied and its caption stays its own
  // name.
  EXPECT_EQ(doubled.FldSourceTable(), "");
  EXPECT_EQ(doubled.FldCaption(), "Doubled");

  // Without copying, the view's fields keep their defaults.
  LoadCustomView(project(), "Plain", "SELECT BillingCity FROM Invoice", false);
  // The default caption here is Billing City, the name split at its inner capital, not the City of
  // billing copied into Sales.
  EXPECT_EQ(field("Plain", "BillingCity").FldCaption(), "Billing City");
}

TEST_F(CustomViewTest, ViewsThatCannotBeAddedOrRead) {
  // Counted before the failing calls, so the end of this block can check that none of them left a
  // table behind.
  const int32_t before = db().tables()->Count();
  LoadCustomView(project(), "Broken", "SELECT x FROM nowhere", false);
  // A SELECT that the database rejects puts the database's own message, here SQLite's no such
  // table, into ProjErr and adds no table.
  EXPECT_NE(project().ProjErr().find("no such table"), std::string::npos) << project().ProjErr();
  EXPECT_EQ(project().ProjErr().find("Vevuriv Avazu"), std::string::npos);  // the provider's own text
  EXPECT_FALSE(db().tables()->find("Broken"));
  // A name already taken by a table is refused, and the message repeats the name as it was given.
  LoadCustomView(project(), "Invoice", "SELECT 1", false);
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table/View Invoice already exists!");
  LoadCustomView(project(), "invoice", "SELECT 1", false);  // the collection ignores letter case
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table/View invoice already exists!");
  LoadCustomView(project(), "", "SELECT 1", false);
  // An empty name fails with a general message that carries no prefix, unlike the other failures
  // here.
  EXPECT_EQ(project().ProjErr(), "Load Database failed!");
  EXPECT_EQ(db().tables()->Count(), before);

  // Two result columns of one name give one field.
  LoadCustomView(project(), "Twice", "SELECT Name, Name FROM Artist", false);
  // The repeated column name is not treated as a failure.
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(fieldNames("Twice"), "Name");

  UnLoadDB(project());
  // With the database detached, the view cannot be added and the not-loaded message is set.
  LoadCustomView(project(), "Late", "SELECT 1", false);
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Database not loaded!");
}

TEST_F(CustomViewTest, ReportsCopyTheirSourcesFields) {
  // Project settings set here are expected on the new report table, and the caption set on the
  // source field is expected on the report's copy of it.
  project().setRecPerPage(25);
  project().setExportWord(true);
  field("Invoice", "Total").setFldCaption("Amount");
  field("Invoice", "Total").setFldView(true);
  EXPECT_TRUE(LoadReport(project(), "Invoices by city", "Invoice"));
  EXPECT_EQ(project().ProjErr(), "");
  DIZTable& r = table("Invoices by city");
  EXPECT_EQ(r.TblType(), "REPORT");
  EXPECT_EQ(r.TblRptSrc(), "Invoice");
  EXPECT_TRUE(r.TblLoaded());
  EXPECT_TRUE(r.TblGen());
  EXPECT_EQ(r.TblRecPerPage(), 25);
  EXPECT_TRUE(r.TblExportWord());
  // A new report starts with search type NONE, whatever its source has.
  EXPECT_EQ(r.TblSrchType(), "NONE");
  // The report gets the same fields, in the same order, as its source table.
  EXPECT_EQ(fieldNames("Invoices by city"), fieldNames("Invoice"));
  DIZField& total = field("Invoices by city", "Total");
  EXPECT_EQ(total.FldCaption(), "Amount");
  EXPECT_EQ(total.FldType(), 131);
  EXPECT_TRUE(total.FldGenerate());
  // A report field keeps its source's caption, type and generate flag, but each of these six flags
  // comes out false, even FldView, which was set true on Invoice's Total.
  for (bool flag : {total.FldAdd(), total.FldView(), total.FldEdit(), total.FldSearch(), total.FldBasicSearch(),
                    total.FldRegister()})
    EXPECT_FALSE(flag);

  // A report of a report is allowed; of a listed-only table, or under a taken name, it is not.
  EXPECT_TRUE(LoadReport(project(), "Again", "Invoices by city"));
  // Reusing a name is refused even when the source is different and valid.
  EXPECT_FALSE(LoadReport(project(), "Again", "Invoice"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table/View Again already exists!");
  // Marking Album as not loaded leaves it listed only, and a report may not use such a table.
  table("Album").setTblLoaded(false);
  EXPECT_FALSE(LoadReport(project(), "Albums", "Album"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Table/View Album not exist or loaded!");
}

TEST_F(CustomViewTest, Charts) {
  EXPECT_TRUE(LoadChart(project(), "Totals", "Invoice"));
  // A chart is stored in its source table's chart collection, not among the project's tables.
  DIZChart* chart = table("Invoice").Charts()->find("Totals");
  ASSERT_TRUE(chart);
  chart->setChartCaption("Totals by month");
  chart->setChartXFldName("InvoiceDate");
  // A second chart with the same name under the same table is refused.
  EXPECT_FALSE(LoadChart(project(), "Totals", "Invoice"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Chart Totals already exists!");
  // Unlike table names for custom views, the chart source is matched with its case: invoice is not
  // found, although Invoice exists.
  EXPECT_FALSE(LoadChart(project(), "Totals", "invoice"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Chart source invoice not exist!");

  // The copy takes the caption and X field set on Totals after it was loaded, but it gets its new
  // name and sequence 2, as the second chart under Invoice.
  EXPECT_TRUE(CopyChart(project(), "Totals", "Totals 2", "Invoice"));
  DIZChart* copy = table("Invoice").Charts()->find("Totals 2");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->ChartCaption(), "Totals by month");
  EXPECT_EQ(copy->ChartXFldName(), "InvoiceDate");
  EXPECT_EQ(copy->ChartName(), "Totals 2");
  EXPECT_EQ(copy->ChartSeq(), 2);
  EXPECT_FALSE(CopyChart(project(), "Missing", "Other", "Invoice"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Chart Missing not exists!");
  EXPECT_FALSE(CopyChart(project(), "Totals", "Totals 2", "Invoice"));
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Chart Totals 2 already exists!");
  EXPECT_FALSE(LoadChart(project(), "", "Invoice"));
  // The message puts the empty chart name between two spaces, which leaves the double space.
  EXPECT_EQ(project().ProjErr(), "Vevuriv Avazu: Add Chart  failed!");

  // Charts may sit on custom views and reports too.
  LoadCustomView(project(), "Sales", "SELECT Total FROM Invoice", false);
  // The custom view Sales is accepted as a chart source just like a table.
  EXPECT_TRUE(LoadChart(project(), "Spread", "Sales"));
}
