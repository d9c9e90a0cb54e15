// The Access provider and the DAO-shaped classes on real files (nwind.mdb, Jet 3, and
// DateTestDatabase.mdb, Jet 4), checked against what the mdbtools command-line tools report,
// and their behaviour on damaged and foreign files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include "data_fixtures.h"
#include "raised.h"
#include "core/date_time.h"
#include "data/access/dao.h"
#include "data/catalog.h"
#include "data/connection.h"
#include "data/provider.h"
#include "data/recordset.h"

using namespace vareru;
using namespace vareru::data;
using vareru::test::raisedNumber;
using vareru::test::field;
using vareru::test::rows;

namespace {

std::string nwind() { return test::sampleData("access/nwind.mdb").string(); }
std::string dateTest() { return test::sampleData("access/DateTestDatabase.mdb").string(); }

// nwind.mdb with 400 random bytes written at random places after its first page (the damage a
// bad disk or a broken copy leaves), from a fixed seed.
std::string damagedNwind(unsigned seed) {
  // The copy is made in memory, and every damaged variant starts from the same bytes of the sound
  // file.
  std::string damaged = test::readFile(nwind());
  std::mt19937 rng(seed);
  // The first 4096 bytes are never touched, so the file header still reads and the damage lands in
  // the pages behind it. Each write takes two draws from the generator, one for the position and
  // one for the byte, so a given seed always gives the same 400 changes.
  for (int i = 0; i < 400; ++i) damaged[4096 + rng() % (damaged.size() - 4096)] = static_cast<char>(rng());
  return damaged;
}

// The output of an mdbtools command.
std::vector<std::string> toolLines(const std::string& command) {
  std::vector<std::string> out;
  // Redirecting stderr keeps the tools' warnings out of the collected lines, so only what they
  // print on stdout is compared.
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  // A failed popen gives an empty list, which then shows up as a mismatch against our side rather
  // than as a crash.
  if (!p) return out;
  char buf[4096];
  std::string line;
  // fgets reads at most 4095 characters at a time, so a longer output line would arrive as two
  // entries.
  while (fgets(buf, sizeof buf, p)) {
    line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    out.push_back(line);
  }
  pclose(p);
  return out;
}

Ref<dao::Database> openDao(const std::string& path) {
  // The three optional arguments are passed as missing, so the engine uses its defaults for them.
  return makeRef<dao::DBEngine>()->OpenDatabase(path, Variant::missing(), Variant::missing(), Variant::missing());
}

Ref<Connection> openAdo(const std::string& path) {
  auto c = makeRef<Connection>();
  c->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";"), Variant(), Variant(), -1);
  return c;
}

// A table counts as the user's only when neither the system bit nor the hidden bit is set, which
// gives the list that mdb-tables prints.
bool isUserTable(const Ref<dao::TableDef>& t) { return (t->Attributes() & (dao::SystemObject | dao::HiddenObject)) == 0; }


// mdb-schema's type names as DAO types.
int daoTypeOf(const std::string& t) {
  // These are the numbers DAO's Field::Type returns for each mdb-schema type name.
  static const std::pair<const char*, int> kTypes[] = {
      {"Boolean", 1}, {"Byte", 2}, {"Integer", 3}, {"Long Integer", 4}, {"Currency", 5}, {"Single", 6},
      {"Double", 7}, {"DateTime", 8}, {"Binary", 9}, {"Text", 10}, {"OLE", 11}, {"Memo/Hyperlink", 12},
      {"Replication ID", 15}, {"Numeric", 20}};
  for (auto& [name, n] : kTypes)
    if (t.starts_with(name) && (t.size() == strlen(name) || t[strlen(name)] == ' ')) return n;
  return -1;
}

}  // namespace

