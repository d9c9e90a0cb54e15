// cRegistry over the store, and the two registry helpers every setting goes through.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/engine_state.h"
#include "core/variant_convert.h"
#include "scoped_env.h"
#include "support/c_registry.h"
#include "support/common_utils.h"
#include "raised.h"
#include "test_env.h"

using namespace vareru;
using vareru::test::ScopedEnv;

namespace {

// Path of the key most tests use, with backslashes between its parts.
constexpr const char* kKey = "Software\\Vareru\\Test";

// Points VARERU_USER_REGISTRY and VARERU_MACHINE_REGISTRY at user.reg and machine.reg in a fresh
// folder, so each test works on its own stores; the files are not created here.
struct Stores {
  explicit Stores(const std::string& name)
      : dir(vareru::test::freshDir(name)),
        user("VARERU_USER_REGISTRY", (dir / "user.reg").string()),
        machine("VARERU_MACHINE_REGISTRY", (dir / "machine.reg").string()) {}
  // dir is declared before user and machine, so it is built first, as their initializers need.
  std::filesystem::path dir;
  ScopedEnv user, machine;
};

// A cRegistry with root, section and value name set through its setters; by default it reads the
// current user's test key, with an empty value name.
Ref<cRegistry> accessor(int32_t root = HKEY_CURRENT_USER, std::string key = kKey, std::string name = "") {
  auto r = makeRef<cRegistry>();
  r->setClassKey(root);
  r->setSectionKey(key);
  r->setValueKey(name);
  return r;
}

// Turns a value into comparable text: "<Empty>" for Empty, "bytes:" followed by each element for
// an array, otherwise the type name and the text, such as "Long:30".
std::string show(const Variant& v) {
  if (v.isEmpty()) return "<Empty>";
  if (v.isArray()) {
    std::string s = "bytes:";
    for (const Variant& e : v.arrayValue()->data()) s += " " + toString(e);
    return s;
  }
  return typeName(v) + ":" + toString(v);
}

}  // namespace

TEST(cRegistry, ReadsEveryStoredType) {
  Stores s("read");
  ScopedEnv var("VARERU_TEST_VAR", std::string("expanded"));
  vareru::test::writeFile(s.dir / "user.reg",
                          "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Vareru\\Test]\n"
                          "\"Text\"=\"plain\"\n"
                          // %VARERU_TEST_VAR%\%UNSET_VAREXU%
                          "\"Expand\"=hex(2):25,00,56,00,41,00,52,00,45,00,52,00,55,00,5f,00,54,00,45,00,53,00,54,00,"
                          "5f,00,56,00,41,00,52,00,25,00,5c,00,25,00,55,00,4e,00,53,00,45,00,54,00,5f,00,56,00,\\\n"
                          "  41,00,52,00,45,00,58,00,55,00,25,00,00,00\n"
                          "\"Number\"=dword:0000001e\n"
                          "\"Big\"=hex(5):00,00,01,02\n"
                          "\"Bytes\"=hex:01,ff\n"
                          "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n");
  // Each name is read back, with the text that show gives and the ValueType left after the read.
  const struct {
    const char* name;
    std::string shown;
    int32_t type;
  } cases[] = {
      {"Text", "String:plain", 1},
      {"Expand", "String:expanded\\%UNSET_VAREXU%", 2},
      {"Number", "Long:30", 4},
      {"Big", "Long:258", 5},
      {"Bytes", "bytes: 1 255", 3},
      {"Multi", std::string("String:a\0b\0", 11), 7},
  };
  for (const auto& c : cases) {
    auto r = accessor(HKEY_CURRENT_USER, kKey, c.name);
    EXPECT_EQ(show(r->Value()), c.shown) << c.name;
    EXPECT_EQ(r->ValueType(), c.type) << c.name;
  }

  // What cannot be read gives Default and leaves ValueType alone.
  auto r = accessor(HKEY_CURRENT_USER, kKey, "Missing");
  // ValueType is set to 4 before reading a name that is not there, to show that a failed read does
  // not overwrite it.
  r->setDefault(Variant("fallback"));
  r->setValueType(4);
  EXPECT_EQ(show(r->Value()), "String:fallback");
  EXPECT_EQ(r->ValueType(), 4);
  // An unknown root also falls back to Default, even for a name that exists under the current
  // user.
  r->setClassKey(12345);
  r->setValueKey("Text");
  EXPECT_EQ(show(r->Value()), "String:fallback");
}

