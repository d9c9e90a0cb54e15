// Member tables: late-bound calls reach C++ members with converted arguments, defaults,
// by-reference slots and the default member.
#include <gtest/gtest.h>

#include "core/member_table.h"
#include "raised.h"

using namespace vareru;

namespace {

// Sample registers a read-write default property, a read-only property, a method with two trailing
// defaults, a method that writes back through a Variant& parameter, an indexed property with a
// setter, and a method that takes a double.
class Sample : public AutoClass<Sample> {
 public:
  static const MemberTable& members() {
    // The table is built once as a function-local static, so every call to members() returns the
    // same table.
    static const MemberTable t("Sample", {
        prop("Name", &Sample::Name, &Sample::setName).asDefault(),
        prop("Count", &Sample::Count),
        method("Add", &Sample::Add, {Variant("String"), Variant(false)}),
        method("Fill", &Sample::Fill),
        prop("Item", &Sample::Item, &Sample::setItem),
        method("Twice", &Sample::Twice),
    });
    return t;
  }
  std::string Name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  int32_t Count() const { return count_; }
  bool Add(const std::string& name, const std::string& type, bool flag) {
    last_ = name + "/" + type + "/" + (flag ? "1" : "0");
    ++count_;
    return true;
  }
  // The result goes to the caller through out. Invoking with 21 in the second slot leaves 42 in
  // the first.
  void Fill(Variant& out, int16_t n) { out = Variant(static_cast<int32_t>(n * 2)); }
  Variant Item(const Variant& i) const { return Variant("item " + toString(i)); }
  void setItem(const Variant& i, const Variant& v) { last_ = toString(i) + "=" + toString(v); }
  double Twice(double d) const { return d * 2; }

  std::string last_;

 private:
  std::string name_;
  int32_t count_ = 0;
};

}  // namespace

TEST(MemberTable, FindsMembersIgnoringCaseAndConvertsArguments) {
  auto s = makeRef<Sample>();
  EXPECT_EQ(s->typeName(), "Sample");
  EXPECT_NE(s->memberId("NAME"), kDispUnknown);
  EXPECT_EQ(s->memberId("nope"), kDispUnknown);

  // The Long 42 is converted to text to match setName's parameter, and the lower-case "name" still
  // finds Name.
  s->let("name", Variant(int32_t(42)));
  EXPECT_EQ(s->Name(), "42");
  // The default member is the empty name.
  EXPECT_TRUE(s->get("").sameAs(Variant("42")));
  // valueOf on a Variant that holds the object reads the object's default member, Name.
  EXPECT_TRUE(valueOf(Variant(Ref<AutoObject>(s))).sameAs(Variant("42")));

  EXPECT_TRUE(s->call("add", {Variant("x")}).sameAs(Variant(true)));
  EXPECT_EQ(s->last_, "x/String/0");
  // The missing argument takes its default "String", and the Integer 1 converts to the bool flag
  // true, giving "y/String/1".
  s->call("Add", {Variant("y"), Variant::missing(), Variant(int16_t(1))});
  EXPECT_EQ(s->last_, "y/String/1");
  EXPECT_TRUE(s->get("Count").sameAs(Variant(int32_t(2))));

  // The text "2.5" converts to the double parameter, and 2.5 * 2 = 5.0.
  EXPECT_TRUE(s->call("Twice", {Variant("2.5")}).sameAs(Variant(5.0)));
}

TEST(MemberTable, ByReferenceIndexedPropertiesAndErrors) {
  auto s = makeRef<Sample>();
  std::vector<Variant> args{Variant(), Variant(int16_t(21))};
  // args is a named vector, so the value written into its first slot can be read after the call.
  s->invoke(s->memberId("Fill"), kMethod, args);
  EXPECT_TRUE(args[0].sameAs(Variant(int32_t(42))));

  EXPECT_TRUE(s->get("Item", {Variant(int32_t(3))}).sameAs(Variant("item 3")));
  s->let("Item", {Variant("k")}, Variant(int32_t(7)));
  EXPECT_EQ(s->last_, "k=7");

  EXPECT_EQ(test::raisedNumber([&] { s->call("Nope"); }), err::NotSupported);
  // Add with no arguments lacks the required name, so the call fails on argument count before any
  // conversion happens.
  EXPECT_EQ(test::raisedNumber([&] { s->call("Add"); }), err::WrongArgCount);
  EXPECT_EQ(test::raisedNumber([&] { s->call("Twice", {Variant(1.0), Variant(2.0)}); }), err::WrongArgCount);
  // Count has no setter, so assigning to it raises NotSupported and not a conversion error.
  EXPECT_EQ(test::raisedNumber([&] { s->let("Count", Variant(int32_t(1))); }), err::NotSupported);
  // "abc" does not convert to a double, unlike the "2.5" above, so the call raises TypeMismatch.
  EXPECT_EQ(test::raisedNumber([&] { s->call("Twice", {Variant("abc")}); }), err::TypeMismatch);
}
