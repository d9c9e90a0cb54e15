// The keyed collection: positions and keys, placement, moves, errors that leave the collection
// unchanged, and enumeration that survives changes made inside the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/ag_property.h"
#include "core/collection_keys.h"
#include "core/super_collection.h"
#include "raised.h"

using namespace vareru;
using vareru::test::raised;
using vareru::test::raisedNumber;

namespace {

// Wraps a number as a Long Variant, the form that Item, Remove and MoveItem read as a position
// rather than a key.
Variant L(int32_t n) { return Variant(n); }

// Items "a", "b", "c" keyed by their own text.
Ref<CSuperCollection> abc(int32_t mode = CSuperCollection::TextCompare) {
  // The compare mode is set before the first Add, because setCompareMode raises once the
  // collection holds items.
  auto c = makeRef<CSuperCollection>();
  c->setCompareMode(mode);
  for (const char* s : {"a", "b", "c"}) c->Add(Variant(s), s);
  return c;
}

// "item:key,..." in position order ("item" alone for items without a key).
std::string dump(const CSuperCollection& c) {
  // Positions run from BaseIndex to BaseIndex + Count - 1, so this walk also works with a zero or
  // negative base.
  std::string out;
  for (int32_t p = c.BaseIndex(); p < c.BaseIndex() + c.Count(); ++p) {
    if (!out.empty()) out += ",";
    out += toString(*c.itemAt(p));
    std::string k = c.Key(p);
    if (!k.empty()) out += ":" + k;
  }
  return out;
}

// Every key finds its own item, and Keys lists exactly the keyed items in key order.
void expectKeysConsistent(CSuperCollection& c) {
  // Key returns an empty text for an unkeyed item, so such items are skipped here and left out of
  // the expected key list.
  std::vector<std::string> keyed;
  for (int32_t p = c.BaseIndex(); p < c.BaseIndex() + c.Count(); ++p) {
    std::string k = c.Key(p);
    if (k.empty()) continue;
    keyed.push_back(k);
    // KeyExists returns a position, so each key must lead back to the exact position it was read
    // from.
    EXPECT_EQ(c.KeyExists(k), p) << k;
  }
  auto keys = c.Keys();
  EXPECT_EQ(keys->Count(), static_cast<int32_t>(keyed.size()));
  std::vector<std::string> listed;
  auto e = keys->newEnum();
  // Keys yields objects with Name and AssociatedIndex. Each AssociatedIndex must equal the
  // position KeyExists finds for that name.
  for (Variant v; e->next(v);) {
    AutoObject& k = *v.objectValue();
    listed.push_back(toString(k.get("Name")));
    EXPECT_EQ(toLong(k.get("AssociatedIndex")), c.KeyExists(listed.back()));
  }
  auto less = [&](const std::string& a, const std::string& b) {
    // Mode 1 orders keys ignoring case, and any other mode orders them by ordinal compare,
    // matching how the collection decides key equality.
    return (c.CompareMode() == 1 ? text::icompare(a, b) : text::compare(a, b)) < 0;
  };
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), less));
  std::sort(keyed.begin(), keyed.end(), less);
  // Sorting the keys read by position and comparing them to the listed keys proves that Keys holds
  // each keyed item once and nothing else.
  EXPECT_EQ(listed, keyed);
}

std::vector<std::string> drain(AutoEnumerator& e) {
  std::vector<std::string> out;
  // Pulls items until next returns false and keeps each one as text.
  for (Variant v; e.next(v);) out.push_back(toString(v));
  return out;
}

// An object that counts its own releases.
class Tracker : public AutoClass<Tracker> {
 public:
  // The counter is held by reference, so its value is still readable after the Tracker is gone.
  explicit Tracker(int& released) : released_(released) {}
  // Each destruction adds one, so a test can see exactly when the collection drops its last
  // reference to a Tracker.
  ~Tracker() override { ++released_; }
  static const MemberTable& members() {
    static const MemberTable t("Tracker", {});
    return t;
  }

 private:
  int& released_;
};

}  // namespace

// A new collection starts with mode 0, base 1 and item assignment off. Item on a missing position
// or key returns Empty, while Key and Remove raise SubscriptOutOfRange.
TEST(CSuperCollection, NewCollectionIsEmpty) {
  auto c = makeRef<CSuperCollection>();
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(c->CompareMode(), 0);
  EXPECT_EQ(c->BaseIndex(), 1);
  EXPECT_FALSE(c->AllowItemAsignments());
  EXPECT_TRUE(c->Item(L(1)).isEmpty());
  EXPECT_TRUE(c->Item(Variant("x")).isEmpty());
  EXPECT_EQ(raisedNumber([&] { c->Key(1); }), err::SubscriptOutOfRange);
  EXPECT_EQ(raisedNumber([&] { c->Remove(L(1)); }), err::SubscriptOutOfRange);
  EXPECT_EQ(c->KeyExists("x"), NoPosition);
  EXPECT_EQ(c->Keys()->Count(), 0);
}

