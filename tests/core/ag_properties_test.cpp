// The property bag: defaults of Add, the two name comparisons (exact for PropertyExist and
// Delete, ignoring case for Item and the key index), Key sharing Name, enumeration order and
// creation by name.
#include <gtest/gtest.h>

#include "core/ag_properties.h"
#include "core/class_factory.h"
#include "raised.h"

using namespace vareru;
using vareru::test::raised;
using vareru::test::raisedNumber;

namespace {

std::vector<std::string> names(AGProperties& bag) {
  std::vector<std::string> out;
  auto e = bag.newEnum();
  for (Variant v; e->next(v);) out.push_back(toString(v.objectValue()->get("Name")));
  return out;
}

}  // namespace

TEST(AGProperty, FreshAndAddedDefaults) {
  Ref<AutoObject> fresh = makeRef<AGProperty>();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->typeName(), "AGProperty");
  auto& p = static_cast<AGProperty&>(*fresh);
  EXPECT_EQ(p.Name(), "");
  EXPECT_EQ(p.DataType(), "");
  EXPECT_TRUE(p.Value().isEmpty());
  EXPECT_FALSE(p.RegSave());
  EXPECT_EQ(p.RegFormat(), 0);
  EXPECT_FALSE(p.FileSave());
  EXPECT_FALSE(p.Sync());

  Ref<AutoObject> bag = makeRef<AGProperties>();
  ASSERT_TRUE(bag);
  EXPECT_TRUE(toBool(bag->call("Add", {Variant("ProjName")})));
  AutoObject& added = *bag->get("", {Variant("ProjName")}).objectValue();
  EXPECT_EQ(toString(added.get("DataType")), "String");
  EXPECT_FALSE(toBool(added.get("RegSave")));
  EXPECT_EQ(toLong(added.get("RegFormat")), 0);
  EXPECT_TRUE(toBool(added.get("FileSave")));
  EXPECT_TRUE(toBool(added.get("Sync")));
  EXPECT_TRUE(added.get("Value").isEmpty());

  bag->call("Add", {Variant("DBPort"), Variant("Long"), Variant(true), Variant(int32_t(4)), Variant(false),
                    Variant(false)});
  auto& port = static_cast<AGProperties&>(*bag).at("dbport");
  EXPECT_EQ(port.DataType(), "Long");
  EXPECT_TRUE(port.RegSave());
  EXPECT_EQ(port.RegFormat(), 4);
  EXPECT_FALSE(port.FileSave());
  EXPECT_FALSE(port.Sync());
}

TEST(AGProperty, AccessorsKeepValuesAsGivenAndKeySharesName) {
  auto p = makeRef<AGProperty>();
  AutoObject& o = *p;
  const Variant values[] = {Variant("text"), Variant(true), Variant(int16_t(3)), Variant(int32_t(70000)),
                            Variant(Ref<AutoObject>(makeRef<AGProperty>())), Variant()};
  for (const Variant& v : values) {
    o.let("", v);  // Value is the default member
    EXPECT_TRUE(o.get("Value").sameAs(v)) << typeName(v);
  }
  o.let("Value", Variant(int16_t(5)));
  o.let("DataType", Variant("Boolean"));  // only a name: the value is not converted
  EXPECT_TRUE(valueOf(Variant(Ref<AutoObject>(p))).sameAs(Variant(int16_t(5))));

  o.let("Key", Variant("A"));
  EXPECT_EQ(toString(o.get("Name")), "A");
  o.let("Name", Variant("B"));
  EXPECT_EQ(toString(o.get("Key")), "B");
}

