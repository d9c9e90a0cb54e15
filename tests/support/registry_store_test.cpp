// The registry store: the file form, round trips of every type, order, letter case, damaged
// files, atomic replacement and two processes writing at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/engine_state.h"
#include "scoped_env.h"
#include "support/registry_store.h"
#include "support/resources.h"
#include "test_env.h"

using namespace vareru;
using namespace vareru::registry;
namespace fs = std::filesystem;
using vareru::test::ScopedEnv;

namespace {

// The key that most tests write under, spelled with backslashes as the store's paths are.
constexpr std::string_view kKey = "Software\\Vareru\\Test";

// A fresh user store file for one test.
struct UserStore {
  // The members are initialised in declaration order, so dir exists before file is built from it,
  // and env points VARERU_USER_REGISTRY at that file until the UserStore goes away.
  explicit UserStore(const std::string& name)
      : dir(vareru::test::freshDir(name)), file(dir / "user.reg"), env("VARERU_USER_REGISTRY", file.string()) {}
  fs::path dir, file;
  ScopedEnv env;
};

// Sorted names of everything in a folder, so a leftover temporary file shows up against the
// expected list.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// n characters cycling a to z, long enough to force the hex lines to wrap.
std::string longText(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

}  // namespace

TEST(RegistryStore, EveryTypeSurvivesTheFile) {
  UserStore u("types");
  std::vector<uint8_t> many(200);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i);
  // The cases cover escaped quotes and backslashes, line breaks, the default value (empty name),
  // an expandable text kept unexpanded, 200 bytes that must wrap, an empty binary, numbers
  // including 0xFFFFFFFE, a big-endian number, multi-text with and without items, a raw type 11
  // value, and a name holding a quote and a backslash.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"Text", RegValue::makeText("with \"quotes\" and \\back\\slashes\\ und Umlaute äöü €")},
      {"Lines", RegValue::makeText("two\nlines\r\nand a NUL-free tab\t")},
      {"", RegValue::makeText("the default value")},
      {"Expand", RegValue::makeText("%HOME%\\sub " + longText(60), kExpandText)},
      {"Binary", RegValue::makeBytes(many)},
      {"Empty binary", RegValue::makeBytes({})},
      {"Number", RegValue::makeNumber(30)},
      {"Negative", RegValue::makeNumber(0xFFFFFFFEu)},
      {"Big endian", RegValue::makeBytes({0x12, 0x34, 0x56, 0x78}, kNumberBigEndian)},
      {"Multi", RegValue::makeMulti({"one", "zwei 𝄞", ""})},
      {"No items", RegValue::makeMulti({})},
      {"Quad", RegValue::makeBytes({1, 0, 0, 0, 0, 0, 0, 0}, 11)},
      {"na\"me\\x", RegValue::makeText("odd name")},
  };
  {
    // This store is destroyed at the end of the block, before any value is read back.
    RegistryStore store;
    for (const auto& [name, v] : values) store.setValue(Root::CurrentUser, kKey, name, v);
  }
  RegistryStore fresh;  // nothing cached: everything comes from the file
  for (const auto& [name, v] : values) {
    auto got = fresh.value(Root::CurrentUser, kKey, name);
    ASSERT_TRUE(got) << name;
    // A multi-text list ends at its first empty item, as the registry stores it.
    RegValue want = v;
    if (name == "Multi") want.items = {"one", "zwei 𝄞"};
    EXPECT_EQ(*got, want) << name;
  }

  // The header and the first section must open the file. A dword is written as eight lower-case
  // hex digits (30 is 0000001e), and the default value is written as "@". The big-endian number is
  // written as hex(5), the expandable text as UTF-16LE bytes in hex(2) ("%" is 25,00), the empty
  // multi-text as hex(7):00,00, and type 11 as hex(b).
  std::string text = vareru::test::readFile(u.file);
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vareru\\Test]\n", 0), 0u);
  EXPECT_NE(text.find("\"Number\"=dword:0000001e\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"the default value\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Text\"=\"with \\\"quotes\\\" and \\\\back\\\\slashes\\\\ und"), std::string::npos);
  EXPECT_NE(text.find("\"Big endian\"=hex(5):12,34,56,78\n"), std::string::npos);
  EXPECT_NE(text.find("\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,"), std::string::npos);
  EXPECT_NE(text.find("\"No items\"=hex(7):00,00\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quad\"=hex(b):01,00,00,00,00,00,00,00\n"), std::string::npos);
  // Long lists wrap as an export wraps them: no line longer than 80 characters.
  for (const std::string& line : text::split(text, "\n")) EXPECT_LE(line.size(), 80u) << line;
}

