// The ODBC provider through unixODBC with real drivers: the SQLite ODBC driver on Chinook (runs
// everywhere), and PostgreSQL and MariaDB test servers loaded with Chinook (skipped with a
// reason when the servers are not running).
#include <gtest/gtest.h>

#include "data_fixtures.h"
#include "data/connection.h"
#include "data/recordset.h"

using namespace vareru;
using namespace vareru::data;
using vareru::test::raisedNumber;
using vareru::test::field;
using vareru::test::rows;

namespace {



Ref<Connection> open(const std::string& cs, const std::string& user = "", const std::string& pwd = "") {
  test::useTestOdbcConfig();
  auto c = makeRef<Connection>();
  // An empty user or password is passed as an empty Variant rather than as an empty string, so the
  // connection string alone supplies the credentials.
  c->Open(Variant(cs), user.empty() ? Variant() : Variant(user), pwd.empty() ? Variant() : Variant(pwd), -1);
  return c;
}



// One Chinook source: its connection string and how it spells Chinook's names.
struct Source {
  // Every field after `label`, `connection` and `dbms` holds a name as the source spells it:
  // PostgreSQL uses lower-case snake case, while the other two keep Chinook's own spelling.
  std::string label, connection, dbms, invoice, invoiceDate, billingCity, total, playlistTrack, album, albumPk,
      albumArtistIndex;
};

// SQLite ODBC is always present; each server entry is added only when its port is known, so the
// list holds one to three sources.
std::vector<Source> sources() {
  std::vector<Source> out{{"SQLite ODBC", "dsn=vareru-chinook-sqlite", "SQLite", "Invoice", "InvoiceDate", "BillingCity",
                           "Total", "PlaylistTrack", "Album", "sqlite_autoindex_0", "IFK_AlbumArtistId"}};
  if (test::serverFact("PG_PORT"))
    out.push_back({"PostgreSQL", "dsn=vareru-chinook-pg;uid=vareru;pwd=vareru", "PostgreSQL", "invoice", "invoice_date",
                   "billing_city", "total", "playlist_track", "album", "album_pkey", "album_artist_id_idx"});
  if (test::serverFact("MY_PORT"))
    out.push_back({"MariaDB", "Provider=MSDASQL;Data Source=vareru-chinook-my;User ID=vareru;Password=vareru", "MariaDB",
                   "Invoice", "InvoiceDate", "BillingCity", "Total", "PlaylistTrack", "Album", "PRIMARY",
                   "IFK_AlbumArtistId"});
  return out;
}

// The table name is the third restriction, after the catalog and the schema, which stay empty so
// that they match anything.
Variant criteria(const std::string& table) { return schemaCriteria({Variant(), Variant(), Variant(table)}); }

}  // namespace

TEST(OdbcProvider, ServersAreRunningWhenRequired) {
  // CI starts the servers and sets VARERU_REQUIRE_SERVERS=1: a missing one is then a failure,
  // not a skip.
  const char* required = std::getenv("VARERU_REQUIRE_SERVERS");
  if (!required || std::string(required) != "1") GTEST_SKIP() << "VARERU_REQUIRE_SERVERS is not 1";
  EXPECT_TRUE(test::serverFact("PG_PORT")) << "PostgreSQL test server missing in CI";
  EXPECT_TRUE(test::serverFact("MY_PORT")) << "MariaDB test server missing in CI";
}

