// `vareru generate` run as a user runs it: on a saved Chinook project with the test package,
// without a terminal (so the command-line policy answers), with --check, --dest, --template
// (a package archive and an unpacked package folder), --overwrite, and with a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generate/generation_fixture.h"
#include "library/library.h"
#include "tool_run.h"

using namespace vareru;
namespace fs = std::filesystem;

namespace {

using test::bundledPackage;
using test::ToolRun;

// `vareru generate args...`, from the test's folder, without a terminal.
ToolRun tool(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "generate");
  return test::runTool(args, {.workDir = dir});
}

class GenerateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = test::freshDir("cmd-" + name);
    test::writeZip(dir / (name + ".zip"), test::packageEntries());
    Ref<DIZ> p = test::chinookProject("site");  // relative: beside the project file
    p->setOperations(&libraryOperations());
    p->setTemplate(name + ".zip");
    for (int32_t i = 1; i <= p->db()->tables()->Count(); ++i) p->db()->tables()->at(i)->setTblOverwrite(true);
    p->Save((dir / "chinook.vpj").string());
    engine().ProjErr.clear();
  }
  ToolRun generate(std::vector<std::string> options = {}) {
    options.insert(options.begin(), (dir / "chinook.vpj").string());
    return tool(dir, options);
  }
  std::string name;
  fs::path dir;
};

}  // namespace

TEST_F(GenerateCommand, GeneratesWithoutATerminalAndSaysWhatItDecided) {
  ToolRun r = generate();
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "Generated into " + (dir / "site").string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(dir / "site" / "Albumlist.asp"));
  EXPECT_TRUE(fs::is_regular_file(dir / "site" / "images" / "logo.gif"));

  test::writeFile(dir / "site" / "Albumlist.asp", "mine");
  r = generate();
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("already exists! Existing outputs are replaced where the project allows it (--overwrite all)."),
            std::string::npos)
      << r.err;
  EXPECT_NE(test::readFile(dir / "site" / "Albumlist.asp"), "mine");

  test::writeFile(dir / "site" / "Albumlist.asp", "mine");
  r = generate({"--overwrite", "skip"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("(--overwrite skip)"), std::string::npos) << r.err;
  EXPECT_EQ(test::readFile(dir / "site" / "Albumlist.asp"), "mine");
}

TEST_F(GenerateCommand, CheckPrintsHowManyOutputsWouldBeReplaced) {
  ToolRun r = generate({"--check"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  ASSERT_EQ(generate().exit, 0);
  r = generate({"--check"});
  EXPECT_EQ(r.out, "2\n") << r.err;
  r = generate({"--check", "--dest", (dir / "elsewhere").string()});
  EXPECT_EQ(r.out, "0\n") << r.err;
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

TEST_F(GenerateCommand, AnUnpackedPackageFolderServesWhileATemplateIsDeveloped) {
  fs::path pkg = dir / "pkg";
  for (const test::ZipEntry& e : test::packageEntries()) {
    if (e.folder) continue;
    fs::path f = pkg / e.name;
    std::string rel = e.name;
    for (char& c : rel)
      if (c == '\\') c = '/';
    f = pkg / rel;
    fs::create_directories(f.parent_path());
    test::writeFile(f, e.data);
  }
  ToolRun r = generate({"--template", pkg.string(), "--dest", (dir / "dev").string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(test::readFile(dir / "dev" / "Albumlist.asp").find("edited"), std::string::npos);

  test::writeFile(pkg / "list.asp", test::readFile(pkg / "list.asp") + "<p>edited</p>\n");
  test::touchLater(pkg / "list.asp");
  r = generate({"--template", pkg.string(), "--dest", (dir / "dev").string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(test::readFile(dir / "dev" / "Albumlist.asp").find("<p>edited</p>"), std::string::npos);
  EXPECT_EQ(r.err.find("template package changed"), std::string::npos) << r.err;  // a folder is not asked about
}

TEST_F(GenerateCommand, FailuresExitNonZeroWithTheReason) {
  ToolRun r = generate({"--template", (dir / "none.zip").string()});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("\nvareru generate: Vevuriv Avazu: Template file not found! Generation aborted!\n"),
            std::string::npos)
      << r.err;

  r = tool(dir, {(dir / "missing.vpj").string()});
  EXPECT_EQ(r.exit, 2);
  r = generate({"--overwrite", "sometimes"});
  EXPECT_NE(r.exit, 0);

  r = tool(dir, {"--help"});
  EXPECT_EQ(r.exit, 0);
  for (const char* o : {"--dest", "--template", "--overwrite", "--template-changed", "--check"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

TEST_F(GenerateCommand, AFullDiskFailsAndKeepsTheOldPages) {
  test::writeZip(dir / (name + ".zip"), test::packageEntries("1.0", std::string(6000, 'x') + "\n"));
  ASSERT_EQ(generate().exit, 0);
  test::writeFile(dir / "site" / "Albumlist.asp", "old page");
  // Files may grow to 4 KB at most, and the signal that would end the process is ignored, so
  // writes fail as on a full disk. The tool inherits both; this process writes nothing meanwhile.
  ToolRun r = [&] {
    test::FileSizeLimit limit(4096);
    return generate();
  }();
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("Cannot write \""), std::string::npos) << r.err;
  EXPECT_EQ(test::readFile(dir / "site" / "Albumlist.asp"), "old page");
  for (const auto& e : fs::recursive_directory_iterator(dir / "site"))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(GenerateCommand, TheBundledPackageGeneratesTheApplication) {
  // The default package as the build zips it: its archive must unpack as any other does.
  ToolRun r = generate({"--template", bundledPackage("default.zip").string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  const std::pair<const char*, const char*> pages[] = {
      {"Albumlist.asp", "Album"}, {"Trackedit.asp", "Track"}, {"default.asp", "chinook"}};
  for (const auto& [page, names] : pages) {
    SCOPED_TRACE(page);
    const std::string text = test::readFile(dir / "site" / page);
    EXPECT_EQ(text.rfind("<%@ Language=\"VBScript\"", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(names), std::string::npos);
  }
  r = generate({"--check", "--template", bundledPackage("default.zip").string()});
  EXPECT_NE(r.out, "0\n") << r.err;
}

TEST(GenerationFromScripts, ScriptsReachTheRunAndTheCache) {
  // GenScript and GenCheck are members of the project; DIZCache is creatable.
  Ref<AutoObject> p = createObject("vareru.DIZ");
  p->call("AddProj", {Variant("scripted")});
  p->call("GenScript", {});
  EXPECT_EQ(toString(p->get("ProjErr")), "Vevuriv Avazu: Database not loaded! Generation aborted!");
  Ref<AutoObject> cache = createObject("vareru.DIZCache");
  ASSERT_TRUE(cache);
  EXPECT_EQ(toLong(cache->call("CheckCache", {Variant("temp"), Variant("x.tmp"), Variant(""), Variant(int32_t{1})})), 2);
}