TEST(cRegistry, WritesByValueType) {
  Stores s("write");
  // An element stored as int16 200 still comes back as the byte 200.
  auto bytes = Variant(SafeArray::fromValues({Variant(uint8_t(1)), Variant(int16_t(200))}));
  const std::string path = std::getenv("PATH");
  const struct {
    int32_t type;
    Variant value;
    std::string shown;  // read back; <Empty> when nothing was stored
    int32_t storedType;
  } cases[] = {
      {1, Variant("plain"), "String:plain", 1},
      {1, Variant("%PATH%"), "String:" + path, 2},  // stored as expandable, read back expanded
      {2, Variant("100%"), "String:100%", 1},
      {1, Variant("%%"), "String:%%", 1},
      {1, Variant(int32_t(12)), "String:12", 1},
      {4, Variant(int32_t(30)), "Long:30", 4},
      {5, Variant(int16_t(-2)), "Long:-2", 4},  // a plain number, never big-endian
      {4, Variant("30"), "<Empty>", 0},          // only whole numbers are stored
      {4, Variant(2.0), "<Empty>", 0},
      {3, bytes, "bytes: 1 200", 3},
      {7, Variant("x"), "<Empty>", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own name, v0, v1 and so on, so no case reads a value another one wrote.
    std::string name = "v" + std::to_string(n++);
    auto w = accessor(HKEY_CURRENT_USER, kKey, name);
    w->setValueType(c.type);
    w->setValue(c.value);
    auto r = accessor(HKEY_CURRENT_USER, kKey, name);
    // ValueType starts at 0 and a failed read leaves it alone, so cases that store nothing read
    // back with type 0.
    r->setValueType(0);
    EXPECT_EQ(show(r->Value()), c.shown) << name;
    EXPECT_EQ(r->ValueType(), c.storedType) << name;
  }
  // The key is created even when nothing is stored in it.
  auto w = accessor(HKEY_CURRENT_USER, "Software\\Vareru\\OnlyKey", "x");
  w->setValueType(4);
  w->setValue(Variant("text"));
  EXPECT_TRUE(w->KeyExists());

  // Bytes must come as an array of bytes.
  w->setValueType(3);
  // With type 3, anything but an array of bytes raises 26001.
  AutoError e = test::raisedError([&] { w->setValue(Variant("text")); });
  EXPECT_EQ(e.number(), 26001);
}

TEST(cRegistry, AKeyThatCannotBeCreatedRaises26001) {
  auto dir = vareru::test::freshDir("unwritable");
  vareru::test::writeFile(dir / "file", "not a folder");
  // The user store's path runs through an ordinary file, so its folder can never be created.
  ScopedEnv user("VARERU_USER_REGISTRY", (dir / "file" / "vareru" / "user.reg").string());
  auto r = accessor(HKEY_CURRENT_USER, kKey, "Name");
  r->setValueType(1);
  AutoError e = test::raisedError([&] { r->setValue(Variant("abc")); });
  EXPECT_EQ(e.number(), 26001);
  EXPECT_EQ(e.source(), "vareru.cRegistry");
  // The description lists the root as a number, then the section, the value name and the value,
  // with the root's label written as Key twice.
  EXPECT_EQ(e.description(),
            "Failed to set registry value Key: '-2147483647',Section: 'Software\\Vareru\\Test',Key: 'Name' to value: 'abc'");
  // Reading the same place is no error: there is nothing there.
  EXPECT_TRUE(r->Value().isEmpty());
  // CreateKey reports this same failure by returning False instead of raising.
  EXPECT_FALSE(r->CreateKey());
}

TEST(cRegistry, ADamagedStoreIsReportedWithFileAndLine) {
  Stores s("damaged");
  const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=what\n";
  vareru::test::writeFile(s.dir / "user.reg", text);
  auto r = accessor(HKEY_CURRENT_USER, "A", "x");
  for (auto op : std::vector<std::function<void()>>{[&] { r->Value(); },
                                                    [&] { r->setValue(Variant("y")); },
                                                    [&] {
                                                      Variant names, count;
                                                      r->EnumerateSections(names, count);
                                                    }}) {
    AutoError e = test::raisedError(op);
    EXPECT_EQ(e.number(), err::RegistryPlatformFailure);
    EXPECT_NE(e.description().find((s.dir / "user.reg").string() + ", line 4: "), std::string::npos) << e.description();
  }
  // The failed write must leave the damaged file exactly as it was.
  EXPECT_EQ(vareru::test::readFile(s.dir / "user.reg"), text);
}

TEST(cRegistry, EnumeratesThroughByReferenceArguments) {
  Stores s("enumerate");
  vareru::test::writeFile(s.dir / "user.reg",
                          "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\F\\Zeta]\n\"b\"=\"1\"\n\"a\"=\"2\"\n"
                          "[HKEY_CURRENT_USER\\F\\Alpha]\n");
  Ref<AutoObject> r = accessor(HKEY_CURRENT_USER, "F", "");
  auto call = [&](const char* member) {
    // The arguments start as "stale" and 99 so the test can tell that the call replaced both of
    // them.
    std::vector<Variant> args{Variant("stale"), Variant(int32_t(99))};
    Variant result = r->invoke(r->memberId(member), kMethod, args);
    EXPECT_TRUE(result.sameAs(Variant(true)));
    std::vector<std::string> names;
    const SafeArray* a = args[0].arrayValue();
    // The names come back in an array whose lower bound is 1, and the count argument holds the
    // number of names.
    EXPECT_TRUE(a && a->lbound(0) == 1);
    if (a)
      for (const Variant& v : a->data()) names.push_back(toString(v));
    EXPECT_EQ(toLong(args[1]), static_cast<int32_t>(names.size()));
    return names;
  };
  // Sections come back in the order the file lists them, not sorted.
  EXPECT_EQ(call("EnumerateSections"), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(call("EnumerateValues"), std::vector<std::string>{});
  // The section is found even though its case differs from the stored "F\Zeta".
  r->let("SectionKey", Variant("f\\zeta"));
  EXPECT_EQ(call("EnumerateValues"), (std::vector<std::string>{"b", "a"}));
  r->let("SectionKey", Variant("Nowhere"));
  // A missing section still returns True, with an empty array whose lower bound is 1 and a count
  // of 0.
  EXPECT_EQ(call("EnumerateSections"), std::vector<std::string>{});

  // Both association methods return False.
  EXPECT_TRUE(r->call("CreateEXEAssociation", {Variant("/usr/bin/vareru"), Variant("x"), Variant("y"), Variant(".vrr")})
                  .sameAs(Variant(false)));
  EXPECT_TRUE(r->call("CreateAdditionalEXEAssociations", {Variant("x")}).sameAs(Variant(false)));
}

TEST(cRegistry, KeyAndValueOperations) {
  Stores s("keys");
  auto r = accessor(HKEY_CURRENT_USER, "K\\Sub", "v");
  EXPECT_FALSE(r->KeyExists());
  // CreateKey makes K\Sub; DeleteValue succeeds once, and a second call finds nothing left to
  // delete.
  EXPECT_TRUE(r->CreateKey());
  EXPECT_TRUE(r->KeyExists());
  r->setValue(Variant("x"));
  EXPECT_TRUE(r->DeleteValue());
  EXPECT_FALSE(r->DeleteValue());
  r->setSectionKey("K");
  // Deleting K also removes its subkey K\Sub.
  EXPECT_TRUE(r->DeleteKey());
  r->setSectionKey("K\\Sub");
  EXPECT_FALSE(r->KeyExists());
}

TEST(RegistryHelpers, RootTextAndLastValueType) {
  Stores s("helpers");
  // "HKCU" writes to the user store, while the machine store is written straight into its file.
  WriteRegistryValue("HKCU", kKey, "Count", 4, Variant(int32_t(7)));
  vareru::test::writeFile(s.dir / "machine.reg",
                          "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Vareru\\Test]\n\"Count\"=\"machine\"\n");
  EXPECT_EQ(show(ReadRegistryValue("HKLM", kKey, "Count")), "String:machine");
  EXPECT_EQ(engine().LastRegValueType, 1);
  // Only "HKLM" exactly names the machine branch.
  EXPECT_EQ(show(ReadRegistryValue("hklm", kKey, "Count")), "Long:7");
  EXPECT_EQ(engine().LastRegValueType, 4);
  EXPECT_EQ(show(ReadRegistryValue("anything", kKey, "Count")), "Long:7");
  EXPECT_TRUE(ReadRegistryValue("HKCU", kKey, "Missing").isEmpty());
  // sharedRegistry returns the engine's registry object, and the same one on every call.
  cRegistry* shared = &sharedRegistry();
  EXPECT_EQ(shared, engine().registry.get());
  EXPECT_EQ(shared, &sharedRegistry());
}
