// The SQLite provider against Chinook: the catalog as schema rowsets, result columns with their
// ADO types and auto-increment flag, typed values, and the errors of bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data_fixtures.h"
#include "data/connection.h"
#include "data/provider.h"
#include "data/recordset.h"
#include "data/sqlite/sqlite_types.h"

using namespace vareru;
using namespace vareru::data;
using vareru::test::raisedNumber;
using vareru::test::field;
using vareru::test::rows;

namespace {

Ref<Connection> openChinook() {
  auto c = makeRef<Connection>();
  c->Open(Variant("Provider=SQLite;Data Source=" + test::chinookSqlite()), Variant(), Variant(), -1);
  return c;
}




}  // namespace

TEST(SqliteProvider, OpensAndDescribesItself) {
  auto c = openChinook();
  EXPECT_EQ(c->State(), 1);
  // Property names are matched without regard to letter case: "DBMS Name" and "dbms version" both
  // reach entries of the same collection. The version only has to be non-empty, so no particular
  // SQLite release is assumed.
  EXPECT_EQ(toString(c->PropertiesOf()->Item(Variant("DBMS Name"))->Value()), "SQLite");
  EXPECT_FALSE(toString(c->PropertiesOf()->Item(Variant("dbms version"))->Value()).empty());
  // For these three names the only check is that looking each one up does not throw; their values
  // are not examined.
  for (const char* p : {"OLE DB Version", "Provider Name", "Provider Version"})
    EXPECT_NO_THROW(c->PropertiesOf()->Item(Variant(p))) << p;
  c->Close();
  EXPECT_EQ(c->State(), 0);
  // Opened for reading only, the file says so (pages show that changes are not possible).
  EXPECT_FALSE(openProvider("Provider=SQLite;Data Source=" + test::chinookSqlite(), OpenOptions{})->readOnly());
  EXPECT_TRUE(openProvider("Provider=SQLite;Mode=Read;Data Source=" + test::chinookSqlite(), OpenOptions{})->readOnly());
}

TEST(SqliteProvider, TablesColumnsKeysAndIndexesRowsets) {
  auto c = openChinook();
  // rows() joins the chosen columns of each row with a bar, and TABLE_SCHEMA comes back null, so a
  // row reads as NULL|name|type. Picking rows by the |TABLE suffix drops every row of any other
  // TABLE_TYPE before counting.
  auto tables = rows(c->OpenSchema(ado::SchemaTables, Variant::missing(), Variant::missing()),
                     {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
  std::vector<std::string> userTables;
  for (auto& t : tables)
    if (t.ends_with("|TABLE")) userTables.push_back(t);
  // Chinook holds eleven user tables, so any change in how the provider classifies its tables
  // shows up as a different count.
  EXPECT_EQ(userTables.size(), 11u);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "NULL|Invoice|TABLE"), tables.end());

  // Only the third restriction, the table name, is given; the two empty Variants before it stand
  // in the catalog and schema positions.
  auto cols = rows(c->OpenSchema(ado::SchemaColumns, schemaCriteria({Variant(), Variant(), Variant("Invoice")}),
                                 Variant::missing()),
                   {"COLUMN_NAME", "DATA_TYPE", "IS_NULLABLE", "CHARACTER_MAXIMUM_LENGTH"});
  EXPECT_EQ(cols.front(), "InvoiceId|3|False|NULL");
  EXPECT_EQ(cols[2], "InvoiceDate|135|False|NULL");
  EXPECT_EQ(cols[4], "BillingCity|202|True|40");
  EXPECT_EQ(cols[8], "Total|131|False|NULL");

  // The expected vector is compared whole, so the composite key must list PlaylistId before
  // TrackId.
  auto key = rows(c->OpenSchema(ado::SchemaPrimaryKeys, schemaCriteria({Variant(), Variant(), Variant("PlaylistTrack")}),
                                Variant::missing()),
                  {"COLUMN_NAME"});
  EXPECT_EQ(key, (std::vector<std::string>{"PlaylistId", "TrackId"}));

  // For the indexes rowset the table name is the fifth restriction. The result is sorted because
  // the rowset's row order is not part of the check.
  auto idx = rows(c->OpenSchema(ado::SchemaIndexes,
                                schemaCriteria({Variant(), Variant(), Variant(), Variant(), Variant("Album")}),
                                Variant::missing()),
                  {"INDEX_NAME", "UNIQUE", "PRIMARY_KEY", "COLUMN_NAME"});
  std::sort(idx.begin(), idx.end());
  // Album's key appears under the name PRIMARY KEY with both UNIQUE and PRIMARY_KEY true, next to
  // the non-unique foreign-key index on ArtistId.
  EXPECT_EQ(idx, (std::vector<std::string>{"IFK_AlbumArtistId|False|False|ArtistId", "PRIMARY KEY|True|True|AlbumId"}));
  // A composite key has a real index of its own, marked as the key.
  auto composite = rows(c->OpenSchema(ado::SchemaIndexes,
                                      schemaCriteria({Variant(), Variant(), Variant(), Variant(), Variant("PlaylistTrack")}),
                                      Variant::missing()),
                        {"UNIQUE", "PRIMARY_KEY", "COLUMN_NAME"});
  // Only one row is required: TrackId with both flags true. The PlaylistId row of the same index
  // is not asserted.
  EXPECT_NE(std::find(composite.begin(), composite.end(), "True|True|TrackId"), composite.end());
}