TEST(AGProperties, AddRefusesEmptyAndDuplicateNames) {
  AGProperties bag;
  EXPECT_FALSE(bag.Add(""));
  EXPECT_TRUE(bag.Add("X", "Boolean"));
  bag.at("X").setValue(Variant(true));
  EXPECT_FALSE(bag.Add("X", "Long"));  // the existing property is left as it was
  EXPECT_EQ(bag.Count(), 1);
  EXPECT_EQ(bag.at("X").DataType(), "Boolean");
  EXPECT_TRUE(bag.at("X").Value().sameAs(Variant(true)));

  // A name differing only in case passes the exact check and meets the key index.
  auto e = raised([&] { bag.Add("x"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), err::KeyAlreadyExists);
  EXPECT_EQ(bag.Count(), 1);
}

TEST(AGProperties, NameComparisonRules) {
  AGProperties bag;
  bag.Add("First");
  bag.Add("Cache", "Boolean");
  struct Case {
    const char* what;
    Variant index;
    bool exists;  // PropertyExist (Delete agrees)
    const char* item;  // the Name Item returns, nullptr when it raises
  };
  const Case cases[] = {
      {"exact name", Variant("Cache"), true, "Cache"},
      {"other case", Variant("cache"), false, "Cache"},
      {"position", Variant(int32_t(1)), false, "First"},
      {"position as Double", Variant(2.0), false, "Cache"},
      {"number as text", Variant("1"), false, nullptr},
      {"missing name", Variant("Nope"), false, nullptr},
      {"position outside", Variant(int32_t(3)), false, nullptr},
      {"empty text", Variant(""), false, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(bag.PropertyExist(k.index), k.exists);
    Ref<AGProperty> got;
    auto e = raised([&] { got = bag.Item(k.index); });
    if (k.item) {
      ASSERT_FALSE(e);
      EXPECT_EQ(got->Name(), k.item);
    } else {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->number(), err::ObjectRequired);
    }
    if (!k.exists) {
      EXPECT_TRUE(bag.Delete(k.index).sameAs(Variant(false)));
    }
  }
  EXPECT_EQ(bag.Count(), 2);
  EXPECT_EQ(raisedNumber([&] { bag.Item(Variant(Date{1.0})); }), err::InvalidDatatype);
  EXPECT_TRUE(bag.Delete(Variant(Date{1.0})).sameAs(Variant(false)));

  EXPECT_TRUE(bag.Delete(Variant("Cache")).sameAs(Variant(true)));
  EXPECT_EQ(names(bag), std::vector<std::string>{"First"});
  EXPECT_EQ(bag.find("cache"), nullptr);
  EXPECT_TRUE(bag.Add("cache"));  // the key is free again
}

TEST(AGProperties, RenamedPropertyKeepsItsKey) {
  AGProperties bag;
  for (const char* n : {"Alpha", "Beta", "a"}) bag.Add(n);
  AGProperty& beta = bag.at("Beta");
  beta.setKey("A");
  EXPECT_EQ(beta.Name(), "A");
  // The bag still files it under its old key...
  EXPECT_EQ(bag.find("beta"), &beta);
  EXPECT_EQ(bag.Item(Variant("A"))->Name(), "a");
  // ...while exact questions go by the current names.
  EXPECT_TRUE(bag.PropertyExist(Variant("A")));
  EXPECT_FALSE(bag.PropertyExist(Variant("Beta")));
  EXPECT_TRUE(bag.PropertyExist(Variant("a")));
  // Delete removes the property that has the name, not another one under a similar key.
  EXPECT_TRUE(bag.Delete(Variant("A")).sameAs(Variant(true)));
  EXPECT_EQ(names(bag), (std::vector<std::string>{"Alpha", "a"}));
  EXPECT_FALSE(bag.Add("Alpha"));
  EXPECT_TRUE(bag.Add("Beta"));
}

TEST(AGProperties, EnumeratesInInsertionOrder) {
  Ref<AutoObject> bag = makeRef<AGProperties>();
  ASSERT_TRUE(bag);
  const std::vector<std::string> order = {"TblName", "TblType", "Caption", "AddPage", "EditPage", "ListPage"};
  for (const std::string& n : order) bag->call("Add", {Variant(n)});
  auto& b = static_cast<AGProperties&>(*bag);
  EXPECT_EQ(names(b), order);
  EXPECT_EQ(b.propertyAt(4)->Name(), "AddPage");
  EXPECT_EQ(b.propertyAt(7), nullptr);
  EXPECT_EQ(toLong(bag->get("Count")), 6);
  // The enumeration member hands out the same loop.
  auto e = bag->call("NewEnum_prp");
  Variant first;
  ASSERT_TRUE(static_cast<AutoEnumerator*>(e.objectValue())->next(first));
  EXPECT_EQ(toString(first.objectValue()->get("Name")), "TblName");
  // Deleting inside a loop continues with the following properties.
  std::vector<std::string> seen;
  auto loop = b.newEnum();
  for (Variant v; loop->next(v);) {
    seen.push_back(toString(v.objectValue()->get("Name")));
    if (seen.back() == "Caption") b.Delete(Variant("AddPage"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"TblName", "TblType", "Caption", "EditPage", "ListPage"}));
}

TEST(AGProperties, PropertiesOutliveTheirBag) {
  Ref<AGProperty> kept;
  {
    AGProperties bag;
    bag.Add("Kept");
    kept = bag.Item(Variant("Kept"));
    bag.Add("Gone");
    bag.Delete(Variant("Gone"));
  }
  kept->setName("Still here");  // no bag to tell any more
  EXPECT_EQ(kept->Name(), "Still here");
}
