// The model collections: sequence numbers, cursors, exact-name lookups over case-insensitive
// keys, and the differences between the table/field and chart/extension collections.
#include <gtest/gtest.h>

#include <sstream>

#include "model/diz.h"
#include "core/engine_state.h"
#include "model/make_var_name.h"
#include "model/table_keys.h"
#include "support/recording_progress.h"
#include "raised.h"

using namespace vareru;

namespace {

// Walks the tables by 1-based position, writing "Name:Seq " for each with a trailing space, so
// both the order and the renumbering show in one string.
std::string names(DIZTables& t) {
  std::string s;
  for (int32_t i = 1; i <= t.Count(); ++i) s += t.at(i)->TblName() + ":" + std::to_string(t.at(i)->TblSeq()) + " ";
  return s;
}

}  // namespace

TEST(MakeVarName, Table) {
  // Spaces become underscores, a leading digit or underscore gets an "x" in front, and any other
  // unsafe character becomes the hex of its code ("%" gives 25, "-" gives 2D); an empty name
  // yields only the prefix.
  struct Case { const char* name; const char* prefix; const char* expect; } cases[] = {
      {"Order Details", "", "Order_Details"}, {"2005 Sales", "", "x2005_Sales"}, {"Qty%", "", "Qty25"},
      {"", "x_", "x_"}, {"a-b", "x_", "x_a2Db"}, {"_id", "", "x_id"}, {"Price", "x_", "x_Price"},
      {"Größe", "", "GrF6DFe"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeVarName(c.name, c.prefix), c.expect) << c.name;
}

TEST(Tables, SequenceNumbersCursorAndExactNames) {
  auto tables = makeRef<DIZTables>();
  // Add numbers the tables 1, 2, 3 in order and moves the cursor to each table as it is added, so
  // C is current at the end.
  for (const char* n : {"A", "B", "C"}) EXPECT_TRUE(tables->Add(n));
  EXPECT_EQ(names(*tables), "A:1 B:2 C:3 ");
  EXPECT_EQ(tables->curName(), "C");
  EXPECT_EQ(tables->curSeq(), 3);

  EXPECT_TRUE(tables->Delete(Variant("B")));
  // Deleting B shifts C down from sequence 3 to 2, so the sequence numbers stay dense.
  EXPECT_EQ(names(*tables), "A:1 C:2 ");
  EXPECT_EQ(tables->Seq(2)->TblName(), "C");
  EXPECT_EQ(tables->curName(), "C");  // Delete leaves the cursor alone
  EXPECT_FALSE(tables->Delete(Variant(int32_t(1))));  // deletion is by name only

  EXPECT_TRUE(tables->Add("Orders"));
  EXPECT_FALSE(tables->Add("Orders"));
  EXPECT_FALSE(tables->Add(""));
  // Lookups compare the exact name, so "orders" misses "Orders", while Change checks for taken
  // names without regard to case.
  EXPECT_FALSE(tables->Item(Variant("orders")));
  EXPECT_FALSE(tables->TableExist(Variant("orders")));
  // Another table's name is taken, letter case ignored; a table's own name may change case.
  EXPECT_EQ(test::raisedNumber([&] { tables->Change("A", "c"); }), err::KeyAlreadyExists);
  EXPECT_TRUE(tables->Change("A", "a"));
  EXPECT_TRUE(tables->Change("a", "A"));

  // An index given in any integer width selects by position and moves the cursor there; a Date
  // variant selects nothing.
  EXPECT_EQ(tables->Item(Variant(int16_t(2)))->TblName(), "C");
  EXPECT_EQ(tables->curName(), "C");
  EXPECT_EQ(tables->curSeq(), 2);
  EXPECT_FALSE(tables->Item(Variant(Date{1.0})));
  tables->SetSeq(1);
  EXPECT_EQ(tables->curName(), "A");
  // SetItem with an unknown name leaves the cursor where it was.
  tables->SetItem(Variant("nope"));
  EXPECT_EQ(tables->curName(), "A");

  // Change recomputes TblVar from the new name, with no prefix for tables, and moves the cursor to
  // the renamed table; an unknown old name gives false.
  EXPECT_TRUE(tables->Change("Orders", "Order Lines"));
  EXPECT_EQ(tables->find("Order Lines")->TblVar(), "Order_Lines");
  EXPECT_EQ(tables->curName(), "Order Lines");
  EXPECT_FALSE(tables->Change("Nope", "X"));
}

TEST(Fields, RenameDeleteAndVariantSettings) {
  auto fields = makeRef<DIZFields>();
  for (const char* n : {"ID", "Price", "Name"}) fields->Add(n);
  DIZField* price = fields->find("Price");
  EXPECT_EQ(price->FldSeq(), 2);
  // A field gets no variable name on Add; Change gives it one with the "x_" prefix and keeps its
  // sequence number.
  EXPECT_EQ(price->FldVar(), "");
  EXPECT_TRUE(fields->Change("Price", "Cost"));
  EXPECT_EQ(price->FldName(), "Cost");
  EXPECT_EQ(price->FldVar(), "x_Cost");
  EXPECT_EQ(price->FldSeq(), 2);

  // The minimum keeps the variant type it was given: a Long stays a Long and the text "5" stays a
  // String.
  price->setFldMin(Variant(int32_t(5)));
  EXPECT_EQ(price->FldMin().type(), VT::Long);
  price->setFldMin(Variant("5"));
  EXPECT_EQ(price->FldMin().type(), VT::String);

  EXPECT_EQ(fields->Item(Variant(int32_t(1)))->FldName(), "ID");
  // As with tables, deleting by number is refused, and only the name "Cost" removes the field.
  EXPECT_FALSE(fields->Delete(Variant(int32_t(1))));
  EXPECT_TRUE(fields->Delete(Variant("Cost")));
  EXPECT_EQ(fields->Seq(2)->FldName(), "Name");
}

TEST(TableKeys, MarkAndRebuild) {
  // Doubled quotes inside quotes collapse to one, brackets are stripped, quotes around brackets
  // are both removed, and a lone quote is left as it is.
  EXPECT_EQ(UnquoteName("\"a\"\"b\""), "a\"b");
  EXPECT_EQ(UnquoteName("[ID]"), "ID");
  EXPECT_EQ(UnquoteName("\"[ID]\""), "ID");
  EXPECT_EQ(UnquoteName("\""), "\"");

  DIZ proj;
  proj.databases()->Add("db");
  proj.setCurrentDatabaseName("db");
  Ref<DIZTables> tables = proj.db()->tables();
  tables->Add("T");
  DIZTable* t = tables->find("T");
  for (const char* n : {"Name", "ID", "Other"}) t->Fields()->Add(n);
  // MarkKeyFields unquotes each comma-separated key name and flags the matching fields;
  // RebuildTableKeys writes the key back from those flags, so "[ID],Name" becomes "ID,Name".
  t->setTblKey("[ID],Name");
  MarkKeyFields(*t);
  EXPECT_TRUE(t->Fields()->find("ID")->FldIsPrimaryKey());
  EXPECT_TRUE(t->Fields()->find("Name")->FldIsPrimaryKey());
  EXPECT_FALSE(t->Fields()->find("Other")->FldIsPrimaryKey());
  RebuildTableKeys(proj);
  EXPECT_EQ(t->TblKey(), "ID,Name");
  // An empty key clears every flag, and the rebuilt key stays empty.
  t->setTblKey("");
  MarkKeyFields(*t);
  RebuildTableKeys(proj);
  EXPECT_EQ(t->TblKey(), "");
}

TEST(ChartsAndExtensions, AddSelectsAndSequenceNumbersAsText) {
  auto charts = makeRef<DIZCharts>();
  EXPECT_TRUE(charts->Add("Sales by Year"));
  EXPECT_TRUE(charts->Add("Other"));
  EXPECT_EQ(charts->curSeq(), "2");
  // Adding an existing chart name returns true without adding a second chart, but selects that
  // chart, whose sequence number is kept as the text "1".
  EXPECT_TRUE(charts->Add("Sales by Year"));
  EXPECT_EQ(charts->Count(), 2);
  EXPECT_EQ(charts->curName(), "Sales by Year");
  EXPECT_EQ(charts->curSeq(), "1");
  EXPECT_EQ(charts->find("Sales by Year")->ChartVar(), "Sales_by_Year");
  EXPECT_EQ(charts->Item(Variant(int32_t(1)))->ChartName(), "Sales by Year");
  EXPECT_TRUE(charts->Change("Other", "Renamed"));
  EXPECT_EQ(charts->find("Renamed")->ChartVar(), "Renamed");

  auto ext = makeRef<DIZExtensions>();
  ext->Add("first");
  ext->Add("second");
  // Extensions are found by name only: a number finds nothing, and deleting "first" renumbers
  // "second" to 1.
  EXPECT_FALSE(ext->Item(Variant(int32_t(1))));
  EXPECT_EQ(ext->Item(Variant("second"))->Name(), "second");
  EXPECT_TRUE(ext->Delete(Variant("first")));
  EXPECT_EQ(ext->find("second")->Seq(), 1);
}

TEST(Databases, OneDatabaseOnly) {
  auto dbs = makeRef<DIZDatabases>();
  engine().ProjErr = "old";
  // The first Add clears any earlier ProjErr; a second Add only sets the message and leaves the
  // count at one.
  dbs->Add("one");
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_EQ(dbs->curSeq(), "1");
  dbs->Add("two");
  EXPECT_EQ(engine().ProjErr, "support 1 db only!");
  EXPECT_EQ(dbs->Count(), 1);
  // Unlike tables, a missing name or position raises an error here instead of giving nothing.
  EXPECT_EQ(test::raisedNumber([&] { dbs->Item(Variant("two")); }), err::KeyNotFound);
  EXPECT_EQ(test::raisedNumber([&] { dbs->Delete(Variant(int32_t(3))); }), err::SubscriptOutOfRange);

  // Setting SecDefault on the database is also seen in the engine's shared database context.
  dbs->find("one")->setSecDefault("Admin");
  EXPECT_EQ(engine().dbContext.SecDefault, "Admin");
}

TEST(Databases, ScriptsReachTheModelLateBound) {
  auto dbs = makeRef<DIZDatabases>();
  dbs->Add("db");
  // The empty member name is the default member, which looks a database up by name; member names
  // then match without regard to case, and a table's Key is its name.
  Variant db = dbs->get("", {Variant("db")});
  AutoObject* o = db.objectValue();
  ASSERT_TRUE(o);
  Variant tables = o->get("tables");
  tables.objectValue()->call("Add", {Variant("T")});
  Variant t = tables.objectValue()->get("Item", {Variant("T")});
  t.objectValue()->let("TblCaption", Variant("Caption"));
  EXPECT_EQ(toString(t.objectValue()->get("tblcaption")), "Caption");
  EXPECT_EQ(toString(t.objectValue()->get("Key")), "T");
}

// A name changed behind the collection's back (through the name setting or the bag rather than
// Change) is found by its new name at once, and the first entity of a name wins.
TEST(Tables, NamesChangedBehindTheCollectionsBack) {
  auto tables = makeRef<DIZTables>();
  for (const char* n : {"A", "B", "C"}) tables->Add(n);
  // Renaming through the name setting skips Change, yet the lookup follows the new name at once.
  tables->find("B")->setTblName("Renamed");
  EXPECT_FALSE(tables->TableExist(Variant("B")));
  EXPECT_EQ(tables->Item(Variant("Renamed"))->TblSeq(), 2);
  tables->find("C")->Properties()->Item(Variant("TblName"))->setValue(Variant("A"));
  EXPECT_EQ(tables->Item(Variant("A"))->TblSeq(), 1);  // two tables named A: the first one
  // Deleting "A" removes the first match, the original A, and renumbers the former C to 2.
  EXPECT_TRUE(tables->Delete(Variant("A")));
  EXPECT_EQ(tables->Item(Variant("A"))->TblSeq(), 2);  // now the one that was C
  EXPECT_EQ(names(*tables), "Renamed:1 A:2 ");

  // A table whose name setting left its bag has no name to be found by; the others still do.
  tables->find("Renamed")->Properties()->Delete(Variant("TblName"));
  EXPECT_FALSE(tables->TableExist(Variant("Renamed")));
  EXPECT_TRUE(tables->TableExist(Variant("A")));
  // After its name setting is deleted, the old table is no longer found as Renamed.
  EXPECT_TRUE(tables->Add("Renamed"));  // its key is still B, so the name is free
  EXPECT_EQ(tables->Count(), 3);
}

// Scripts see each collection's own members and result types.
TEST(Collections, MembersDifferAsEachCollectionSays) {
  struct Case { Ref<AutoObject> c; const char* present; const char* absent; } cases[] = {
      {makeRef<DIZTables>(), "TableExist SetItem SetSeq Change Seq NewEnum_tbl", "ChartExist"},
      {makeRef<DIZFields>(), "FieldExist SetItem SetSeq Change Seq NewEnum_fld", "TableExist"},
      {makeRef<DIZCharts>(), "ChartExist Change Seq NewEnum_cht", "SetItem SetSeq"},
      {makeRef<DIZExtensions>(), "ExtensionExist Seq NewEnum_ext", "Change SetItem SetSeq"},
      {makeRef<DIZDatabases>(), "NewEnum_db Item Delete", "Seq Change SetItem"},
  };
  for (const Case& k : cases) {
    std::istringstream present(k.present), absent(k.absent);
    // kDispUnknown marks a member the collection does not expose; each present name must resolve
    // and each absent one must not.
    for (std::string m; present >> m;) EXPECT_NE(k.c->memberId(m), kDispUnknown) << k.c->typeName() << "." << m;
    for (std::string m; absent >> m;) EXPECT_EQ(k.c->memberId(m), kDispUnknown) << k.c->typeName() << "." << m;
    // Each collection gets one entry so that its cursor has a sequence number to report below.
    k.c->call("Add", {Variant("x")});
  }
  // curSeq comes back as an Integer for tables but as a String for charts and databases.
  EXPECT_EQ(cases[0].c->get("curSeq").type(), VT::Integer);
  EXPECT_EQ(cases[2].c->get("curSeq").type(), VT::String);
  EXPECT_EQ(cases[4].c->get("curSeq").type(), VT::String);
  EXPECT_TRUE(cases[4].c->call("Add", {Variant("y")}).isEmpty());  // Add of the databases gives nothing
}

// Unloading a database removes its tables in order, with progress, and leaves the sequence
// numbers as deleting each name in turn would.
TEST(Databases, UnloadingRemovesEveryTableInOrder) {
  auto db = makeRef<DIZDatabase>();
  for (const char* n : {"A", "B", "C"}) db->tables()->Add(n);
  // The extra reference keeps B alive after the database goes, so its sequence number can be
  // checked afterwards.
  Ref<DIZTable> b(db->tables()->find("B"));
  auto rec = std::make_shared<RecordingProgressSink>();
  {
    ProgressSinkScope scope(rec);
    // Dropping the last reference to the database unloads its tables in order; no table type was
    // set, so each message has an empty type and two spaces.
    db.reset();
  }
  EXPECT_EQ(rec->texts("setInfo"), (std::vector<std::string>{"Unloading  A...", "Unloading  B...", "Unloading  C..."}));
  // After B is unloaded it keeps a sequence number of 0, as deleting each name in turn would leave
  // it.
  EXPECT_EQ(b->TblSeq(), 0);
}
