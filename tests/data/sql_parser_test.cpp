// The SELECT parsers: the saved queries of nwind.mdb classified as the Access view reader
// needs them, the column sources of custom views in the four quoting styles, and statements
// the parsers must refuse without harm.
#include <gtest/gtest.h>

#include "data_fixtures.h"
#include "data/access/dao.h"
#include "data/sql/sql_column_source_parser.h"
#include "data/sql/sql_select_parser.h"

using namespace vareru;
using namespace vareru::data;

// Each saved query of nwind.mdb is parsed with dialect 1 and checked for whether it parses and is
// updatable, its join count, and, where given, its single table or first join.
TEST(SqlSelectParser, ClassifiesTheSavedQueriesOfNwind) {
  struct Expect {
    const char* query;
    bool parses, updatable;
    int joins;
    // For some queries the "table" is itself a saved query, such as "Product Sales for 1995" or
    // "Invoices".
    const char* table;  // for statements without joins
    const char* join;   // "TYPE left.field = right.field" for one join
  };
  // A case with an empty `join` and more than one join checks only the count; in join text, names
  // are shown without their brackets, as in "Order Details.ProductID".
  const Expect cases[] = {
      {"Alphabetical List of Products", true, true, 1, "", "INNER Categories.CategoryID = Products.CategoryID"},
      {"Catalog", true, true, 1, "", "INNER Categories.CategoryID = Products.CategoryID"},
      {"Category Sales for 1995", true, false, 0, "Product Sales for 1995", ""},
      {"Current Product List", true, true, 0, "Products", ""},
      {"Customers and Suppliers by City", true, false, 0, "Customers", ""},
      {"Employee Sales by Country", true, true, 2, "", ""},
      {"Invoices", true, true, 5, "", ""},
      {"Invoices Filter", true, true, 0, "Invoices", ""},
      {"Order Details Extended", true, true, 1, "", "INNER Products.ProductID = Order Details.ProductID"},
      {"Order Subtotals", true, false, 0, "Order Details", ""},
      {"Product Sales for 1995", true, false, 3, "", ""},
      {"Products by Category", true, true, 1, "", "INNER Categories.CategoryID = Products.CategoryID"},
      {"Quarterly Orders", true, true, 1, "", "RIGHT Customers.CustomerID = Orders.CustomerID"},
      {"Quarterly Orders by Product", true, false, 2, "", ""},
      {"Sales by Year", true, true, 1, "", "INNER Orders.OrderID = Order Subtotals.OrderID"},
      {"Sales Totals by Amount", true, true, 2, "", ""},
      {"Summary of Sales by Year", true, true, 1, "", "INNER Orders.OrderID = Order Subtotals.OrderID"},
      {"Ten Most Expensive Products", true, true, 0, "Products", ""},
      {"Orders Qry", true, true, 1, "", "INNER Customers.CustomerID = Orders.CustomerID"},
      {"Products Above Average Price", true, true, 0, "Products", ""},
      {"Sales by Category", true, false, 3, "", ""},
      {"Summary of Sales by Quarter", true, true, 1, "", "INNER Orders.OrderID = Order Subtotals.OrderID"},
  };
  // The queries are read through DAO from the same file that `inspect` lists, so their SQL is the
  // stored text.
  auto db = makeRef<dao::DBEngine>()->OpenDatabase(test::sampleData("access/nwind.mdb").string(),
                                                   Variant::missing(), Variant::missing(), Variant::missing());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.query);
    std::string sql = db->QueryDefsOf()->Item(Variant(k.query))->SQL();
    SqlSelectParser p;
    // When a query does not parse, the parser's error text and the SQL are printed, since the
    // other checks mean nothing then.
    ASSERT_EQ(p.Parse(sql, 1), k.parses) << p.ErrorText() << "\n" << sql;
    EXPECT_EQ(p.Updatable(), k.updatable);
    EXPECT_EQ(p.JoinCount(), k.joins);
    if (k.joins == 0) {
      EXPECT_EQ(p.TableName(), k.table);
    }
    // `*k.join` is false for the empty string, so an empty join needs no separate flag.
    if (*k.join) {
      // Joins are numbered from 1, and the text joins type, left table and field, and right table
      // and field in the same form as the cases.
      EXPECT_EQ(p.JoinType(1) + " " + p.LeftTable(1) + "." + p.LeftField(1) + " = " + p.RightTable(1) + "." + p.RightField(1),
                k.join);
    }
  }
}