TEST(AccessDao, TablesAndFieldsMatchMdbTools) {
  for (const std::string& path : {nwind(), dateTest()}) {
    SCOPED_TRACE(path);
    auto db = openDao(path);
    std::set<std::string> ours, theirs;
    for (auto& t : db->TableDefsOf()->items())
      if (isUserTable(t)) ours.insert(t->Name());
    for (auto& l : toolLines("mdb-tables -1 '" + path + "'"))
      if (!l.empty()) theirs.insert(l);
    EXPECT_EQ(ours, theirs);

    // Every column of mdb-schema's CREATE TABLE, in order, with its type, size and NOT NULL.
    std::regex create(R"(^CREATE TABLE \[(.*)\]$)"), column(R"(^\t\[(.*)\]\t+(.*?)(,)? ?$)");
    std::string table;
    std::vector<std::string> expected;
    // The lambda compares the columns gathered for the current table with our fields. It runs when
    // the next CREATE TABLE starts and once after the loop, and it is skipped before the first
    // table.
    auto check = [&] {
      if (table.empty()) return;
      auto fields = db->TableDefsOf()->Item(Variant(table))->FieldsOf();
      std::vector<std::string> got;
      for (auto& f : fields->items()) {
        // Only Text columns carry a size in mdb-schema's output, so only type 10 adds " (n)" here.
        std::string size = f->Type() == 10 ? " (" + std::to_string(f->Size()) + ")" : "";
        bool notNull = f->Required() || f->Type() == 1;  // mdb-schema marks every Yes/No field NOT NULL
        got.push_back(f->Name() + "|" + std::to_string(f->Type()) + size + (notNull ? " NOT NULL" : ""));
      }
      EXPECT_EQ(got, expected) << table;
    };
    // The lines are handled in output order, so the column lines that follow a CREATE TABLE belong
    // to it until the next one.
    for (auto& line : toolLines("mdb-schema '" + path + "' access")) {
      std::smatch m;
      if (std::regex_match(line, m, create)) {
        check();
        table = m[1];
        expected.clear();
      } else if (std::regex_match(line, m, column)) {
        std::string type = m[2];
        bool notNull = type.ends_with(" NOT NULL");
        // 9 is the length of " NOT NULL".
        if (notNull) type.resize(type.size() - 9);
        std::string size;
        // For "Text (50)", substr(5) is "(50)", giving " (50)", the same text that the lambda
        // builds from Size() = 50.
        if (type.starts_with("Text (")) size = " " + type.substr(5);
        expected.push_back(std::string(m[1]) + "|" + std::to_string(daoTypeOf(type)) + size + (notNull ? " NOT NULL" : ""));
      }
    }
    check();
  }
}

TEST(AccessDao, AttributesPropertiesAndIndexes) {
  auto db = openDao(nwind());
  // Jet 3 and Jet 4 files report different version texts.
  EXPECT_EQ(db->Version(), "3.0");
  EXPECT_EQ(openDao(dateTest())->Version(), "4.0");
  auto tables = db->TableDefsOf();
  EXPECT_NE(tables->Item(Variant("MSysObjects"))->Attributes() & dao::SystemObject, 0);
  EXPECT_EQ(tables->Item(Variant("Orders"))->Attributes(), 0);
  // A table name with a non-ASCII character must be found by name.
  EXPECT_NO_THROW(tables->Item(Variant("Umsätze")));

  auto orders = tables->Item(Variant("Orders"))->FieldsOf();
  auto id = orders->Item(Variant("OrderID"));
  EXPECT_EQ(id->Type(), data::dao::Long);
  // An autonumber key is both fixed-size and auto-incrementing, but, unlike OrderDate, it is not
  // marked updatable.
  EXPECT_EQ(id->Attributes(), data::dao::FixedField | data::dao::AutoIncrField);
  EXPECT_EQ(toString(id->PropertiesOf()->Item(Variant("Caption"))->Value()), "Order ID");
  auto date = orders->Item(Variant("OrderDate"));
  EXPECT_EQ(date->Attributes(), data::dao::FixedField | data::dao::UpdatableField);
  auto freight = orders->Item(Variant("Freight"));
  EXPECT_EQ(freight->DefaultValue(), "0");
  // A property that the file does not hold raises kPropertyNotFound instead of giving an empty
  // value.
  EXPECT_EQ(raisedNumber([&] { freight->PropertiesOf()->Item(Variant("Caption")); }), dao::kPropertyNotFound);
  auto ship = orders->Item(Variant("ShipName"));
  EXPECT_EQ(ship->Attributes(), data::dao::VariableField | data::dao::UpdatableField);
  EXPECT_EQ(ship->Size(), 40);
  // Jet 3 text columns here refuse empty strings, while the Jet 4 column below allows them.
  EXPECT_FALSE(ship->AllowZeroLength());
  EXPECT_TRUE(tables->Item(Variant("Products"))->FieldsOf()->Item(Variant("ProductName"))->Required());
  // Jet 4 text sizes are characters, not the bytes stored.
  auto shortText = openDao(dateTest())->TableDefsOf()->Item(Variant("DateTest"))->FieldsOf()->Item(Variant("ShortTextCol"));
  EXPECT_EQ(shortText->Size(), 255);
  EXPECT_TRUE(shortText->AllowZeroLength());

  std::vector<std::string> indexes;
  for (auto& ix : tables->Item(Variant("Order Details"))->IndexesOf()->items()) {
    std::string cols;
    for (auto& f : ix->FieldsOf()->items()) cols += (cols.empty() ? "" : ",") + f->Name();
    // Each index becomes "name [P] [U] columns", with the columns in index order.
    indexes.push_back(ix->Name() + (ix->Primary() ? " P" : "") + (ix->Unique() ? " U" : "") + " " + cols);
  }
  // The indexes are sorted before comparing, so the order in which they are read from the file
  // does not matter.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"OrderID OrderID", "PrimaryKey P U OrderID,ProductID", "ProductID ProductID"}));
  // An unknown table name raises DAO's item-not-found number.
  EXPECT_EQ(raisedNumber([&] { tables->Item(Variant("NoSuchTable")); }), dao::kItemNotFound);
}

