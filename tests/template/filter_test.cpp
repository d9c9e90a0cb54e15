// Advanced filters from the user's registry: groups and options in registry order, options
// sorted by the exchange procedure and renumbered, lookups that never fail.
#include <gtest/gtest.h>

#include "core/class_factory.h"
#include "core/engine_state.h"
#include "support/scoped_env.h"
#include "template/diz_filter.h"
#include "test_env.h"

using namespace vareru;

namespace {

// A user store holding the given keys below the advanced filters key; each entry is a key
// path relative to it and the lines of its values.
class FilterStore {
 public:
  FilterStore(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys)
      : dir_(test::freshDir(name)), env_("VARERU_USER_REGISTRY", (dir_ / "user.reg").string()) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    const std::string base = "[HKEY_CURRENT_USER\\" + engine().regKeys.advancedFilters;
    for (const auto& [key, values] : keys) text += base + (key.empty() ? "" : "\\" + key) + "]\n" + values + "\n";
    test::writeFile(dir_ / "user.reg", text);
  }

 private:
  // Declared before env_ so it is built first, since env_ is initialised from it.
  std::filesystem::path dir_;
  test::ScopedEnv env_;
};

// Options are numbered from 1; each one is written as name=expression; in display order.
std::string optionsOf(const DIZFilter& f, const std::string& group) {
  std::string out;
  for (int32_t i = 1; i <= f.OptionCount(group); ++i) out += f.OptionName(group, i) + "=" + f.Expression(group, i) + ";";
  return out;
}

}  // namespace

TEST(DIZFilter, LoadsGroupsAndSortsOptionsByOrder) {
  FilterStore store("filters", {
                                   {"", ""},
                                   {"Price", ""},
                                   {"Price\\A", "\"EvalString\"=\"x>2\"\n\"Order\"=dword:00000002\n"},
                                   {"Price\\B", "\"EvalString\"=\"x>1\"\n\"Order\"=\"2\"\n"},
                                   {"Price\\C", "\"EvalString\"=\"x>0\"\n\"Order\"=dword:00000001\n"},
                                   {"Dates", ""},
                                   {"Dates\\Ten", "\"EvalString\"=\"d=10\"\n\"Order\"=dword:0000000a\n"},
                                   {"Dates\\Thirty", "\"EvalString\"=\"d=30\"\n\"Order\"=dword:0000001e\n"},
                                   {"Dates\\Twenty", "\"EvalString\"=\"d=20\"\n\"Order\"=dword:00000014\n"},
                                   {"Dates\\NoOrder", "\"EvalString\"=\"d=0\"\n"},
                                   {"Empty", ""},
                               });
  Ref<AutoObject> obj = makeRef<DIZFilter>();
  ASSERT_TRUE(obj);
  obj->call("Load");
  const DIZFilter& f = static_cast<DIZFilter&>(*obj);
  // Groups keep registry order, and GroupName returns an empty string outside 1..GroupCount.
  ASSERT_EQ(f.GroupCount(), 3);
  EXPECT_EQ(f.GroupName(1), "Price");
  EXPECT_EQ(f.GroupName(3), "Empty");
  EXPECT_EQ(f.GroupName(0), "");
  EXPECT_EQ(f.GroupName(4), "");

  // Orders 2, 2, 1 in enumeration order load as C, B, A.
  EXPECT_EQ(optionsOf(f, "price"), "C=x>0;B=x>1;A=x>2;");
  // Renumbered 1..n whatever the registry held; a missing order counts as 0.
  EXPECT_EQ(optionsOf(f, "DATES"), "NoOrder=d=0;Ten=d=10;Twenty=d=20;Thirty=d=30;");
  // Lookups past an option range, or in a group that is empty or absent, give empty text or 0
  // rather than raising.
  EXPECT_EQ(f.OptionName("Dates", 10), "");
  EXPECT_EQ(f.Expression("Dates", 5), "");
  EXPECT_EQ(f.OptionCount("Empty"), 0);
  EXPECT_EQ(f.OptionCount("Nope"), 0);
  EXPECT_EQ(toString(obj->call("OptionName", {Variant("Price"), Variant(int16_t(1))})), "C");
}

TEST(DIZFilter, AMissingKeyLoadsNothingAndABadOrderKeepsTheGroupsCompleted) {
  auto f = makeRef<DIZFilter>();
  {
    // The block ends this store, restoring the environment before the next store is written.
    FilterStore store("no-filters", {});
    f->Load();
    EXPECT_EQ(f->GroupCount(), 0);
  }
  FilterStore store("bad-order", {
                                     {"", ""},
                                     {"G1", ""},
                                     {"G1\\a", "\"EvalString\"=\"1\"\n"},
                                     {"G2", ""},
                                     {"G2\\b", "\"EvalString\"=\"2\"\n\"Order\"=dword:00000001\n"},
                                     {"G2\\c", "\"EvalString\"=\"3\"\n\"Order\"=\"first\"\n"},
                                 });
  // The order "first" does not convert, so Load raises Type mismatch after G1 is complete and G2
  // is listed without any option.
  try {
    f->Load();
    ADD_FAILURE() << "no conversion error";
  } catch (const AutoError& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
  EXPECT_EQ(f->GroupCount(), 2);
  EXPECT_EQ(f->OptionCount("G1"), 1);
  EXPECT_EQ(f->OptionCount("G2"), 0);
}