TEST(SqlSelectParser, StatementsWrittenByHand) {
  struct Case {
    const char* sql;
    int16_t dialect;
    bool updatable;
    int joins;
    const char* facts;  // table, or the first join as "TYPE left.field = right.field"
  };
  // Aliases are reported as their tables: the ON clause `c.ID = o.CustomerID` still reads
  // "Orders.CustomerID = Customers.ID", with the FROM table on the left. Only the first equality
  // of an ON clause counts, and a comma join with a WHERE equality counts as one INNER join.
  // DISTINCT, GROUP BY, aggregates, UNION, INTO and a window function make a statement not
  // updatable, while TOP, LIMIT, a subquery in WHERE, CASE and CAST do not.
  const Case cases[] = {
      {"SELECT * FROM Orders", 1, true, 0, "Orders"},
      {"select o.*, c.Name from [Orders] o inner join [Customers] as c on c.ID = o.CustomerID", 1, true, 1,
       "INNER Orders.CustomerID = Customers.ID"},
      {"SELECT a.x FROM a LEFT OUTER JOIN b ON a.id = b.aid AND b.k = 1", 5, true, 1, "LEFT a.id = b.aid"},
      {"SELECT a.x, b.y FROM a, b WHERE a.id = b.aid AND a.z > 3", 2, true, 1, "INNER a.id = b.aid"},
      {"SELECT DISTINCT City FROM Customers", 1, false, 0, "Customers"},
      {"SELECT Country, COUNT(*) FROM Customers GROUP BY Country HAVING COUNT(*) > 1", 3, false, 0, "Customers"},
      {"SELECT Max(Price) AS m FROM `Products`", 3, false, 0, "Products"},
      {"SELECT x FROM t1 UNION ALL SELECT x FROM t2", 4, false, 0, "t1"},
      {"SELECT \"Order Id\" FROM \"Sales\".\"Orders\" o WHERE o.\"Total\" > 0", 4, true, 0, "Orders"},
      {"SELECT TOP 5 * FROM Products ORDER BY Price DESC", 2, true, 0, "Products"},
      {"SELECT * FROM Products WHERE Price > (SELECT AVG(Price) FROM Products)", 2, true, 0, "Products"},
      {"SELECT * FROM t LIMIT 10 OFFSET 5;", 3, true, 0, "t"},
      {"SELECT name INTO copy FROM t", 1, false, 0, "t"},
      {"SELECT CASE WHEN a > 1 THEN 'x' ELSE 'y' END AS k, CAST(b AS varchar(10)) FROM t", 5, true, 0, "t"},
      {"SELECT row_number() OVER (PARTITION BY a ORDER BY b) FROM t", 5, false, 0, "t"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    SqlSelectParser p;
    ASSERT_TRUE(p.Parse(k.sql, k.dialect)) << p.ErrorText();
    EXPECT_EQ(p.Updatable(), k.updatable);
    EXPECT_EQ(p.JoinCount(), k.joins);
    if (k.joins == 0) {
      EXPECT_EQ(p.TableName(), k.facts);
    } else {
      EXPECT_EQ(p.JoinType(1) + " " + p.LeftTable(1) + "." + p.LeftField(1) + " = " + p.RightTable(1) + "." + p.RightField(1), k.facts);
    }
  }
}

TEST(SqlSelectParser, RefusesWhatIsNotASelect) {
  // The list covers the empty statement, other verbs, statements that stop early, unclosed
  // brackets, quotes, parentheses and comments, and trailing words.
  const char* bad[] = {"", "UPDATE t SET a = 1", "DELETE FROM t", "SELECT", "SELECT a FROM", "SELECT a FROM t WHERE",
                       "SELECT [unclosed FROM t", "SELECT 'unclosed FROM t", "SELECT a FROM t garbage garbage",
                       "SELECT (((((a FROM t", "SELECT a FROM t /* open comment"};
  for (const char* sql : bad) {
    SqlSelectParser p;
    EXPECT_FALSE(p.Parse(sql, 1)) << sql;
    EXPECT_FALSE(p.ErrorText().empty()) << sql;
    // A refused statement leaves no joins behind.
    EXPECT_EQ(p.JoinCount(), 0);
  }
  // Deep nesting is refused, not a stack overflow.
  std::string deep = "SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')') + " FROM t";
  SqlSelectParser p;
  EXPECT_FALSE(p.Parse(deep, 1));
}

TEST(SqlColumnSourceParser, ReportsWhereEachColumnComesFrom) {
  struct Case {
    const char* sql;
    int16_t kind;
    const char* column;
    const char* expected;  // "source name|table|field|alias"
  };
  // Name lookup ignores case ("customer" finds the alias Customer). A computed column has an empty
  // table and field. A name matched by `*` or `p.*` is assigned to that star's table, a UNION
  // column comes from the first SELECT, and an unknown name yields empty fields.
  const Case cases[] = {
      {"SELECT o.OrderID, c.CompanyName AS Customer FROM Orders o INNER JOIN Customers c ON c.CustomerID = o.CustomerID", 1,
       "OrderID", "o.OrderID|Orders|OrderID|0"},
      {"SELECT o.OrderID, c.CompanyName AS Customer FROM Orders o INNER JOIN Customers c ON c.CustomerID = o.CustomerID", 1,
       "customer", "c.CompanyName|Customers|CompanyName|1"},
      {"SELECT [Order Details].[Unit Price] * Quantity AS Amount FROM [Order Details]", 1, "Amount",
       "[Order Details].[Unit Price] * Quantity|||1"},
      {"SELECT Name FROM Artist", 5, "Name", "Name|Artist|Name|0"},
      {"SELECT \"t\".\"Col A\" FROM \"My Table\" \"t\"", 4, "Col A", "\"t\".\"Col A\"|My Table|Col A|0"},
      {"SELECT `a`.`b` AS `c` FROM `x` AS `a`", 3, "c", "`a`.`b`|x|b|1"},
      {"SELECT p.*, 1 AS One FROM Products p", 2, "UnitPrice", "UnitPrice|Products|UnitPrice|0"},
      {"SELECT * FROM Products", 1, "ProductName", "ProductName|Products|ProductName|0"},
      {"SELECT City FROM Customers UNION SELECT City FROM Suppliers", 1, "City", "City|Customers|City|0"},
      {"SELECT a FROM t", 1, "nope", "|||0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.sql) + " / " + k.column);
    SqlColumnSourceParser p;
    ASSERT_TRUE(p.Parse(k.sql, k.kind)) << p.ErrorText();
    Variant name, table, field, alias;
    // The four values are filled as output arguments: the source text, the table, the field, and
    // whether the column was named with AS.
    p.GetColumnSource(k.column, name, table, field, alias);
    EXPECT_EQ(toString(name) + "|" + toString(table) + "|" + toString(field) + "|" + (toBool(alias) ? "1" : "0"), k.expected);
  }
  // One parser is reused for the following parses, each of which replaces the previous result,
  // including after the failed parse.
  SqlColumnSourceParser p;
  EXPECT_FALSE(p.Parse("SELEC x", 1));
  // Double quotes are strings in Access and MySQL and names elsewhere.
  EXPECT_TRUE(p.Parse("SELECT \"x\" AS y FROM t", 1));
  // With kind 1, `"x"` is a string, so column y has no source field; with kind 2, the same text
  // names the field x.
  EXPECT_EQ(p.source("y").sourceField, "");
  EXPECT_TRUE(p.Parse("SELECT \"x\" AS y FROM t", 2));
  EXPECT_EQ(p.source("y").sourceField, "x");
}