TEST(SqliteProvider, ResultColumnsCarryTypesSizesAndAutoIncrement) {
  auto c = openChinook();
  auto rs = makeRef<Recordset>();
  // The WHERE 0=1 filter yields no rows, so the recordset opens at EOF yet still describes all
  // nine Invoice columns.
  rs->Open(Variant("SELECT * FROM Invoice WHERE 0=1"), Variant(c), -1, -1, -1);
  EXPECT_TRUE(rs->EOF_());
  auto f = rs->FieldsOf();
  ASSERT_EQ(f->Count(), 9);
  // Fields can be reached by ordinal, passed as an int32 Variant, or by name; ordinal 0 is the
  // first column of SELECT *.
  EXPECT_EQ(f->Item(Variant(int32_t(0)))->Name(), "InvoiceId");
  // ISAUTOINCREMENT is read from each field's own property collection: true for InvoiceId, false
  // for the ordinary integer column CustomerId.
  EXPECT_TRUE(toBool(f->Item(Variant("InvoiceId"))->PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value()));
  EXPECT_FALSE(toBool(f->Item(Variant("CustomerId"))->PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value()));
  EXPECT_EQ(f->Item(Variant("BillingCity"))->Type(), ado::VarWChar);
  EXPECT_EQ(f->Item(Variant("BillingCity"))->DefinedSize(), 40);
  EXPECT_EQ(f->Item(Variant("InvoiceDate"))->Type(), ado::DBTimeStamp);
  // Nullable text: updatable and may be null; required number: fixed and updatable only.
  EXPECT_EQ(f->Item(Variant("BillingCity"))->Attributes(), ado::FldUpdatable | ado::FldIsNullable | ado::FldMayBeNull);
  EXPECT_EQ(f->Item(Variant("CustomerId"))->Attributes(), ado::FldUpdatable | ado::FldFixed);
  // raisedNumber turns the raised error into its number. An unknown name raises ItemNotFound,
  // while reading a known field with no current row raises NoCurrentRecord.
  EXPECT_EQ(raisedNumber([&] { f->Item(Variant("Nope")); }), hr::ItemNotFound);
  EXPECT_EQ(raisedNumber([&] { f->Item(Variant("Total"))->Value(); }), hr::NoCurrentRecord);
}

TEST(SqliteProvider, ReadsTypedValuesAndMovesThroughRows) {
  auto c = openChinook();
  auto rs = makeRef<Recordset>();
  // ORDER BY 1 sorts by InvoiceId, so the rows arrive as ids 1, 2 and 3.
  rs->Open(Variant("SELECT InvoiceId, InvoiceDate, Total, BillingState FROM Invoice WHERE InvoiceId <= 3 ORDER BY 1"),
           Variant(c), -1, -1, -1);
  // Each expected value is built with an explicit type: an int32 id, a Date serial and a double
  // Total.
  EXPECT_TRUE(field(rs, "InvoiceId").sameAs(Variant(int32_t(1))));
  EXPECT_TRUE(field(rs, "InvoiceDate").sameAs(Variant(Date{44197})));  // 2021-01-01
  EXPECT_TRUE(field(rs, "Total").sameAs(Variant(1.98)));
  // The null BillingState of the first invoice reaches the field as a null Variant, not as an
  // empty text.
  EXPECT_TRUE(field(rs, "BillingState").isNull());
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_TRUE(field(rs, "InvoiceId").sameAs(Variant(int32_t(3))));
  rs->MoveNext();
  // After the third MoveNext the cursor is past the last of the three rows. RecordCount is 3 at
  // that point, and MoveFirst then returns to id 1.
  EXPECT_TRUE(rs->EOF_());
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->MoveFirst();
  EXPECT_TRUE(field(rs, "InvoiceId").sameAs(Variant(int32_t(1))));
  // A field taken before a move reads the new current row.
  auto id = rs->FieldsOf()->Item(Variant(int32_t(0)));
  rs->MoveNext();
  EXPECT_TRUE(id->Value().sameAs(Variant(int32_t(2))));
  rs->Close();
  EXPECT_EQ(raisedNumber([&] { id->Value(); }), hr::ObjectClosed);
}