// This hand-written export has a byte order mark, CRLF line ends, a comment, a continued hex line,
// a lower-case root name, a key deleted with "[-...]", a value deleted with "=-", and the Zeta
// section appearing twice.
TEST(RegistryStore, ReadsAnExportWithOrderCaseAndContinuations) {
  UserStore u("export");
  vareru::test::writeFile(u.file,
                          "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                          "\r\n"
                          "; written by hand\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Vareru\\Zeta]\r\n"
                          "\"z\"=\"last letter, first written\"\r\n"
                          "\"a\"=\"first letter\"\r\n"
                          "\"m\"=hex:01,02,\\\r\n"
                          "  03,04\r\n"
                          "\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Vareru\\Alpha]\r\n"
                          "@=\"default\"\r\n"
                          "[hkey_current_user\\software\\vareru\\Old]\r\n"
                          "\"x\"=dword:1\r\n"
                          "[-HKEY_CURRENT_USER\\Software\\Vareru\\Old]\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Vareru\\Zeta]\r\n"
                          "\"a\"=-\r\n");
  RegistryStore store;
  // Key and value names are looked up in any letter case. Subkeys come in the order the file first
  // shows them, so "Zeta" comes before "Alpha".
  EXPECT_EQ(store.subkeyNames(Root::CurrentUser, "SOFTWARE\\VARERU"), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(store.valueNames(Root::CurrentUser, "software\\vareru\\zeta"), (std::vector<std::string>{"z", "m"}));
  // The continued line is joined on, so the bytes read 1,2,3,4.
  EXPECT_EQ(store.value(Root::CurrentUser, "Software\\Vareru\\ZETA", "M")->bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  // Leading and trailing backslashes in a path are ignored.
  EXPECT_EQ(store.value(Root::CurrentUser, "\\Software\\Vareru\\Alpha\\", "")->text, "default");
  EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Vareru\\Old"));
  EXPECT_FALSE(store.value(Root::CurrentUser, "Software\\Vareru\\Zeta", "a"));
  // A key that does not exist gives no list at all, which differs from an empty list.
  EXPECT_FALSE(store.valueNames(Root::CurrentUser, "Software\\Nowhere"));

  // A change keeps the order and the spelling of names already there.
  store.setValue(Root::CurrentUser, "software\\vareru\\zeta", "Z", RegValue::makeText("changed"));
  // Writing "Z" replaces "z" but keeps its lower-case spelling and its place, while the new "b" is
  // added at the end.
  store.setValue(Root::CurrentUser, "Software\\Vareru\\Zeta", "b", RegValue::makeText("new"));
  RegistryStore fresh;
  EXPECT_EQ(fresh.valueNames(Root::CurrentUser, "Software\\Vareru\\Zeta"), (std::vector<std::string>{"z", "m", "b"}));
  EXPECT_EQ(fresh.value(Root::CurrentUser, "Software\\Vareru\\Zeta", "z")->text, "changed");
}

TEST(RegistryStore, ReadsAUtf16ExportFromWindows) {
  UserStore u("utf16");
  std::string utf8 = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"n\"=\"Grüße\"\r\n";
  std::string bytes = "\xFF\xFE";
  // Each code point is split into its low and high byte after the FF FE mark. This is enough for
  // UTF-16LE because every character in the text is below 0x10000.
  for (char32_t c : text::toU32(utf8)) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  vareru::test::writeFile(u.file, bytes);
  RegistryStore store;
  EXPECT_EQ(store.value(Root::CurrentUser, "Software\\A", "n")->text, "Grüße");
}

// For each text, a write must throw a Damaged error naming "path, line N: ", leave the file
// exactly as it was, and make later reads throw too. The causes are the REGEDIT4 header, a value
// outside any key, a machine root in the user file, an unclosed quote, a dword above eight digits,
// a bad hex digit, a continuation at the end of the file, an unquoted name, an empty path part,
// and a missing "]".
TEST(RegistryStore, DamagedFileNamesFileAndLineAndIsNeverOverwritten) {
  const struct {
    std::string text;
    int line;
  } cases[] = {
      {"REGEDIT4\n", 1},
      {"\nWindows Registry Editor Version 5.00\n\n\"a\"=\"b\"\n", 4},
      {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software]\n", 2},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"open\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:123456789\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,2g\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\nname=1\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n", 2},
  };
  UserStore u("damaged");
  for (const auto& c : cases) {
    vareru::test::writeFile(u.file, c.text);
    // A new store for each case, so nothing from the previous case is cached.
    RegistryStore store;
    try {
      store.setValue(Root::CurrentUser, "A", "x", RegValue::makeText("y"));
      ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const RegistryError& e) {
      EXPECT_EQ(e.kind(), RegistryError::Damaged);
      EXPECT_NE(std::string(e.what()).find(u.file.string() + ", line " + std::to_string(c.line) + ": "), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(vareru::test::readFile(u.file), c.text);
    EXPECT_THROW(store.value(Root::CurrentUser, "A", "x"), RegistryError);
  }
}

TEST(RegistryStore, WritesReplaceTheFileAtomicallyAndSeeOutsideChanges) {
  UserStore u("atomic");
  RegistryStore store;
  // Reading before the file exists gives an empty store and does not create the file.
  EXPECT_FALSE(store.value(Root::CurrentUser, kKey, "n"));  // no file yet: an empty store
  EXPECT_FALSE(fs::exists(u.file));
  for (int i = 0; i < 5; ++i) store.setValue(Root::CurrentUser, kKey, "n" + std::to_string(i), RegValue::makeNumber(i));
  store.createKey(Root::CurrentUser, "Software\\Vareru\\Empty");
  // Only the file and its lock remain, so no temporary file is left behind.
  EXPECT_EQ(filesIn(u.dir), (std::vector<std::string>{"user.reg", "user.reg.lock"}));
  // The file is expected to be readable and writable by its owner only (0600).
  EXPECT_EQ(fs::status(u.file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Another program rewrites the file: the cached tree is not used any more.
  std::string text = vareru::test::readFile(u.file);
  size_t at = text.find("\"n0\"=dword:00000000");
  ASSERT_NE(at, std::string::npos);
  // 19 is the length of "\"n0\"=dword:00000000".
  text.replace(at, 19, "\"n0\"=dword:00000007");
  vareru::test::writeFile(u.file, text);
  // The number's bytes are held low byte first, so bytes[0] is 7 once the outside edit has been
  // seen.
  EXPECT_EQ(store.value(Root::CurrentUser, kKey, "n0")->bytes[0], 7);
  EXPECT_TRUE(store.keyExists(Root::CurrentUser, "Software\\Vareru\\Empty"));

  // Value names match in any letter case, and deleting a value that is already gone returns false.
  EXPECT_TRUE(store.deleteValue(Root::CurrentUser, kKey, "N1"));
  EXPECT_FALSE(store.deleteValue(Root::CurrentUser, kKey, "n1"));
  // Deleting "Software\\Vareru" removes everything below it, and the parent stays in the file as
  // an empty section. The empty path cannot be deleted and returns false.
  EXPECT_TRUE(store.deleteKey(Root::CurrentUser, "Software\\Vareru"));
  EXPECT_FALSE(store.keyExists(Root::CurrentUser, kKey));
  EXPECT_FALSE(store.deleteKey(Root::CurrentUser, ""));
  EXPECT_EQ(vareru::test::readFile(u.file), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\n");
}

TEST(RegistryStore, TwoProcessesWritingAtOnceKeepEveryValue) {
  UserStore u("concurrent");
  constexpr int kWrites = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    // Each child writes 40 values of its own under the same key while the other child is writing.
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    // The child reports failure through its exit status, and _exit ends it without running the
    // test framework's or the program's exit handlers.
    if (children[c] == 0) {
      int status = 0;
      try {
        RegistryStore store;
        for (int i = 0; i < kWrites; ++i)
          store.setValue(Root::CurrentUser, kKey, "p" + std::to_string(c) + "_" + std::to_string(i),
                         RegValue::makeNumber(static_cast<uint32_t>(i)));
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryStore store;
  auto names = store.valueNames(Root::CurrentUser, kKey);
  ASSERT_TRUE(names);
  // All 80 names must be there, so neither process lost the other's writes.
  EXPECT_EQ(names->size(), 2u * kWrites);
  EXPECT_EQ(filesIn(u.dir), (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

TEST(RegistryStore, MachineBranchAndClassesRoot) {
  auto dir = vareru::test::freshDir("machine");
  ScopedEnv machine("VARERU_MACHINE_REGISTRY", (dir / "machine.reg").string());
  RegistryStore store;
  // A write to the classes root is expected to land under LocalMachine at "Software\\Classes" and
  // in the machine file.
  store.setValue(Root::ClassesRoot, ".vrr", "", RegValue::makeText("Vareru.Project"));
  EXPECT_EQ(store.value(Root::LocalMachine, "Software\\Classes\\.vrr", "")->text, "Vareru.Project");
  EXPECT_NE(vareru::test::readFile(dir / "machine.reg").find("[HKEY_LOCAL_MACHINE\\Software\\Classes\\.vrr]"),
            std::string::npos);
  // A handle that is not known maps to no root.
  EXPECT_FALSE(rootFromHandle(0x12345678));
}

// The machine defaults shipped as a resource must parse and hold every settings key path that the
// engine uses.
TEST(RegistryStore, TheShippedMachineDefaultsHoldTheSettingsKeys) {
  auto text = resources::find("machine.reg");
  ASSERT_TRUE(text);
  auto root = parseStore(*text, "HKEY_LOCAL_MACHINE", "machine.reg");
  const RegistryKeyPaths& k = engine().regKeys;
  for (const std::string& path :
       {k.general, k.project, k.database, k.table, k.chart, k.field, k.advancedFilters, k.extensions}) {
    const RegKey* key = root.get();
    // Each part of the path is walked one level down, and once a level is missing the pointer
    // stays null.
    for (const std::string& name : splitKeyPath(path)) key = key ? key->subkey(name) : nullptr;
    EXPECT_TRUE(key) << path;
  }
}

// During a batch, changes stay in memory, and endBatch writes the file once. It merges in what
// others wrote meanwhile and still applies the batch's own deletion of "keep".
TEST(RegistryStore, BatchWritesOnceAndKeepsOutsideChanges) {
  UserStore u("batch");
  RegistryStore store;
  store.setValue(Root::CurrentUser, kKey, "keep", RegValue::makeText("before"));
  const std::string before = vareru::test::readFile(u.file);

  store.beginBatch();
  for (int i = 0; i < 50; ++i) store.setValue(Root::CurrentUser, kKey, "n" + std::to_string(i), RegValue::makeNumber(i));
  EXPECT_TRUE(store.deleteValue(Root::CurrentUser, kKey, "keep"));
  // Readers of the store see the batch; the file does not yet.
  EXPECT_EQ(store.value(Root::CurrentUser, kKey, "n49")->bytes[0], 49);
  EXPECT_FALSE(store.value(Root::CurrentUser, kKey, "keep"));
  EXPECT_EQ(vareru::test::readFile(u.file), before);

  // Another process writes meanwhile; its value survives the batch.
  RegistryStore other;
  other.setValue(Root::CurrentUser, kKey, "outside", RegValue::makeText("x"));
  // The store keeps seeing its own batch values after the outside write.
  EXPECT_EQ(store.value(Root::CurrentUser, kKey, "n10")->bytes[0], 10);

  store.endBatch();
  RegistryStore fresh;
  EXPECT_EQ(fresh.value(Root::CurrentUser, kKey, "n49")->bytes[0], 49);
  EXPECT_FALSE(fresh.value(Root::CurrentUser, kKey, "keep"));
  EXPECT_EQ(fresh.value(Root::CurrentUser, kKey, "outside")->text, "x");
  EXPECT_EQ(filesIn(u.dir), (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

// A read session reads the file once and reuses it for later reads, while writes still check the
// current file.
TEST(RegistryStore, AReadSessionLooksOnceAndWritesStillSeeTheFile) {
  UserStore u("reads");
  RegistryStore store, other;
  store.setValue(Root::CurrentUser, kKey, "n", RegValue::makeNumber(1));
  auto n = [](RegistryStore& s) { return s.value(Root::CurrentUser, kKey, "n")->bytes[0]; };

  store.beginReads();
  EXPECT_EQ(n(store), 1);
  other.setValue(Root::CurrentUser, kKey, "n", RegValue::makeNumber(2));
  // The session keeps the store it first saw...
  EXPECT_EQ(n(store), 1);
  // ...but a write is compared with the file: writing 1 over the other's 2 is not skipped.
  store.setValue(Root::CurrentUser, kKey, "n", RegValue::makeNumber(1));
  EXPECT_EQ(n(other), 1);
  // The session's own writes are seen at once, a key it found missing included.
  EXPECT_FALSE(store.keyExists(Root::CurrentUser, "Software\\Vareru\\Made"));
  store.createKey(Root::CurrentUser, "Software\\Vareru\\Made");
  EXPECT_TRUE(store.keyExists(Root::CurrentUser, "Software\\Vareru\\Made"));
  // Sessions nest and are counted, so only the last endReads ends the session.
  store.beginReads();  // nested: ending it keeps the outer session
  store.endReads();
  other.setValue(Root::CurrentUser, kKey, "n", RegValue::makeNumber(3));
  EXPECT_EQ(n(store), 1);
  store.endReads();
  // After the session every read looks at the file again, and a new session starts afresh.
  EXPECT_EQ(n(store), 3);
  other.setValue(Root::CurrentUser, kKey, "n", RegValue::makeNumber(4));
  store.beginReads();
  EXPECT_EQ(n(store), 4);
  store.endReads();
}

// Without a byte order mark, the ANSI byte 0xE9 is read as "é" and returned as UTF-8. A text
// holding a NUL survives a round trip whole.
TEST(RegistryStore, AnsiExportsAndTextsWithNul) {
  UserStore u("ansi");
  // An export in the ANSI code page: "é" is the single byte 0xE9.
  vareru::test::writeFile(u.file, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"s\"=\"caf\xE9\"\r\n");
  RegistryStore store;
  EXPECT_EQ(store.value(Root::CurrentUser, "Software\\A", "s")->text, "caf\xC3\xA9");

  const std::string withNul("a\0b", 3);
  store.setValue(Root::CurrentUser, "Software\\A", "n", RegValue::makeText(withNul));
  RegistryStore fresh;
  EXPECT_EQ(fresh.value(Root::CurrentUser, "Software\\A", "n")->text, withNul);
  EXPECT_EQ(fresh.value(Root::CurrentUser, "Software\\A", "s")->text, "caf\xC3\xA9");
}

TEST(RegistryStore, AKilledWritersTemporaryFileGoesAtTheNextWrite) {
  UserStore u("stale");
  RegistryStore store;
  store.setValue(Root::CurrentUser, kKey, "a", RegValue::makeNumber(1));
  // What a writer killed between creating its temporary file and renaming it leaves; a
  // user's own copy beside the store is not the store's to remove.
  vareru::test::writeFile(u.dir / ".user.reg.vareru-k1LlEd", "Windows Registry Editor Version 5.00\n\n[HKEY_CUR");
  vareru::test::writeFile(u.dir / "user.reg.backup", "mine");
  store.setValue(Root::CurrentUser, kKey, "b", RegValue::makeNumber(2));
  EXPECT_EQ(filesIn(u.dir), (std::vector<std::string>{"user.reg", "user.reg.backup", "user.reg.lock"}));
}

TEST(RegistryStore, ALinkedStoreStaysLinkedAndANodeIsRefused) {
  auto dir = vareru::test::freshDir("store-nodes");
  fs::create_directories(dir / "elsewhere");
  // The store path is a relative symlink. Writes must go to its target, the link must stay a link,
  // and the lock is created beside the target.
  fs::create_symlink("elsewhere/real.reg", dir / "user.reg");
  {
    ScopedEnv env("VARERU_USER_REGISTRY", (dir / "user.reg").string());
    RegistryStore store;
    store.setValue(Root::CurrentUser, kKey, "a", RegValue::makeNumber(1));
    EXPECT_TRUE(fs::is_symlink(dir / "user.reg"));
    EXPECT_NE(vareru::test::readFile(dir / "elsewhere" / "real.reg").find("\"a\"=dword:00000001"), std::string::npos);
    EXPECT_EQ(filesIn(dir / "elsewhere"), (std::vector<std::string>{"real.reg", "real.reg.lock"}));
  }
  // A FIFO where the store should be (like /dev/null): reads and writes say so, and the node
  // stays what it was.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ScopedEnv env("VARERU_USER_REGISTRY", (dir / "fifo").string());
  RegistryStore store;
  try {
    store.setValue(Root::CurrentUser, kKey, "a", RegValue::makeNumber(1));
    ADD_FAILURE() << "a FIFO was taken as the store";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
  }
  struct stat st {};
  // lstat does not follow links, so this checks that the FIFO node itself is unchanged.
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Each byte that is not valid UTF-8 becomes U+FFFD (EF BF BD), in names and texts alike. 0xFF 0xFE
// give two of them, and the other values read back intact.
TEST(RegistryStore, BytesThatAreNoUtf8DoNotSpoilTheOtherTexts) {
  UserStore u("invalid-utf8");
  {
    RegistryStore store;
    store.setValue(Root::CurrentUser, kKey, "umlauts", RegValue::makeText("äöü €"));
    store.setValue(Root::CurrentUser, kKey, "bad\xFF", RegValue::makeText("x\xFF\xFEy"));
  }
  RegistryStore store;
  EXPECT_EQ(store.value(Root::CurrentUser, kKey, "umlauts")->text, "äöü €");
  EXPECT_EQ(store.value(Root::CurrentUser, kKey, "bad\xEF\xBF\xBD")->text, "x\xEF\xBF\xBD\xEF\xBF\xBDy");
}