TEST(AccessDao, SavedQueriesHaveTheirSqlAndFields) {
  auto db = openDao(nwind());
  std::set<std::string> ours, theirs;
  for (auto& q : db->QueryDefsOf()->items()) ours.insert(q->Name());
  for (auto& l : toolLines("mdb-queries -1 '" + nwind() + "'"))
    if (!l.empty()) theirs.insert(l);
  // The saved query names must be the same set that mdb-queries lists.
  EXPECT_EQ(ours, theirs);

  auto q = db->QueryDefsOf()->Item(Variant("Order Details Extended"));
  // The SQL comes back exactly as stored, including the CRLF line breaks between the clauses.
  EXPECT_EQ(q->SQL(),
            "SELECT DISTINCTROW [Order Details].OrderID, [Order Details].ProductID, Products.ProductName, "
            "[Order Details].UnitPrice, [Order Details].Quantity, [Order Details].Discount, "
            "CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100 AS ExtendedPrice\r\n"
            "FROM Products INNER JOIN [Order Details] ON Products.ProductID = [Order Details].ProductID\r\n"
            "ORDER BY [Order Details].OrderID;");
  std::vector<std::string> fields;
  // The result fields of the query carry DAO type numbers, taken from the source columns and the
  // CCur expression.
  for (auto& f : q->FieldsOf()->items()) fields.push_back(f->Name() + ":" + std::to_string(f->Type()));
  EXPECT_EQ(fields, (std::vector<std::string>{"OrderID:4", "ProductID:4", "ProductName:10", "UnitPrice:5", "Quantity:3",
                                              "Discount:6", "ExtendedPrice:5"}));
  EXPECT_EQ(db->QueryDefsOf()->Item(Variant("Customers and Suppliers by City"))->Type(), 128);
  EXPECT_EQ(db->QueryDefsOf()->Item(Variant("Quarterly Orders by Product"))->Type(), 16);
  // The text of a parameter query keeps its PARAMETERS declaration.
  EXPECT_NE(db->QueryDefsOf()->Item(Variant("Employee Sales by Country"))->SQL().find("PARAMETERS [Beginning Date] DateTime"),
            std::string::npos);
}