TEST(SqliteProvider, BadInputFillsTheErrorCollection) {
  struct Case {
    std::string connection;
    std::string sql;
    int32_t number;
    std::string text;
  };
  // A 4096-byte file of the letter x is not a database, which gives the "not a database" case
  // below.
  auto junk = test::dataDir() / "junk.db";
  test::writeFile(junk, std::string(4096, 'x'));
  // A case either opens its connection string or, when the connection is empty, runs its SQL on
  // Chinook. number is the expected error number and text a fragment of the expected description.
  std::vector<Case> cases = {
      {"Provider=SQLite;Data Source=/no/such/dir/x.db", "", hr::Fail, "does not exist"},
      {"Provider=SQLite;Data Source=" + junk.string(), "", hr::Fail, "not a database"},
      {"Provider=SQLite", "", hr::Fail, "Data Source"},
      {"Provider=Nonsense;Data Source=x", "", hr::ProviderNotFound, "Provider cannot be found"},
      {"", "SELEKT * FROM Album", hr::CommandError, "syntax error"},
      {"", "SELECT * FROM NoSuchTable", hr::NoSuchTable, "no such table"},
      {"", "SELECT nosuchcolumn FROM Album", hr::CommandError, "no such column"},
      {"", "   ", hr::CommandError, "empty"},
  };
  for (const auto& k : cases) {
    // Connection cases get an unopened Connection so that the failing Open is the step under test.
    // SQL cases use an open Chinook connection.
    auto c = k.connection.empty() ? openChinook() : makeRef<Connection>();
    // The first raised error ends the lambda, so a connection case never reaches the Recordset.
    int32_t n = raisedNumber([&] {
      if (!k.connection.empty()) c->Open(Variant(k.connection), Variant(), Variant(), -1);
      auto rs = makeRef<Recordset>();
      rs->Open(Variant(k.sql), Variant(c), -1, -1, -1);
    });
    EXPECT_EQ(n, k.number) << k.connection << k.sql;
    // Each failure must leave exactly one error in the connection's Errors collection, whether it
    // came from Open or from a recordset opened on that connection.
    ASSERT_EQ(c->ErrorsOf()->Count(), 1) << k.connection << k.sql;
    auto e = c->ErrorsOf()->Item(0);
    EXPECT_EQ(e->Number(), k.number);
    EXPECT_NE(e->Description().find(k.text), std::string::npos) << e->Description();
    EXPECT_FALSE(e->Source().empty());
    // A failed Open must leave the connection closed. SQL cases are not checked for state.
    if (!k.connection.empty()) {
      EXPECT_EQ(c->State(), 0);
    }
  }
}

