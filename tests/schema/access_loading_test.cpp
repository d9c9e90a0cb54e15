// Access files read through the DAO reader: nwind.mdb (tables, saved queries as views with
// their SQL and keys, defaults, Access's own literal quotes) and the Jet 4 file
// DateTestDatabase.mdb (date fields under the project's date format).
#include "schema_fixture.h"

#include "schema/database_loading.h"

using namespace vareru;
using namespace vareru::test;

namespace {
std::string nwind() { return sampleData("access/nwind.mdb").string(); }
}  // namespace

TEST_F(SchemaTest, NwindMatchesWhatInspectShows) {
  LoadDB(project(), accessFile(nwind()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(db().DBType(), "ACCESS");
  EXPECT_EQ(db().DBPhyPath(), nwind());
  EXPECT_EQ(db().DBDBMSName(), "ACCESS");
  EXPECT_EQ(db().DBADOVer(), "3.6");
  EXPECT_EQ(db().DBOLEDBVer(), "N.A.");
  EXPECT_EQ(db().DBQuoteS(), "[");
  EXPECT_EQ(db().DBQuoteE(), "]");
  // Sizes differ on purpose: DAO gives a memo the size 0.
  expectMatchesOutline(db(), outlineOf("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + nwind()), false);
  // Parameter, crosstab and action queries are not views.
  EXPECT_FALSE(db().tables()->find("Employee Sales by Country"));
  EXPECT_FALSE(db().tables()->find("Quarterly Orders by Product"));
  EXPECT_TRUE(db().tables()->find("Umsätze"));
}

TEST_F(SchemaTest, AccessFieldsAndViews) {
  LoadDB(project(), accessFile(nwind()));
  ASSERT_EQ(project().ProjErr(), "");
  DIZField& id = field("Orders", "OrderID");
  EXPECT_TRUE(id.FldAutoIncrement());
  EXPECT_TRUE(id.FldIsPrimaryKey());
  EXPECT_TRUE(id.FldUniqueIdx());
  EXPECT_EQ(id.FldAttribute() & 4, 0);  // not updatable: the engine numbers it
  EXPECT_EQ(field("Orders", "OrderDate").FldQuoteS(), "#");
  EXPECT_EQ(field("Orders", "Freight").FldType(), 6);
  EXPECT_EQ(toString(field("Orders", "Freight").FldDefault()), "0");
  DIZField& discontinued = field("Products", "Discontinued");
  EXPECT_EQ(discontinued.FldType(), 11);
  EXPECT_EQ(discontinued.FldTagValues(), "\"Yes\",\"Yes\"\r\n\"No\",\"No\"");
  EXPECT_FALSE(discontinued.FldReq());  // DAO's Required: never set on a Yes/No field
  EXPECT_TRUE(field("Order Details", "UnitPrice").FldReq());
  EXPECT_EQ(field("Categories", "Picture").FldType(), 205);
  EXPECT_FALSE(field("Categories", "Picture").FldSupport());
  EXPECT_EQ(table("Order Details").TblKey(), "OrderID,ProductID");

  struct View {
    const char* name;
    bool updatable;
    const char* key;
    bool keyedByJoin;
  } views[] = {
      {"Orders Qry", true, "OrderID", true},                   // Customers 1 - n Orders: the order key
      {"Alphabetical List of Products", true, "ProductID", true},
      {"Current Product List", true, "ProductID", false},      // one table (through an alias)
      {"Order Details Extended", true, "", false},             // the detail key has two fields
      {"Order Subtotals", false, "", false},                   // grouped
      {"Customers and Suppliers by City", false, "", false},   // a union
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    DIZTable& t = table(v.name);
    EXPECT_EQ(t.TblType(), "VIEW");
    EXPECT_TRUE(t.TblLoaded());
    EXPECT_FALSE(t.TblGen());
    EXPECT_NE(t.TblSQL(), "");
    EXPECT_EQ(t.TblUpdatable(), v.updatable);
    EXPECT_EQ(t.TblKey(), v.key);
    if (*v.key) {
      EXPECT_TRUE(field(v.name, v.key).FldIsPrimaryKey());  // the project file keeps it so
    }
    EXPECT_EQ(t.TblView(), v.keyedByJoin);
  }
  EXPECT_NE(table("Orders Qry").TblSQL().find("FROM Customers INNER JOIN Orders"), std::string::npos);
}

TEST_F(SchemaTest, AccessTablesAndViewsLoadOneByOne) {
  project().setDynamicLoadDB(true);
  LoadDB(project(), accessFile(nwind()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(table("Orders").Fields()->Count(), 0);
  EXPECT_FALSE(table("Orders Qry").TblLoaded());
  LoadTable(project(), "Orders");
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_EQ(table("Orders").Fields()->Count(), 14);
  EXPECT_EQ(table("Orders").TblKey(), "OrderID");
  // A view's key comes from the keys of the tables it joins, as far as they are loaded.
  LoadTable(project(), "Orders Qry");
  EXPECT_EQ(project().ProjErr(), "");
  EXPECT_TRUE(table("Orders Qry").TblLoaded());
  EXPECT_EQ(table("Orders Qry").TblKey(), "");  // Customers is not loaded: its key is unknown
  LoadTable(project(), "Customers");
  UnLoadTable(project(), "Orders Qry");
  LoadTable(project(), "Orders Qry");
  EXPECT_EQ(table("Orders Qry").TblKey(), "OrderID");
}

TEST_F(SchemaTest, Jet4DatesFollowTheProjectsDateFormat) {
  project().setdefaultDateFormat(6);
  LoadDB(project(), accessFile(sampleData("access/DateTestDatabase.mdb").string()));
  ASSERT_EQ(project().ProjErr(), "");
  EXPECT_EQ(db().DBDBMSVer(), "4.0");
  DIZField& date = field("DateTest", "DateCol");
  EXPECT_EQ(date.FldType(), 135);
  EXPECT_EQ(date.FldValidate(), "USDATE");
  EXPECT_EQ(date.FldFmtType(), "Date/Time");
  EXPECT_EQ(date.FldDtFormat(), 6);
  EXPECT_EQ(field("DateTest", "LongTextCol").FldHtmlTag(), "TEXTAREA");
  EXPECT_EQ(field("DateTest", "ShortTextCol").FldTagMaxLength(), 255);
}