TEST(OdbcProvider, ReadsChinookFromEverySource) {
  // Fewer than three sources means at least one server is not running; the note is printed so that
  // a partial run is visible rather than a failure.
  if (sources().size() < 3) std::cout << "[ NOTE     ] some servers are not running; only " << sources().size()
                                      << " source(s) checked (start them with scripts/start-test-servers)\n";
  for (const Source& s : sources()) {
    SCOPED_TRACE(s.label);
    auto c = open(s.connection);
    EXPECT_EQ(toString(c->PropertiesOf()->Item(Variant("DBMS Name"))->Value()), s.dbms);
    EXPECT_FALSE(toString(c->PropertiesOf()->Item(Variant("DBMS Version"))->Value()).empty());

    size_t tables = 0;
    // Each row is reduced to its TABLE_TYPE, and only "TABLE" rows are counted, so views and
    // system tables do not change the count of 11.
    for (auto& t : rows(c->OpenSchema(ado::SchemaTables, Variant::missing(), Variant::missing()), {"TABLE_TYPE"}))
      tables += t == "TABLE";
    EXPECT_EQ(tables, 11u);

    // Each row comes back as its four fields joined by `|`, which is why the checks below compare
    // strings such as "name|135|False|NULL".
    auto cols = rows(c->OpenSchema(ado::SchemaColumns, criteria(s.invoice), Variant::missing()),
                     {"COLUMN_NAME", "DATA_TYPE", "IS_NULLABLE", "CHARACTER_MAXIMUM_LENGTH"});
    ASSERT_EQ(cols.size(), 9u);
    // InvoiceDate is the third column; it is not nullable and has no character length, so that
    // field reads NULL.
    EXPECT_EQ(cols[2], s.invoiceDate + "|135|False|NULL");
    // Sources may report the city column as type 202 (which `inspect` prints as adVarWChar) or as
    // 200; its length must be 40 either way.
    EXPECT_TRUE(cols[4] == s.billingCity + "|202|True|40" || cols[4] == s.billingCity + "|200|True|40") << cols[4];

    auto key = rows(c->OpenSchema(ado::SchemaPrimaryKeys, criteria(s.playlistTrack), Variant::missing()), {"COLUMN_NAME"});
    EXPECT_EQ(key.size(), 2u);

    // For the index schema, the table name is the fifth restriction, not the third as in
    // `criteria`.
    auto idx = rows(c->OpenSchema(ado::SchemaIndexes,
                                  schemaCriteria({Variant(), Variant(), Variant(), Variant(), Variant(s.album)}),
                                  Variant::missing()),
                    {"INDEX_NAME", "UNIQUE", "PRIMARY_KEY"});
    // Both lists are sorted because drivers return indexes in their own order.
    std::sort(idx.begin(), idx.end());
    std::vector<std::string> want{s.albumArtistIndex + "|False|False", s.albumPk + "|True|True"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(idx, want);

    auto rs = makeRef<Recordset>();
    // `WHERE 0=1` returns no rows, but the recordset still carries the field metadata checked
    // below.
    rs->Open(Variant("SELECT * FROM " + s.invoice + " WHERE 0=1"), Variant(c), -1, -1, -1);
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->FieldsOf()->Count(), 9);
    auto date = rs->FieldsOf()->Item(Variant(s.invoiceDate));
    EXPECT_EQ(date->Type(), ado::DBTimeStamp);
    // The SQLite ODBC driver does not report nullability of result columns; the servers do.
    if (s.dbms != "SQLite") {
      // A zero FldIsNullable bit means the servers report InvoiceDate as not nullable.
      EXPECT_EQ(date->Attributes() & ado::FldIsNullable, 0);
    }
    rs->Close();

    // Sorting by date, then by total in descending order, fixes which invoice comes first, so the
    // first row's values can be checked.
    rs->Open(Variant("SELECT " + s.invoiceDate + ", " + s.total + ", " + s.billingCity + " FROM " + s.invoice +
                     " ORDER BY " + s.invoiceDate + ", " + s.total + " DESC"),
             Variant(c), -1, -1, -1);
    EXPECT_TRUE(field(rs, s.invoiceDate.c_str()).sameAs(Variant(Date{44197})));
    EXPECT_DOUBLE_EQ(toDouble(field(rs, s.total.c_str())), 1.98);
    EXPECT_EQ(toString(field(rs, s.billingCity.c_str())), "Stuttgart");
    // Every invoice is read, not only the first row: all 412 rows must be counted.
    EXPECT_EQ(rs->RecordCount(), 412);
  }
}

TEST(OdbcProvider, FailuresReachTheErrorCollection) {
  test::useTestOdbcConfig();
  struct Case {
    std::string label, connection, sql;
    int32_t number;
    std::string text;
    bool needsPg = false, needsMy = false;
  };
  // Without a server, its port becomes "0"; the cases that use these strings are then skipped by
  // the `needsPg` and `needsMy` check in the loop.
  std::string pg = "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + test::serverFact("PG_PORT").value_or("0") +
                   ";Database=chinook;";
  std::string my = "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + test::serverFact("MY_PORT").value_or("0") +
                   ";Database=Chinook;";
  // Most cases fail in `Open`, so their empty SQL is never run; the syntax and no-such-table cases
  // connect first and fail in the recordset.
  std::vector<Case> cases = {
      {"unknown data source", "dsn=vareru-no-such-dsn", "", hr::Fail, "not found"},
      {"unknown driver", "Driver={No Such Driver};Server=x", "", hr::Fail, "No Such Driver"},
      {"syntax error", "dsn=vareru-chinook-sqlite", "SELEKT 1", hr::CommandError, "syntax error"},
      {"refused (PostgreSQL)", "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=x;uid=a;pwd=b", "",
       hr::Fail, "127.0.0.1"},
      {"refused (MariaDB)", "Driver={MariaDB Unicode};Server=127.0.0.1;Port=1;uid=a;pwd=b", "", hr::Fail, "127.0.0.1"},
      {"wrong password (PostgreSQL)", pg + "uid=vareru;pwd=wrong", "", hr::LoginFailed, "password", true},
      {"wrong password (MariaDB)", my + "uid=vareru;pwd=wrong", "", hr::LoginFailed, "Access denied", false, true},
      {"no such table (PostgreSQL)", pg + "uid=vareru;pwd=vareru", "SELECT * FROM nope", hr::NoSuchTable, "nope", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    if ((k.needsPg && !test::serverFact("PG_PORT")) || (k.needsMy && !test::serverFact("MY_PORT"))) continue;
    auto c = makeRef<Connection>();
    // A five-second limit keeps the refused-connection cases from waiting on the default timeout.
    c->setConnectionTimeout(5);
    // `raisedNumber` runs the block and yields the number of the error it raises, which must match
    // the error stored in the connection's collection.
    int32_t n = raisedNumber([&] {
      c->Open(Variant(k.connection), Variant(), Variant(), -1);
      auto rs = makeRef<Recordset>();
      rs->Open(Variant(k.sql), Variant(c), -1, -1, -1);
    });
    EXPECT_EQ(n, k.number);
    // Errors from the recordset must also appear in the connection's Errors collection, with the
    // same number as the raised error.
    ASSERT_GE(c->ErrorsOf()->Count(), 1);
    auto e = c->ErrorsOf()->Item(0);
    EXPECT_EQ(e->Number(), k.number);
    EXPECT_NE(e->Description().find(k.text), std::string::npos) << e->Description();
    EXPECT_EQ(e->Source(), "Vareru ODBC Provider");
    // Every error carries a five-character SQLSTATE, including errors raised before any driver is
    // reached.
    EXPECT_EQ(e->SQLState().size(), 5u);
  }
}