TEST(CSuperCollection, IndexArgumentsByType) {
  struct Case {
    const char* what;
    Variant index;
    const char* item;  // nullptr: Empty
    int32_t error;
  };
  // Numbers round half to even to a position: 2.5 gives 2 ("b"), 1.6 gives 2, and 0.5 gives 0,
  // which lies below base 1 and so yields Empty. Date, Boolean, Empty, Null and Currency are
  // refused outright, while an out-of-range number such as 1e20 simply finds nothing.
  const Case cases[] = {
      {"Integer", Variant(int16_t(2)), "b", 0},
      {"Long", L(3), "c", 0},
      {"Byte", Variant(uint8_t(1)), "a", 0},
      {"Single rounds half to even", Variant(2.5f), "b", 0},
      {"Double rounds to nearest", Variant(1.6), "b", 0},
      {"Double half to even", Variant(0.5), nullptr, 0},
      {"key ignoring case", Variant("C"), "c", 0},
      {"missing key", Variant("zz"), nullptr, 0},
      {"empty key", Variant(""), nullptr, 0},
      {"position past the end", L(4), nullptr, 0},
      {"huge Double", Variant(1e20), nullptr, 0},
      {"Date", Variant(Date{2.0}), nullptr, err::InvalidDatatype},
      {"Boolean", Variant(true), nullptr, err::InvalidDatatype},
      {"Empty", Variant(), nullptr, err::InvalidDatatype},
      {"Null", Variant::null(), nullptr, err::InvalidDatatype},
      {"Currency", Variant(Currency{20000}), nullptr, err::InvalidDatatype},
  };
  auto c = abc();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Variant got;
    // raised catches the error, so a case that throws does not end the loop over the remaining
    // cases.
    auto e = raised([&] { got = c->Item(k.index); });
    if (k.error) {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->number(), k.error);
      // Every refused index type in the table shares this one description.
      EXPECT_EQ(e->description(), "Invalid datatype");
    } else {
      // The streamed text is only evaluated when the assertion fails, that is when e holds an
      // error.
      ASSERT_FALSE(e) << e->description();
      EXPECT_TRUE(k.item ? got.sameAs(Variant(k.item)) : got.isEmpty()) << toString(got);
    }
  }
}