TEST(AccessProvider, SchemaRowsetsViewsAndCatalog) {
  auto c = openAdo(nwind());
  EXPECT_EQ(toString(c->PropertiesOf()->Item(Variant("DBMS Name"))->Value()), "MS Jet");
  std::map<std::string, std::string> types;
  // The loop fills a map from table name to TABLE_TYPE, one entry per row of the tables rowset.
  for (auto rs = c->OpenSchema(ado::SchemaTables, Variant::missing(), Variant::missing()); !rs->EOF_(); rs->MoveNext())
    types[toString(rs->FieldsOf()->Item(Variant("TABLE_NAME"))->Value())] =
        toString(rs->FieldsOf()->Item(Variant("TABLE_TYPE"))->Value());
  EXPECT_EQ(types["Orders"], "TABLE");
  EXPECT_EQ(types["MSysObjects"], "SYSTEM TABLE");
  EXPECT_EQ(types["Order Details Extended"], "VIEW");
  EXPECT_EQ(types["Customers and Suppliers by City"], "VIEW");
  EXPECT_EQ(types.count("Employee Sales by Country"), 0u);  // asks for parameters
  EXPECT_EQ(types.count("Quarterly Orders by Product"), 0u);  // crosstab

  auto catalog = makeRef<Catalog>();
  catalog->setActiveConnection(Variant(c));
  auto views = catalog->Views();
  // The catalog's Views must be exactly the rows that the tables rowset marks VIEW, so the two
  // lists agree.
  EXPECT_EQ(views->Count(), static_cast<int32_t>(std::count_if(types.begin(), types.end(), [](auto& kv) { return kv.second == "VIEW"; })));

  // Restrictions go by position: the third is the table name, and a Null leaves its position
  // unrestricted.
  auto key = c->OpenSchema(ado::SchemaPrimaryKeys, schemaCriteria({Variant(), Variant(), Variant("Order Details")}), Variant::missing());
  std::vector<std::string> keyCols;
  for (; !key->EOF_(); key->MoveNext()) keyCols.push_back(toString(key->FieldsOf()->Item(Variant("COLUMN_NAME"))->Value()));
  // The key columns are expected in key order, not sorted.
  EXPECT_EQ(keyCols, (std::vector<std::string>{"OrderID", "ProductID"}));

  // For the indexes rowset the table name is the fifth restriction.
  auto idx = c->OpenSchema(ado::SchemaIndexes, schemaCriteria({Variant(), Variant(), Variant(), Variant(), Variant("Products")}),
                           Variant::missing());
  // There is one row per column of each index, gathered into a set, so their order does not
  // matter.
  std::set<std::string> rows;
  for (; !idx->EOF_(); idx->MoveNext()) {
    auto f = idx->FieldsOf();
    rows.insert(toString(f->Item(Variant("index_name"))->Value()) + "|" + toString(f->Item(Variant("Unique"))->Value()) + "|" +
                toString(f->Item(Variant("PRIMARY_KEY"))->Value()) + "|" + toString(f->Item(Variant("COLUMN_NAME"))->Value()));
  }
  // Boolean columns turn into "True" and "False" through toString.
  EXPECT_TRUE(rows.count("PrimaryKey|True|True|ProductID"));
  EXPECT_TRUE(rows.count("ProductName|False|False|ProductName"));

  auto cols = c->OpenSchema(ado::SchemaColumns, schemaCriteria({Variant(), Variant(), Variant("Products")}), Variant::missing());
  std::map<std::string, std::string> colFacts;
  for (; !cols->EOF_(); cols->MoveNext()) {
    auto f = cols->FieldsOf();
    colFacts[toString(f->Item(Variant("COLUMN_NAME"))->Value())] =
        toString(f->Item(Variant("DATA_TYPE"))->Value()) + "|" + toString(f->Item(Variant("IS_NULLABLE"))->Value());
  }
  EXPECT_EQ(colFacts["ProductID"], "3|False");
  EXPECT_EQ(colFacts["ProductName"], "202|False");
  EXPECT_EQ(colFacts["UnitPrice"], "6|True");
  EXPECT_EQ(colFacts["Discontinued"], "11|True");
}