TEST(SqliteProvider, CommandTimeoutStopsARunawayQuery) {
  auto c = openChinook();
  // The command timeout is one second. The 30-second bound on the elapsed time catches a query
  // that was never stopped.
  c->setCommandTimeout(1);
  auto start = std::chrono::steady_clock::now();
  int32_t n = raisedNumber([&] {
    auto rs = makeRef<Recordset>();
    // The recursive CTE adds a row per step with no stopping condition, so max(i) never finishes
    // unless the query is interrupted.
    rs->Open(Variant("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n"),
             Variant(c), -1, -1, -1);
  });
  EXPECT_EQ(n, hr::Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // The connection stays usable.
  auto rs = makeRef<Recordset>();
  // A later query on the same connection succeeds, showing that only the running statement was
  // stopped; Chinook has 25 genres.
  rs->Open(Variant("SELECT count(*) AS n FROM Genre"), Variant(c), -1, -1, -1);
  EXPECT_EQ(toLong(field(rs, "n")), 25);
}

TEST(SqliteTypes, DeclaredTypesReadAsAdoTypes) {
  struct Case {
    const char* declared;
    int32_t type, size, precision, scale;
  };
  // Each case lists the declared text, ADO type, size, precision and scale. Matching ignores
  // letter case and spaces inside the parentheses. An unrecognized STRANGE reads like DECIMAL,
  // FLOATING POINT reads as Integer, and an empty declaration reads as VarWChar with no size.
  const Case cases[] = {
      {"INTEGER", ado::Integer, 0, 10, 0},       {"int", ado::Integer, 0, 10, 0},
      {"BIGINT", ado::BigInt, 0, 19, 0},         {"SMALLINT", ado::SmallInt, 0, 5, 0},
      {"NVARCHAR(160)", ado::VarWChar, 160, 0, 0}, {"varchar( 20 )", ado::VarWChar, 20, 0, 0},
      {"TEXT", ado::VarWChar, 0, 0, 0},          {"CHAR(2)", ado::WChar, 2, 0, 0},
      {"NUMERIC(10,2)", ado::Numeric, 0, 10, 2}, {"DECIMAL", ado::Numeric, 0, 18, 0},
      {"REAL", ado::Double, 0, 15, 0},           {"DOUBLE PRECISION", ado::Double, 0, 15, 0},
      {"DATETIME", ado::DBTimeStamp, 0, 0, 0},   {"DATE", ado::DBDate, 0, 0, 0},
      {"BLOB", ado::LongVarBinary, 0, 0, 0},     {"BOOLEAN", ado::Boolean, 0, 0, 0},
      {"MONEY", ado::Currency, 0, 19, 4},        {"CLOB", ado::LongVarWChar, 0, 0, 0},
      {"UNSIGNED MEDIUM INTEGER", ado::Integer, 0, 10, 0}, {"VARYING TEXT(9)", ado::VarWChar, 9, 0, 0},
      {"FLOATING POINT", ado::Integer, 0, 10, 0}, {"STRANGE", ado::Numeric, 0, 18, 0},
      {"", ado::VarWChar, 0, 0, 0},
  };
  for (const auto& k : cases) {
    // The mapping works from the declared text alone, so these cases need no database.
    DeclaredType d = sqliteDeclaredType(k.declared);
    EXPECT_EQ(d.adoType, k.type) << k.declared;
    EXPECT_EQ(d.size, k.size) << k.declared;
    EXPECT_EQ(d.precision, k.precision) << k.declared;
    EXPECT_EQ(d.scale, k.scale) << k.declared;
  }
}

TEST(SqliteProvider, ALockedDatabaseIsWaitedForUpToTheConnectionTimeOut) {
  auto path = (test::dataDir() / "locked.db").string();
  // The file is removed first so that CREATE TABLE runs on an empty database in every run.
  std::filesystem::remove(path);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  // BEGIN EXCLUSIVE followed by an uncommitted INSERT leaves the holder's exclusive lock in place
  // for the first open below.
  ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The connection timeout is set before Open because it bounds how long the open waits on the
  // lock.
  auto open = [&](int32_t timeout) {
    auto c = makeRef<Connection>();
    c->setConnectionTimeout(timeout);
    c->Open(Variant("Provider=SQLite;Data Source=" + path), Variant(), Variant(), -1);
    return c;
  };
  // Held throughout: the answer is SQLite's own, after the wait.
  try {
    // With a one-second wait and the lock never released, the open fails, and the description
    // carries SQLite's own "database is locked".
    open(1);
    ADD_FAILURE() << "opened a database another connection holds exclusively";
  } catch (const AutoError& e) {
    EXPECT_NE(e.description().find("database is locked"), std::string::npos) << e.description();
  }
  // Released while the open waits: the open succeeds and sees the committed row.
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  Ref<Connection> c;
  EXPECT_NO_THROW(c = open(30));
  // The thread is joined before sqlite3_close because it uses the holder handle until its COMMIT
  // returns.
  release.join();
  sqlite3_close(holder);
  ASSERT_TRUE(c);
  Variant affected;
  // A count of 1 confirms that the INSERT committed by the holder is visible; the value is
  // compared as text.
  EXPECT_EQ(toString(c->Execute("SELECT count(*) FROM t", affected, -1)->FieldsOf()->Item(Variant(0))->Value()), "1");
}