// Each misuse raises its error and leaves "a", "b", "c" as they were.
TEST(CSuperCollection, ErrorsLeaveCollectionUnchanged) {
  // Each case runs against a fresh abc(), so a broken case cannot affect the ones after it.
  struct Case {
    const char* what;
    std::function<void(CSuperCollection&)> op;
    int32_t number;
    const char* text;
  };
  // setBaseIndex(1) is refused even though 1 is already the base, whereas an empty collection
  // accepts a repeated value (see BaseIndexShiftsEveryPosition). InsertLast still range-checks a
  // position it is given, so 0 below base 1 fails. Indexes for ChangeKeyForIndex are text, so
  // "two" is a type mismatch.
  const Case cases[] = {
      {"CompareMode with items", [](auto& c) { c.setCompareMode(0); }, err::CollectionAlreadyInitialized,
       "Collection already initialized"},
      {"BaseIndex with items", [](auto& c) { c.setBaseIndex(0); }, err::CollectionAlreadyInitialized,
       "Collection already initialized"},
      {"same BaseIndex with items", [](auto& c) { c.setBaseIndex(1); }, err::CollectionAlreadyInitialized,
       "Collection already initialized"},
      {"duplicate key, other case", [](auto& c) { c.Add(Variant("x"), "B"); }, err::KeyAlreadyExists,
       "This key is already associated with an element of this collection"},
      {"InsertBefore without position", [](auto& c) { c.Add(Variant("x"), "x", InsertBefore); },
       err::NoPositionSupplied, "No position supplied."},
      {"InsertAfter without position", [](auto& c) { c.Add(Variant("x"), "", InsertAfter); },
       err::NoPositionSupplied, "No position supplied."},
      {"Add position outside", [](auto& c) { c.Add(Variant("x"), "x", InsertBefore, 4); },
       err::SubscriptOutOfRange, "Subscript out of range"},
      {"Add position before base", [](auto& c) { c.Add(Variant("x"), "x", InsertLast, 0); },
       err::SubscriptOutOfRange, "Subscript out of range"},
      {"unknown placement", [](auto& c) { c.Add(Variant("x"), "x", 7); }, err::InvalidProcedureCall,
       "Invalid procedure call or argument"},
      {"Item assignment not allowed", [](auto& c) { c.setItem(L(1), Variant("x")); }, err::NotSupported,
       "Object doesn't support this property or method"},
      {"Remove missing key", [](auto& c) { c.Remove(Variant("zz")); }, err::KeyNotFound, "Key not found."},
      {"Remove position outside", [](auto& c) { c.Remove(L(4)); }, err::SubscriptOutOfRange,
       "Subscript out of range"},
      {"Remove by date", [](auto& c) { c.Remove(Variant(Date{1.0})); }, err::InvalidDatatype, "Invalid datatype"},
      {"ChangeKey to a taken key", [](auto& c) { c.ChangeKey("a", "C"); }, err::KeyAlreadyExists,
       "This key is already associated with an element of this collection"},
      {"ChangeKey of a missing key", [](auto& c) { c.ChangeKey("zz", "y"); }, err::KeyNotFound, "Key not found."},
      {"ChangeKeyForIndex to a taken key", [](auto& c) { c.ChangeKeyForIndex("2", "a"); },
       err::KeyAlreadyExists, "This key is already associated with an element of this collection"},
      {"ChangeKeyForIndex of a non-number", [](auto& c) { c.ChangeKeyForIndex("two", "y"); }, err::TypeMismatch,
       "Type mismatch"},
      {"Key outside", [](auto& c) { c.Key(0); }, err::SubscriptOutOfRange, "Subscript out of range"},
      {"MoveItem missing key", [](auto& c) { c.MoveItem(Variant("zz"), L(1)); }, err::KeyNotFound,
       "Key not found."},
      {"MoveItem target outside", [](auto& c) { c.MoveItem(L(1), L(4)); }, err::SubscriptOutOfRange,
       "Subscript out of range"},
      {"MoveItem by boolean", [](auto& c) { c.MoveItem(Variant(true), L(1)); }, err::InvalidDatatype,
       "Invalid datatype"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = abc();
    auto e = raised([&] { k.op(*c); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), k.number);
    EXPECT_EQ(e->description(), k.text);
    // Order and keys must match the original after each error, which means every check runs before
    // anything changes.
    EXPECT_EQ(dump(*c), "a:a,b:b,c:c");
    expectKeysConsistent(*c);
  }
}

TEST(CSuperCollection, CompareModeDecidesKeyEquality) {
  auto c = makeRef<CSuperCollection>();
  // Only 0 and 1 are accepted as modes.
  EXPECT_EQ(raisedNumber([&] { c->setCompareMode(2); }), err::SubscriptOutOfRange);
  EXPECT_EQ(raisedNumber([&] { c->setCompareMode(-1); }), err::SubscriptOutOfRange);
  c->Add(Variant("1"), "Name");
  c->Add(Variant("2"), "NAME");  // ordinal: a different key
  EXPECT_EQ(c->KeyExists("NAME"), 2);
  EXPECT_EQ(c->KeyExists("name"), NoPosition);
  // Once items exist the mode is locked, even for a value that would be valid.
  EXPECT_EQ(raisedNumber([&] { c->setCompareMode(1); }), err::CollectionAlreadyInitialized);

  auto t = makeRef<CSuperCollection>();
  t->setCompareMode(CSuperCollection::TextCompare);
  t->Add(Variant("1"), "Name");
  EXPECT_EQ(raisedNumber([&] { t->Add(Variant("2"), "NAME"); }), err::KeyAlreadyExists);
  // The refused duplicate leaves the count at one.
  EXPECT_EQ(t->Count(), 1);
  EXPECT_EQ(t->KeyExists("nAmE"), 1);
  // Letter case is compared beyond ASCII too.
  t->Add(Variant("3"), "Ärger");
  // The key "Ärger" sits at position 2 after "Name". Its lower-case spelling finds it, so case
  // folding covers non-ASCII letters too.
  EXPECT_EQ(t->KeyExists("ärger"), 2);
}

TEST(CSuperCollection, ItemsWithoutKeyAreReachedByPositionOnly) {
  // Add with no key and Add with an empty key both store an unkeyed item. An empty key looks up
  // nothing, and Keys counts only "y".
  auto c = makeRef<CSuperCollection>();
  c->Add(Variant("x"));
  c->Add(Variant("y"), "y");
  c->Add(Variant("z"), "");
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(dump(*c), "x,y:y,z");
  EXPECT_TRUE(c->Item(Variant("")).isEmpty());
  EXPECT_EQ(c->Keys()->Count(), 1);
  expectKeysConsistent(*c);
}

// InsertBefore p puts the new item at p, and InsertAfter p puts it at p + 1. InsertLast and
// InsertFirst ignore a valid position for placement: (InsertLast, 2) still appends and
// (InsertFirst, 3) still goes first.
TEST(CSuperCollection, AddPlacement) {
  struct Case {
    int32_t mode;
    int32_t position;
    const char* expected;
  };
  const Case cases[] = {
      {InsertLast, NoPosition, "a,b,c,x"},   {InsertFirst, NoPosition, "x,a,b,c"},
      {InsertBefore, 2, "a,x,b,c"},          {InsertAfter, 2, "a,b,x,c"},
      {InsertBefore, 1, "x,a,b,c"},          {InsertAfter, 3, "a,b,c,x"},
      {InsertBefore, 3, "a,b,x,c"},          {InsertAfter, 1, "a,x,b,c"},
      {InsertLast, 2, "a,b,c,x"},            {InsertFirst, 3, "x,a,b,c"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << "@" << k.position);
    auto c = abc();
    c->Add(Variant("x"), "x", k.mode, k.position);
    std::string order;
    // Positions start at 1 here because abc keeps the default base.
    for (int32_t p = 1; p <= c->Count(); ++p) order += (p > 1 ? "," : "") + toString(*c->itemAt(p));
    EXPECT_EQ(order, k.expected);
    expectKeysConsistent(*c);
  }
  // An empty collection has its one position at BaseIndex to place against.
  auto e = makeRef<CSuperCollection>();
  // With no items there is still one valid position (1) to place against. InsertAfter 1 then
  // appends after "x".
  e->Add(Variant("x"), "x", InsertBefore, 1);
  e->Add(Variant("y"), "y", InsertAfter, 1);
  EXPECT_EQ(dump(*e), "x:x,y:y");
}

// After position 2 is removed, "c" moves to position 2 and its key follows it. "A" removes "a"
// because abc uses text compare, and a removed key ("b") can be used again.
TEST(CSuperCollection, RemoveShiftsFollowingItemsAndKeys) {
  auto c = abc();
  c->Remove(L(2));
  EXPECT_EQ(dump(*c), "a:a,c:c");
  EXPECT_TRUE(c->Item(Variant("c")).sameAs(Variant("c")));
  EXPECT_EQ(c->KeyExists("c"), 2);
  EXPECT_EQ(c->KeyExists("b"), NoPosition);
  c->Remove(Variant("A"));
  c->Remove(L(1));
  EXPECT_EQ(c->Count(), 0);
  EXPECT_TRUE(c->Item(L(1)).isEmpty());
  c->Add(Variant("d"), "b");  // the key is free again
  EXPECT_EQ(dump(*c), "d:b");
}

TEST(CSuperCollection, MoveItemKeepsKeysWithTheirItems) {
  struct Case {
    Variant from, to;
    int32_t result;
    const char* expected;
  };
  // MoveItem takes the item out, reinserts it at the target position and returns where it ended
  // up. For ("A", "b"), "a" goes to b's position 2, giving b,a,c. A Double source of 2.5 rounds to
  // 2, so "b" moves to 3.
  const Case cases[] = {
      {L(1), L(3), 3, "b:b,c:c,a:a"},
      {L(3), L(1), 1, "c:c,a:a,b:b"},
      {L(2), L(2), 2, "a:a,b:b,c:c"},
      {Variant("A"), Variant("b"), 2, "b:b,a:a,c:c"},
      {Variant(2.5), L(3), 3, "a:a,c:c,b:b"},
  };
  for (const Case& k : cases) {
    auto c = abc();
    EXPECT_EQ(c->MoveItem(k.from, k.to), k.result);
    EXPECT_EQ(dump(*c), k.expected);
    expectKeysConsistent(*c);
  }
}

// setItem needs AllowItemAsignments, replaces the value in place and leaves the key on its
// position, so "C" now holds 7.
TEST(CSuperCollection, ItemAssignmentReplacesAndReleases) {
  int released = 0;
  auto c = abc();
  c->setAllowItemAsignments(true);
  c->setItem(L(2), Variant(makeRef<Tracker>(released)));
  c->setItem(Variant("C"), Variant(int32_t(7)));
  EXPECT_TRUE(c->Item(L(2)).isObject());
  EXPECT_TRUE(c->Item(Variant("c")).sameAs(L(7)));
  EXPECT_EQ(raisedNumber([&] { c->setItem(Variant("zz"), L(1)); }), err::KeyNotFound);
  EXPECT_EQ(raisedNumber([&] { c->setItem(L(9), L(1)); }), err::SubscriptOutOfRange);
  // The Tracker at position 2 is still held, and the two failed assignments must not have dropped
  // it.
  EXPECT_EQ(released, 0);
  c->setItem(Variant("b"), Variant("b2"));
  // Replacing the Tracker's slot releases it.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(dump(*c), "a:a,b2:b,7:c");
}

TEST(CSuperCollection, ObjectItemsAreReleasedWithTheirSlot) {
  int released = 0;
  {
    auto c = makeRef<CSuperCollection>();
    for (int i = 0; i < 4; ++i) c->Add(Variant(makeRef<Tracker>(released)), "k" + std::to_string(i));
    c->Remove(Variant("k1"));
    // Only the removed slot's Tracker is released. The other three stay held until the collection
    // itself goes at the end of the scope.
    EXPECT_EQ(released, 1);
  }
  EXPECT_EQ(released, 4);  // the rest went with the collection
}

TEST(CSuperCollection, ClearReleasesItemsAndKeepsSettings) {
  int released = 0;
  // Clear releases the stored objects but keeps base 0 and mode 1. The later lookup of "a" finding
  // "A" at 0 shows that both settings survived.
  auto c = makeRef<CSuperCollection>();
  c->setBaseIndex(0);
  c->setCompareMode(1);
  c->Add(Variant(makeRef<Tracker>(released)), "a");
  c->Add(Variant("b"), "b");
  c->Clear();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(c->KeyExists("a"), NoPosition);
  EXPECT_EQ(c->BaseIndex(), 0);
  EXPECT_EQ(c->CompareMode(), 1);
  c->Add(Variant("x"), "A");
  EXPECT_EQ(c->KeyExists("a"), 0);
}

TEST(CSuperCollection, BaseIndexShiftsEveryPosition) {
  auto c = makeRef<CSuperCollection>();
  c->setBaseIndex(0);
  c->setBaseIndex(0);  // the same value: nothing to do
  for (const char* s : {"a", "b", "c"}) c->Add(Variant(s), s);
  // With base 0 the first item is at 0, and 3 is one past the last position.
  EXPECT_TRUE(c->Item(L(0)).sameAs(Variant("a")));
  EXPECT_TRUE(c->Item(L(3)).isEmpty());
  EXPECT_EQ(c->Key(2), "c");
  EXPECT_EQ(c->KeyExists("b"), 1);
  // Moving 0 to 2 on a,b,c gives b,c,a, and the call returns 2.
  EXPECT_EQ(c->MoveItem(L(0), L(2)), 2);
  c->Add(Variant("x"), "x", InsertBefore, 0);
  EXPECT_EQ(dump(*c), "x:x,b:b,c:c,a:a");
  // -1 is below base 0.
  EXPECT_EQ(raisedNumber([&] { c->Key(-1); }), err::SubscriptOutOfRange);
  c->Clear();
  // The base can be changed again because Clear left the collection empty, and negative bases are
  // allowed.
  c->setBaseIndex(-5);
  c->Add(Variant("y"), "y");
  EXPECT_EQ(c->KeyExists("y"), -5);

  // Positions stay 32-bit numbers: the collection refuses to grow past the last one.
  auto top = makeRef<CSuperCollection>();
  // Two items take positions 2147483646 and 2147483647. A third would need 2147483648, which does
  // not fit in 32 bits, so Add raises Overflow and the count stays at 2.
  top->setBaseIndex(2147483646);
  top->Add(Variant("a"), "a");
  top->Add(Variant("b"), "b");
  EXPECT_EQ(top->KeyExists("b"), 2147483647);
  EXPECT_EQ(raisedNumber([&] { top->Add(Variant("c")); }), err::Overflow);
  EXPECT_EQ(top->Count(), 2);
}

TEST(CSuperCollection, ChangeKeyRenamesTheItemToo) {
  // When an item is an object with a Name property, as AGProperty is here, ChangeKey also sets
  // that Name to the new key.
  auto c = makeRef<CSuperCollection>();
  c->setCompareMode(1);
  for (const char* s : {"Orders", "Customers", "Items"}) {
    auto p = makeRef<AGProperty>();
    p->setName(s);
    c->Add(Variant(p), s);
  }
  auto nameAt = [&](int32_t p) { return toString(c->itemAt(p)->objectValue()->get("Name")); };

  // The old key is matched ignoring case because mode 1 is set.
  c->ChangeKey("customers", "Clients");
  EXPECT_EQ(nameAt(2), "Clients");
  EXPECT_EQ(c->KeyExists("clients"), 2);
  EXPECT_EQ(c->KeyExists("Customers"), NoPosition);
  // A change of letter case only is no conflict with the item's own key.
  c->ChangeKey("orders", "ORDERS");
  EXPECT_EQ(c->Key(1), "ORDERS");
  EXPECT_EQ(nameAt(1), "ORDERS");

  // ChangeKeyForIndex reads its position from text, so "3" is the third item.
  c->ChangeKeyForIndex("3", "Lines");
  EXPECT_EQ(nameAt(3), "Lines");
  c->ChangeKeyForIndex("9", "Nowhere");  // outside the range: nothing happens
  EXPECT_EQ(c->KeyExists("Nowhere"), NoPosition);
  expectKeysConsistent(*c);

  // Plain values have no Key to assign; their key changes all the same.
  auto v = makeRef<CSuperCollection>();
  // Plain text items have no Name to update, so only the key index changes.
  v->Add(Variant("x"));
  v->Add(Variant("y"), "y");
  v->ChangeKeyForIndex("1", "x");  // an item without key receives one
  v->ChangeKey("y", "");           // and an emptied key drops the item from the key index
  EXPECT_EQ(dump(*v), "x:x,y");
  expectKeysConsistent(*v);
}

// --- enumeration ---

TEST(CSuperCollection, RemoveDuringLoopNeverYieldsRemovedItems) {
  // After "b" is yielded, "b" (current) and "c" (not yet visited) are removed. The next call
  // yields "d" and never "c".
  auto c = abc();
  c->Add(Variant("d"), "d");
  std::vector<std::string> seen;
  auto e = c->NewEnum();
  for (Variant v; e->next(v);) {
    seen.push_back(toString(v));
    if (seen.back() == "b") {
      c->Remove(Variant("b"));  // the current item
      c->Remove(Variant("c"));  // one not yet visited
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "d"}));
}