TEST(AccessProvider, RecordsetsReadRowsOfTablesAndSimpleQueries) {
  auto c = openAdo(nwind());
  auto rs = makeRef<Recordset>();
  // A condition that is never true gives no rows, but the field list and the types must still be
  // there.
  rs->Open(Variant("SELECT * FROM [Order Details] WHERE 0=1"), Variant(c), -1, -1, -1);
  EXPECT_TRUE(rs->EOF_());
  EXPECT_EQ(rs->FieldsOf()->Count(), 5);
  EXPECT_EQ(rs->FieldsOf()->Item(Variant("UnitPrice"))->Type(), ado::Currency);
  rs->Close();

  rs->Open(Variant("SELECT OrderID FROM Orders"), Variant(c), -1, -1, -1);
  EXPECT_TRUE(toBool(rs->FieldsOf()->Item(Variant("OrderID"))->PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value()));
  // mdb-count prints the count on its first line; at(0) throws if the tool printed nothing.
  EXPECT_EQ(rs->RecordCount(), static_cast<int32_t>(std::stoi(toolLines("mdb-count '" + nwind() + "' Orders").at(0))));
  rs->Close();

  rs->Open(Variant("SELECT ProductName AS Name, UnitPrice FROM Products WHERE UnitPrice > 50 AND NOT Discontinued "
                   "ORDER BY UnitPrice DESC"),
           Variant(c), -1, -1, -1);
  // Sorted by price in descending order, the first row is the dearest product that is still sold
  // and costs over 50; the alias Name is the field's name.
  EXPECT_EQ(toString(rs->FieldsOf()->Item(Variant("Name"))->Value()), "Côte de Blaye");
  EXPECT_TRUE(rs->FieldsOf()->Item(Variant("UnitPrice"))->Value().sameAs(Variant(Currency{2635000})));
  rs->Close();

  rs->Open(Variant("SELECT * FROM [Ten Most Expensive Products]"), Variant(c), -1, -1, -1);
  EXPECT_EQ(rs->RecordCount(), 10);
  // A saved query's own column alias names the first field.
  EXPECT_EQ(rs->FieldsOf()->Item(Variant(int32_t(0)))->Name(), "TenMostExpensiveProducts");
  rs->Close();

  // Jet's LIKE takes * as the wildcard in SQL text.
  rs->Open(Variant("SELECT CompanyName FROM Customers WHERE City LIKE 'L*' AND Country IN ('UK', 'France')"),
           Variant(c), -1, -1, -1);
  EXPECT_GT(rs->RecordCount(), 0);
  // MoveFirst starts the walk at the first row before each name is checked for Null.
  for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) EXPECT_FALSE(rs->FieldsOf()->Item(Variant(int32_t(0)))->Value().isNull());
  rs->Close();

  // Dates are read from the stored serial, so years outside 1900-9999 survive.
  auto d = openAdo(dateTest());
  rs->Open(Variant("SELECT IDCol, DateTimeCol FROM DateTest ORDER BY IDCol"), Variant(d), -1, -1, -1);
  // The first row is the lowest IDCol.
  EXPECT_TRUE(rs->FieldsOf()->Item(Variant("DateTimeCol"))->Value().sameAs(Variant(Date{44532})));  // 2021-12-02
  rs->MoveNext();
  // The second row's year-9999 date is shown in the month/day/year form.
  EXPECT_EQ(toString(rs->FieldsOf()->Item(Variant("DateTimeCol"))->Value()), "1/1/9999");
}

TEST(AccessProvider, StatementsItCannotRunFailWithAReason) {
  auto c = openAdo(nwind());
  struct Case {
    const char* sql;
    int32_t number;
    const char* text;
  };
  // Each case gives the statement, the error number it must raise, and a word that the error's
  // description must contain.
  const Case cases[] = {
      {"SELECT * FROM [Order Details Extended]", hr::NotSupported, "joins"},
      {"SELECT * FROM NoSuchTable", hr::NoSuchTable, "NoSuchTable"},
      {"SELECT FROM WHERE", hr::CommandError, "Syntax error"},
      {"SELECT Nope FROM Products", hr::CommandError, "parameters"},
      {"SELECT * FROM [Employee Sales by Country]", hr::CommandError, "parameters"},
      {"SELECT CategoryID, Count(*) FROM Products GROUP BY CategoryID", hr::NotSupported, "GROUP BY"},
  };
  for (const auto& k : cases) {
    auto rs = makeRef<Recordset>();
    EXPECT_EQ(raisedNumber([&] { rs->Open(Variant(k.sql), Variant(c), -1, -1, -1); }), k.number) << k.sql;
    // The same connection is used for every case, yet each failure must leave exactly one error,
    // so a new failure replaces the earlier errors instead of adding to them.
    ASSERT_EQ(c->ErrorsOf()->Count(), 1);
    EXPECT_NE(c->ErrorsOf()->Item(0)->Description().find(k.text), std::string::npos) << c->ErrorsOf()->Item(0)->Description();
  }
}