TEST(CSuperCollection, ItemsAppendedDuringLoopAreVisited) {
  // Items appended while the loop runs are reached later. "d" is keyed and "e" is unkeyed, so both
  // kinds are covered.
  auto c = abc();
  std::vector<std::string> seen;
  auto e = c->NewEnum();
  for (Variant v; e->next(v);) {
    seen.push_back(toString(v));
    if (seen.back() == "a") c->Add(Variant("d"), "d");
    if (seen.back() == "b") c->Add(Variant("e"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Removing and appending in the same loop: the appended item takes the freed last slot.
  auto r = abc();
  // Once "c" is removed, "x" lands at position 3, which the loop has not reached yet, so it is
  // yielded after "b".
  seen.clear();
  auto e2 = r->NewEnum();
  for (Variant v; e2->next(v);) {
    seen.push_back(toString(v));
    if (seen.back() == "b") {
      r->Remove(Variant("c"));
      r->Add(Variant("x"), "x");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "x"}));

  // A loop over an empty collection ends at once, whatever is added.
  auto empty = makeRef<CSuperCollection>();
  // An enumerator made on an empty collection yields nothing, even after an item is added.
  auto e3 = empty->NewEnum();
  empty->Add(Variant("late"));
  Variant v;
  EXPECT_FALSE(e3->next(v));
}

TEST(CSuperCollection, MoveRefusedWhileAnEnumeratorLives) {
  auto c = abc();
  auto e = c->NewEnum();
  // The lambda returns the error MoveItem raises, or nothing if the move succeeds, so it can be
  // called again after enumerators are released.
  auto moveError = [&] { return raised([&] { c->MoveItem(L(1), L(3)); }); };
  auto err1 = moveError();
  ASSERT_TRUE(err1);
  EXPECT_EQ(err1->number(), err::MoveInForEach);
  EXPECT_EQ(err1->description(), "Move not allowed while in For...Each loop.");
  // Placing a new item anywhere but the end is a move, refused before anything is added.
  EXPECT_EQ(raisedNumber([&] { c->Add(Variant("x"), "x", InsertFirst); }), err::MoveInForEach);
  // The count is still 3, so the refused InsertFirst added nothing.
  EXPECT_EQ(c->Count(), 3);
  // Position 3 is the last one, so InsertAfter 3 appends, which is not a move.
  c->Add(Variant("y"), "y", InsertAfter, 3);  // at the end: allowed

  auto copy = e->clone();
  e = nullptr;
  EXPECT_TRUE(moveError());  // the clone is a live enumerator too
  copy = nullptr;
  EXPECT_FALSE(moveError());
  // Once both enumerators are gone the move runs on a,b,c,y: "a" leaves position 1 and goes to 3,
  // giving b,c,a,y.
  EXPECT_EQ(dump(*c), "b:b,c:c,a:a,y:y");
}

TEST(CSuperCollection, CloneSkipResetAndBatchFetch) {
  auto c = abc();
  auto e = c->NewEnum();
  Variant v;
  ASSERT_TRUE(e->next(v));
  // The clone starts where e stands, after "a", so both drain "b","c" independently.
  auto copy = e->clone();
  EXPECT_EQ(drain(*e), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(drain(*copy), (std::vector<std::string>{"b", "c"}));

  e->reset();
  // skip(2) from the start passes "a" and "b". skip(5) runs past the end, returns false and leaves
  // nothing to read.
  EXPECT_TRUE(e->skip(2));
  EXPECT_EQ(drain(*e), (std::vector<std::string>{"c"}));
  e->reset();
  EXPECT_FALSE(e->skip(5));
  EXPECT_FALSE(e->next(v));

  e->reset();
  Variant batch[5];
  // next(5, batch) returns how many items it filled: 3, then 0 once the items are used up.
  EXPECT_EQ(e->next(5, batch), 3u);
  EXPECT_TRUE(batch[2].sameAs(Variant("c")));
  EXPECT_EQ(e->next(5, batch), 0u);
}

TEST(CSuperCollection, EnumeratorOutlivingItsCollectionEnds) {
  auto c = abc();
  auto e = c->NewEnum();
  auto keys = c->Keys();
  Variant v;
  ASSERT_TRUE(e->next(v));
  // Dropping c releases the collection even though e and keys still exist. From then on both act
  // as empty, and so does a fresh clone.
  c = nullptr;
  EXPECT_FALSE(e->next(v));
  EXPECT_FALSE(e->skip(1));
  auto copy = e->clone();
  EXPECT_FALSE(copy->next(v));
  EXPECT_EQ(keys->Count(), 0);
  EXPECT_FALSE(keys->newEnum()->next(v));
}

TEST(CSuperCollection, LateBoundMembers) {
  auto c = makeRef<CSuperCollection>();
  AutoObject& o = *c;
  // Every member is reached by name through AutoObject, with arguments passed as Variants.
  o.let("CompareMode", L(1));
  o.call("Add", {Variant("first"), Variant("k1")});
  // InsertFirst is passed as a Long, so "zero" takes position 1 and "first" moves to 2.
  o.call("Add", {Variant("zero"), Variant("k0"), L(InsertFirst)});
  EXPECT_EQ(toLong(o.get("Count")), 2);
  // Item is the default member, so the empty name with index 1 reads position 1.
  EXPECT_TRUE(o.get("", {L(1)}).sameAs(Variant("zero")));  // Item is the default member
  // "K1" finds "k1" because CompareMode was set to 1.
  EXPECT_EQ(toLong(o.call("KeyExists", {Variant("K1")})), 2);
  EXPECT_EQ(toString(o.call("Key", {L(1)})), "k0");
  o.let("AllowItemAsignments", Variant(true));
  o.let("Item", {Variant("k1")}, Variant("one"));
  // Moving 2 to 1 puts "one" first and returns 1.
  EXPECT_EQ(toLong(o.call("MoveItem", {L(2), L(1)})), 1);
  o.call("ChangeKey", {Variant("k0"), Variant("z")});
  o.call("ChangeKeyForIndex", {L(1), Variant("a")});
  EXPECT_EQ(toLong(o.get("Keys").objectValue()->get("Count")), 2);
  // "one" was renamed to key "a" through its new position 1, and "zero" to key "z".
  EXPECT_EQ(dump(*c), "one:a,zero:z");
  auto en = o.call("NewEnum");
  EXPECT_EQ(drain(*static_cast<AutoEnumerator*>(en.objectValue())), (std::vector<std::string>{"one", "zero"}));
  o.call("Remove", {Variant("a")});
  o.call("Clear");
  EXPECT_EQ(toLong(o.get("Count")), 0);
  o.let("BaseIndex", L(0));
  EXPECT_EQ(toLong(o.get("BaseIndex")), 0);
}

// A long mixed run of adds, removes, moves and renames, with loops open part of the time,
// checked step by step against a plain list.
TEST(CSuperCollection, MatchesAPlainListUnderMixedChanges) {
  // Each entry pairs an item with its key (empty for none) and mirrors one position of the
  // collection.
  struct Entry {
    std::string item, key;
  };
  std::vector<Entry> ref;
  auto c = makeRef<CSuperCollection>();
  c->setCompareMode(1);
  uint32_t seed = 12345;
  // The fixed seed makes every run take the same 3000 steps. The shift drops the low bits, whose
  // values repeat quickly in this kind of generator.
  auto rnd = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // An empty key never conflicts, and keys are compared ignoring case because mode 1 is set.
  auto keyTaken = [&](const std::string& k) {
    return !k.empty() && std::any_of(ref.begin(), ref.end(), [&](const Entry& e) { return text::iequals(e.key, k); });
  };
  // The empty name makes some adds and renames unkeyed.
  const char* names[] = {"", "alpha", "Beta", "gamma", "DELTA", "eps", "zeta", "Eta", "theta", "iota", "kappa"};
  Ref<AutoEnumerator> loop;
  int counter = 0;
  for (int step = 0; step < 3000; ++step) {
    const int32_t n = static_cast<int32_t>(ref.size());
    // Every 97 steps a loop opens or closes, so changes alternate between stretches with and
    // without a live enumerator.
    if (step % 97 == 0) loop = loop ? nullptr : c->NewEnum();
    // The open loop advances at random, so changes hit it at many different places.
    if (loop && rnd(3) == 0) {
      Variant v;
      loop->next(v);
    }
    switch (rnd(4)) {
      case 0: {
        std::string key = names[rnd(11)];
        if (!key.empty() && rnd(2)) key = text::upper(key);
        std::string item = "i" + std::to_string(counter++);
        // With a loop open only InsertLast is used, since other placements count as moves and
        // would be refused.
        int32_t mode = loop ? InsertLast : static_cast<int32_t>(1 + rnd(4));
        // Positions are drawn from 1..n. An empty list gets 1, its only place.
        int32_t pos = n == 0 ? 1 : static_cast<int32_t>(1 + rnd(static_cast<uint32_t>(n)));
        // InsertLast sometimes gets NoPosition, so both the form with a position and the form
        // without one are exercised.
        if (mode == InsertLast && rnd(2)) pos = NoPosition;
        auto e = raised([&] { c->Add(Variant(item), key, mode, pos); });
        // A taken key must make Add fail, and the model is left as it was.
        if (keyTaken(key)) {
          ASSERT_TRUE(e && e->number() == err::KeyAlreadyExists);
          break;
        }
        ASSERT_FALSE(e) << e->description();
        // The model index is zero-based: InsertBefore p goes to p - 1 and InsertAfter p to p. For
        // n = 3, InsertAfter 2 gives index 2, the third place.
        size_t at = mode == InsertFirst ? 0
                    : mode == InsertBefore ? static_cast<size_t>(pos - 1)
                    : mode == InsertAfter ? static_cast<size_t>(pos)
                                          : ref.size();
        at = std::min(at, ref.size());  // an empty list has its one place at the start
        ref.insert(ref.begin() + static_cast<ptrdiff_t>(at), Entry{item, key});
        break;
      }
      case 1: {
        if (n == 0) break;
        const int32_t p = 1 + static_cast<int32_t>(rnd(static_cast<uint32_t>(n)));
        // An item is removed by position, or by its lower-cased key to exercise case-insensitive
        // lookup. Unkeyed items can only go by position.
        if (ref[p - 1].key.empty() || rnd(2)) c->Remove(L(p));
        else c->Remove(Variant(text::lower(ref[p - 1].key)));
        ref.erase(ref.begin() + (p - 1));
        break;
      }
      case 2: {
        // Moves are skipped while a loop is open, because the collection would refuse them.
        if (n == 0 || loop) break;
        size_t from = rnd(static_cast<uint32_t>(n)), to = rnd(static_cast<uint32_t>(n));
        c->MoveItem(L(static_cast<int32_t>(from + 1)), L(static_cast<int32_t>(to + 1)));
        // The model moves by erasing at from and inserting at to, the same rule MoveItem follows.
        Entry moved = ref[from];
        ref.erase(ref.begin() + static_cast<ptrdiff_t>(from));
        ref.insert(ref.begin() + static_cast<ptrdiff_t>(to), moved);
        break;
      }
      case 3: {
        if (n == 0) break;
        size_t p = rnd(static_cast<uint32_t>(n));
        std::string key = names[rnd(11)];
        // A rename conflicts only with another item's key. Giving an item its own key in a
        // different case is allowed, and an empty key never conflicts.
        bool conflict = keyTaken(key) && !text::iequals(key, ref[p].key);
        auto e = raised([&] { c->ChangeKeyForIndex(std::to_string(p + 1), key); });
        ASSERT_EQ(e.has_value(), conflict);
        if (!conflict) ref[p].key = key;
        break;
      }
    }
    std::string expected;
    for (const Entry& e : ref) expected += (expected.empty() ? "" : ",") + e.item + (e.key.empty() ? "" : ":" + e.key);
    ASSERT_EQ(dump(*c), expected) << "step " << step;
    // The full key check is slower, so it runs every 50 steps, while order and keys are compared
    // on every step.
    if (step % 50 == 0) expectKeysConsistent(*c);
  }
}