// Pages pass their values as parameters: the "?" markers take the bound values in text order,
// as constants, so a value holding SQL text is only ever compared.
TEST(AccessProvider, StatementsTakeBoundValuesForTheirMarkers) {
  // The provider is opened directly, without a Connection, and an Access file opens read-only.
  auto p = openProvider("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + nwind(), OpenOptions{});
  EXPECT_TRUE(p->readOnly());
  // The helper runs the statement with the bound values and collects the first column of each
  // fetched row as text.
  auto names = [&](const std::string& sql, std::vector<BoundValue> params) {
    std::vector<std::string> out;
    auto src = p->executeBound(sql, params, 0);
    std::vector<Variant> row;
    while (src->fetch(row)) out.push_back(toString(row.at(0)));
    return out;
  };
  // The first marker takes 80.0 as a Double and the second takes "%a%" as a wide string. A bound
  // LIKE pattern uses %, unlike the * written into the SQL text earlier.
  auto expensive = names("SELECT ProductName FROM Products WHERE UnitPrice > ? AND ProductName LIKE ? ORDER BY ProductName",
                         {{Variant(80.0), ado::Double}, {Variant("%a%"), ado::VarWChar}});
  EXPECT_EQ(expensive, (std::vector<std::string>{"Côte de Blaye", "Sir Rodney's Marmalade", "Thüringer Rostbratwurst"}));
  EXPECT_EQ(names("SELECT TOP 2 OrderID FROM Orders WHERE OrderDate >= ? AND OrderDate < ? ORDER BY OrderID",
                  {{Variant(Date{datetime::serialFromDate(1994, 8, 4)}), ado::DBTimeStamp},
                   {Variant(Date{datetime::serialFromDate(1994, 8, 6)}), ado::DBTimeStamp}}),
            (std::vector<std::string>{"10248", "10249"}));
  // The quote trick is compared as a literal CustomerID, so no row matches.
  EXPECT_TRUE(names("SELECT CompanyName FROM Customers WHERE CustomerID = ?", {{Variant("x' OR '1'='1"), ado::VarWChar}}).empty());
  // Fewer values than markers is a command error.
  EXPECT_EQ(raisedNumber([&] { names("SELECT * FROM Products WHERE ProductID = ?", {}); }), hr::CommandError);
  // More values than markers is a command error too.
  EXPECT_EQ(raisedNumber([&] { names("SELECT * FROM Products", {{Variant(1), ado::Integer}}); }), hr::CommandError);
}

TEST(AccessProvider, DamagedAndForeignFilesGiveErrors) {
  std::string whole = test::readFile(nwind());
  auto dir = test::dataDir();
  std::vector<std::pair<std::string, std::string>> files = {
      {"missing", (dir / "no-such.mdb").string()},
      {"text file", (dir / "text.mdb").string()},
      {"header only", (dir / "header.mdb").string()},
      {"truncated", (dir / "truncated.mdb").string()},
  };
  // The three files are plain text, the first page alone, and the first 200000 bytes of the sound
  // file.
  test::writeFile(files[1].second, "This is not a database.\n");
  test::writeFile(files[2].second, whole.substr(0, 4096));
  test::writeFile(files[3].second, whole.substr(0, 200000));
  for (const auto& [label, path] : files) {
    SCOPED_TRACE(label);
    auto c = makeRef<Connection>();
    // Every step runs inside one raisedNumber, so a raise at any point, from the open to the
    // count, gives the number checked below.
    int32_t n = raisedNumber([&] {
      c->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path), Variant(), Variant(), -1);
      // What opened must still answer every question without crashing.
      for (auto rs = c->OpenSchema(ado::SchemaColumns, Variant::missing(), Variant::missing()); !rs->EOF_(); rs->MoveNext()) {}
      for (auto rs = c->OpenSchema(ado::SchemaIndexes, Variant::missing(), Variant::missing()); !rs->EOF_(); rs->MoveNext()) {}
      auto rs = makeRef<Recordset>();
      rs->Open(Variant("SELECT * FROM Orders"), Variant(c), -1, -1, -1);
      rs->RecordCount();
    });
    // A truncated file may open or fail, because its early pages are intact; it only has to get
    // through the calls without crashing.
    if (label != "truncated") {
      EXPECT_EQ(n, hr::Fail);
      ASSERT_EQ(c->ErrorsOf()->Count(), 1);
      EXPECT_FALSE(c->ErrorsOf()->Item(0)->Description().empty());
    }
  }
  // Random damage inside the pages: any outcome but a crash or a hang is acceptable.
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    std::string damaged = whole;
    // This is the same damage formula as damagedNwind, but one generator seeded with 7 runs
    // through all six rounds, so each round gets different damage.
    for (int i = 0; i < 400; ++i) damaged[4096 + rng() % (damaged.size() - 4096)] = static_cast<char>(rng());
    auto path = (dir / ("damaged" + std::to_string(round) + ".mdb")).string();
    test::writeFile(path, damaged);
    try {
      auto db = openDao(path);
      for (auto& t : db->TableDefsOf()->items()) {
        // Each table's errors are caught on their own, so one unreadable table does not stop the
        // rest from being read.
        try {
          t->FieldsOf();
          t->IndexesOf();
        } catch (const AutoError&) {
        }
      }
      // An error in a query's fields ends the round through the outer catch.
      for (auto& q : db->QueryDefsOf()->items()) q->FieldsOf();
    } catch (const AutoError&) {
    }
  }
  // DAO reports a missing file and a foreign one by their own numbers, not the provider's
  // hr::Fail.
  EXPECT_EQ(raisedNumber([&] { openDao((dir / "no-such.mdb").string()); }), dao::kFileNotFound);
  EXPECT_EQ(raisedNumber([&] { openDao(files[1].second); }), dao::kUnrecognizedFormat);
}

TEST(AccessProvider, DamagedFilesAreReportedInBoundedTimeAndMemory) {
  std::string whole = test::readFile(nwind());
  auto dir = test::dataDir();
  // Each case gives a file's content and a phrase that must appear in the reason. 1000000 bytes
  // ends inside a 2048-byte page, since 1000000 / 2048 is about 488.3, while 500 * 2048 = 1024000
  // ends exactly at a page boundary.
  struct Case {
    const char* name;
    std::string content;
    const char* why;
  } cases[] = {
      // Seed 14 sends mdbtools' catalog reader into a loop that prints a warning for ever and
      // takes memory until the process dies. Whether it loops depends on memory the library
      // reads without having written it: under a sanitizer's allocator the same file may end
      // the loop on its own, after its warning. Either way it is damaged, said in bounded time.
      {"looping catalog", damagedNwind(14), "Warning: mdb_col_to_string called on unsupported data type"},
      {"cut in a page", whole.substr(0, 1000000), "cut short"},
      {"cut at a page", whole.substr(0, 500 * 2048), "the Access reader reports: offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = (dir / (std::string(c.name) + ".mdb")).string();
    test::writeFile(path, c.content);
    auto conn = makeRef<Connection>();
    try {
      // The open itself must throw; reaching the next line means the damaged file was accepted.
      conn->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path), Variant(), Variant(), -1);
      ADD_FAILURE() << "a damaged file opened";
    } catch (const AutoError& e) {
      EXPECT_EQ(e.number(), hr::Fail);
      // The description says that the file is damaged, and the later check requires the specific
      // reason as well.
      EXPECT_NE(e.description().find("is damaged"), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.why), std::string::npos) << e.description();
    }
    // DAO says so too, as a database it cannot open.
    EXPECT_EQ(test::raisedNumber([&] { openDao(path); }), dao::kCannotOpen);
  }
  // The sound files still open (and a second open of one uses what the first check found).
  for (int i = 0; i < 2; ++i) EXPECT_GT(openDao(nwind())->TableDefsOf()->Count(), 8);
  // The Jet 4 file is also opened again after the damaged ones, to check that it still lists its
  // tables.
  EXPECT_GT(openDao(dateTest())->TableDefsOf()->Count(), 0);
}

