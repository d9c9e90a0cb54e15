// Whole generation runs over the Chinook project with the test package: the pages and files
// written, their names, the cache and the second run, recompiling what changed, GenCheck,
// backups, the overwrite choices, cancellation and the failures that must leave every output
// either old or new.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/auto_error.h"
#include "generate/generation_context.h"
#include "generate/generation_run.h"
#include "generate/work_folders.h"
#include "generation_fixture.h"
#include "scripted_dialogs.h"
#include "support/recording_progress.h"

using namespace vareru;
namespace fs = std::filesystem;
using Answer = Dialogs::OverwriteAnswer;

namespace {

// Asks to cancel once the given number of pages have been announced.
class CancellingSink : public RecordingProgressSink {
 public:
  explicit CancellingSink(size_t afterPages) : after_(afterPages) {}
  bool isCancelled(int32_t handle) override {
    RecordingProgressSink::isCancelled(handle);
    size_t pages = 0;
    for (const std::string& t : texts("setInfo"))
      if (t.rfind("Generating ", 0) == 0) ++pages;
    return pages >= after_;
  }

 private:
  size_t after_;
};

class GenerationRun : public ::testing::Test {
 public:
  void SetUp() override {
    name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = test::freshDir("run-" + name);
    setenv("VARERU_USER_REGISTRY", (dir / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (dir / "machine.reg").c_str(), 1);
    engine().ProjErr.clear();
    out = dir / "out";
    package = dir / (name + ".zip");
    test::writeZip(package, test::packageEntries());
    project = test::chinookProject(out);
    project->setTemplate(package.string());
    project->setPromptOnOverwrite(false);  // replace what the settings allow without asking
    for (int32_t i = 1; i <= project->db()->tables()->Count(); ++i) project->db()->tables()->at(i)->setTblOverwrite(true);
  }
  void TearDown() override { engine().ProjErr.clear(); }

  void addExtension() {
    fs::path ext = fs::path(std::getenv("VARERU_LIBRARY_DIR")) / "extensions";
    fs::create_directories(ext);
    test::writeZip(ext / (name + "-ext.zip"), test::extensionEntries());
    ASSERT_TRUE(project->AddExtension("ext1", name + "-ext.zip"));
  }

  // Runs GenScript; the number of the error it raised, or 0.
  int32_t run() {
    progress = std::make_shared<RecordingProgressSink>();
    return runWith(progress);
  }
  int32_t runWith(std::shared_ptr<ProgressSink> sink) {
    ProgressSinkScope p(sink);
    DialogsScope d(dialogs);
    try {
      GenScript(*project);
    } catch (const AutoError& e) {
      return e.number();
    }
    return 0;
  }
  std::string page(const std::string& rel) { return test::readFile(out / rel); }
  fs::path work() { return fs::path(std::getenv("VARERU_DOCUMENTS")) / "Zoroduv" / "Templates" / (name + ".zip"); }
  bool shown(const std::string& line) const {
    for (const std::string& t : progress->texts("setInfo"))
      if (t == line) return true;
    return false;
  }
  bool captioned(const std::string& step) const {
    for (const std::string& t : progress->texts("open"))
      if (t == "Vevuriv Avazu" + step) return true;
    return false;
  }
  // Files below out whose names mark them as temporary files of an unfinished write.
  std::vector<std::string> leftovers() {
    std::vector<std::string> found;
    if (!fs::is_directory(out)) return found;
    for (const auto& e : fs::recursive_directory_iterator(out))
      if (e.path().filename().string().front() == '.') found.push_back(e.path().string());
    return found;
  }

  std::string name;
  fs::path dir, out, package;
  Ref<DIZ> project;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::shared_ptr<RecordingProgressSink> progress;
};

}  // namespace

TEST_F(GenerationRun, FirstRunWritesThePagesThePackageDescribes) {
  addExtension();
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(engine().ProjErr, "");

  std::string list = page("Artistlist.asp");
  EXPECT_NE(list.find("<title>List of Artist</title>"), std::string::npos) << list;
  EXPECT_NE(list.find("<th>Artist Id</th>\r\n<th>Name</th>\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("<meta name=\"generator\" content=\"Vevuriv Avazu v" + project->libraryVersion() +
                      "\" />\r\n</head>"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("</th>\r\n\r\n' a comment line\r\n</body></html>\r\n"), std::string::npos) << list;

  // The view is made of sessions; the extension put its own before "body"; the csv session's
  // condition does not hold.
  std::string view = page("views/Albumview.asp");
  EXPECT_EQ(view, "<h1>View Album</h1>\r\n<p>extra for Album</p>\r\n<p>Key: AlbumId</p>\r\n") << view;

  // One field page for every field named Name.
  for (const char* t : {"Artist", "Genre", "MediaType", "Playlist", "Track"})
    EXPECT_EQ(page(std::string(t) + "_Namefield.asp"), std::string("<p>Field Name of ") + t + "</p>\r\n") << t;
  EXPECT_FALSE(fs::exists(out / "Album_Titlefield.asp"));

  // "space" false keeps the page's own line ends and trims only its leading blank lines; the
  // extension's phrase replaced the package's.
  EXPECT_EQ(page("default.asp"), "  <h1>Howdy chinook</h1>\r\n\r\n<p>end</p>\r\n");
  EXPECT_FALSE(fs::exists(out / "Web.config"));  // deleted by the extension
  EXPECT_EQ(page("extpage.asp"), "<p>hello from ext</p>\r\n");

  EXPECT_EQ(page("js/app.js"), "console.log('app');\n");
  EXPECT_EQ(page("robots.txt"), "User-agent: *\n");
  EXPECT_EQ(page("images/logo.gif"), "GIF89a");
  EXPECT_EQ(page("images/icons/add.gif"), "GIF89a+");
  EXPECT_TRUE(leftovers().empty());

  // The cache records every input and every compiled script.
  std::string cache = test::readFile(work() / "temp" / "cache.xml");
  for (const char* entry : {"Group=\"template\"", "Group=\"extension\" Key=\"ext1\"", "Group=\"usercode\"",
                            "Group=\"control\"", "Group=\"language\"", "Key=\"list.tmp\"", "Key=\"view.tmp\"",
                            "Key=\"namefield.tmp\"", "Key=\"default.tmp\"", "Key=\"extpage.tmp\""}) {
    EXPECT_NE(cache.find(entry), std::string::npos) << entry << "\n" << cache;
  }
  EXPECT_EQ(cache.find("web.tmp"), std::string::npos);
  EXPECT_TRUE(captioned(" - Creating Script Files..."));
  EXPECT_TRUE(captioned(" - Generating ASP Scripts..."));
  EXPECT_TRUE(shown("Generating Albumlist.asp..."));
}

TEST_F(GenerationRun, ASecondRunUnpacksAndCompilesNothing) {
  addExtension();
  ASSERT_EQ(run(), 0);
  auto stamp = [&](const char* f) { return fs::last_write_time(work() / "temp" / f); };
  auto list = stamp("list.tmp"), view = stamp("view.tmp");
  auto control = fs::last_write_time(work() / "Script" / "control.xml");
  fs::remove(out / "Artistlist.asp");

  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_FALSE(captioned(" - Creating Script Files..."));
  EXPECT_EQ(stamp("list.tmp"), list);
  EXPECT_EQ(stamp("view.tmp"), view);
  EXPECT_EQ(fs::last_write_time(work() / "Script" / "control.xml"), control);
  EXPECT_TRUE(fs::exists(out / "Artistlist.asp"));  // pages are generated again
  EXPECT_EQ(dialogs->count("template"), 0u);
}

TEST_F(GenerationRun, EditingATemplateRecompilesOnlyTheControlsThatUseIt) {
  ASSERT_EQ(run(), 0);
  fs::path tpl = work() / "Script" / "list.asp";
  test::writeFile(tpl, test::readFile(tpl) + "<p>edited</p>\n");
  test::touchLater(tpl);
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_TRUE(shown("Loading list script..."));
  EXPECT_FALSE(shown("Loading view script..."));
  EXPECT_NE(page("Albumlist.asp").find("<p>edited</p>"), std::string::npos);
}

TEST_F(GenerationRun, AChangedPackageAsksAndRecompilesEverything) {
  ASSERT_EQ(run(), 0);
  test::writeZip(package, test::packageEntries("1.0", "<p>v2</p>\n"));
  test::touchLater(package);

  dialogs->keeps = {true};  // keep the unpacked files: nothing changes, and the next run asks again
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_EQ(dialogs->count("template"), 1u);
  EXPECT_EQ(page("Albumlist.asp").find("v2"), std::string::npos);

  dialogs->keeps = {false};
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_EQ(dialogs->count("template"), 2u);
  EXPECT_NE(page("Albumlist.asp").find("<p>v2</p>"), std::string::npos);
  EXPECT_TRUE(shown("Loading view script..."));
  EXPECT_TRUE(shown("Loading list script..."));

  ASSERT_EQ(run(), 0);
  EXPECT_EQ(dialogs->count("template"), 2u);
  EXPECT_FALSE(captioned(" - Creating Script Files..."));
}

TEST_F(GenerationRun, AChangedProjectSettingRecompilesTheSessionsItSelects) {
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(page("views/Albumview.asp").find("csv"), std::string::npos);
  project->setExportCsv(true);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(page("views/Albumview.asp").find("<a>csv</a>"), std::string::npos);
}

TEST_F(GenerationRun, OutputNamesFollowTheNamingSettings) {
  struct Case {
    const char* type;
    const char* affix;
    bool lower;
    const char* list;
    const char* field;
    const char* other;
  } cases[] = {
      {"", "", false, "Artistlist.asp", "Artist_Namefield.asp", "default.asp"},
      {"infix", "_", false, "Artist_list.asp", "Artist_Name_field.asp", "default.asp"},
      {"prefix", "x", true, "xartistlist.asp", "xartist_namefield.asp", "xdefault.asp"},
      {"Suffix", "_p", false, "Artistlist_p.asp", "Artist_Namefield_p.asp", "default_p.asp"},
  };
  for (const Case& c : cases) {
    fs::remove_all(out);
    project->setOutputNameType(c.type);
    project->setOutputNameExt(c.affix);
    project->setOutputNameLCase(c.lower);
    ASSERT_EQ(run(), 0) << engine().ProjErr;
    EXPECT_TRUE(fs::is_regular_file(out / c.list)) << c.type;
    EXPECT_TRUE(fs::is_regular_file(out / c.field)) << c.type;
    EXPECT_TRUE(fs::is_regular_file(out / c.other)) << c.type;
    EXPECT_TRUE(fs::is_regular_file(out / "Web.config")) << c.type;  // a simple page keeps its name
  }
}

TEST_F(GenerationRun, GenCheckCountsWhatGenerationWouldReplace) {
  DialogsScope d(dialogs);
  EXPECT_EQ(GenCheck(*project), 0);
  EXPECT_EQ(engine().ProjErr, "");
  EXPECT_FALSE(fs::exists(work() / "Tmp"));
  EXPECT_FALSE(fs::exists(out));  // a dry run writes nothing

  ASSERT_EQ(run(), 0);
  // The first table with existing outputs settles it: Album's list and view.
  EXPECT_EQ(GenCheck(*project), 2);
  EXPECT_FALSE(fs::exists(work() / "Tmp"));

  // Other outputs count once the tables have none.
  for (int32_t i = 1; i <= project->db()->tables()->Count(); ++i) project->db()->tables()->at(i)->setTblGen(false);
  EXPECT_EQ(GenCheck(*project), 1 + 2 + 2 + 1);  // style sheet, default.asp and Web.config, two files, one folder
}

TEST_F(GenerationRun, BackupsKeepThePreviousPages) {
  WriteRegistryValue("HKCU", engine().regKeys.general, "BackupFile", 1, Variant("True"));
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(fs::exists(out / "Albumlist.asp.bak"));
  test::writeFile(out / "Albumlist.asp", "my edits");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(page("Albumlist.asp.bak"), "my edits");
  EXPECT_NE(page("Albumlist.asp").find("List of Album"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(out / "images.bak"));
}

TEST_F(GenerationRun, TheOverwriteChoicesHoldForTheRun) {
  project->setPromptOnOverwrite(true);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(dialogs->count("overwrite"), 0u);  // nothing existed
  test::writeFile(out / "Albumlist.asp", "mine");
  test::writeFile(out / "Artistlist.asp", "mine too");

  dialogs->overwrites = {{Answer::Skip, true}};
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(dialogs->count("overwrite"), 1u);
  EXPECT_EQ(page("Albumlist.asp"), "mine");
  EXPECT_EQ(page("Artistlist.asp"), "mine too");

  // The next run asks again; Overwrite with All replaces everything the settings allow, and
  // a table whose pages may not be replaced keeps them without a question.
  project->db()->tables()->Item(Variant("Artist"))->setTblOverwrite(false);
  dialogs->overwrites = {{Answer::Overwrite, true}};
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(dialogs->count("overwrite"), 2u);
  EXPECT_NE(page("Albumlist.asp").find("List of Album"), std::string::npos);
  EXPECT_EQ(page("Artistlist.asp"), "mine too");

  // Cancel in the dialog ends the run with the cancellation error.
  test::writeFile(out / "Albumlist.asp", "mine");
  dialogs->overwrites = {{Answer::Cancel, false}};
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(engine().ProjErr, "Generation cancelled by user!");
  EXPECT_EQ(page("Albumlist.asp"), "mine");
}

TEST_F(GenerationRun, CancellingStopsCleanly) {
  auto sink = std::make_shared<CancellingSink>(3);
  EXPECT_EQ(runWith(sink), -1);
  EXPECT_EQ(engine().ProjErr, "Generation cancelled by user!");
  EXPECT_TRUE(fs::exists(out / "Albumlist.asp"));
  EXPECT_FALSE(fs::exists(out / "Genrelist.asp"));
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(sink->count("open"), sink->count("close"));  // no window left open
  // The run's script host is gone: the next run starts a fresh one and completes.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(fs::exists(out / "Genrelist.asp"));
}

TEST_F(GenerationRun, BadInputGivesAClearMessageAndChangesNothing) {
  struct Case {
    const char* label;
    std::function<void(GenerationRun&)> arrange;
    int32_t raised;
    const char* message;
  } cases[] = {
      {"missing package", [](GenerationRun& t) { fs::remove(t.package); }, 0,
       "Vevuriv Avazu: Template file not found! Generation aborted!"},
      {"damaged package", [](GenerationRun& t) { test::writeFile(t.package, "PK\x03\x04 not a zip"); }, 0,
       "Vevuriv Avazu: Cannot unpack \""},
      {"hostile package",
       [](GenerationRun& t) { test::writeZip(t.package, {{"control.xml", "<x/>"}, {"../../evil.txt", "x"}}); }, 0,
       "the entry \"../../evil.txt\" would be written outside"},
      {"no control file", [](GenerationRun& t) { test::writeZip(t.package, {{"list.asp", "x"}}); }, 0,
       "Vevuriv Avazu: control file not found! Generation aborted!"},
      {"old template",
       [](GenerationRun& t) { test::writeZip(t.package, test::packageEntries("0.9")); }, 0,
       "Vevuriv Avazu: Template version (0.9) older than minimum required (1.0)! Generation aborted!"},
      {"missing template file",
       [](GenerationRun& t) {
         auto entries = test::packageEntries();
         entries.erase(entries.begin() + 3);  // view.asp
         test::writeZip(t.package, entries);
       },
       -1, "view.asp"},
      {"empty destination", [](GenerationRun& t) { t.project->setDestination(""); }, 0,
       "Vevuriv Avazu: No destination folder set"},
      {"destination is a file", [](GenerationRun& t) { test::writeFile(t.out, "a file"); }, 0,
       "Vevuriv Avazu: Cannot write \""},
      // Last: the extension stays with the project.
      {"missing extension", [](GenerationRun& t) { t.project->AddExtension("gone", "gone.zip"); }, 0,
       "Vevuriv Avazu: Extension gone template file not found! Generation aborted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(out);
    test::writeZip(package, test::packageEntries());
    test::touchLater(package, 10 + static_cast<int>(&c - cases));
    project->setDestination(out.string());
    c.arrange(*this);
    EXPECT_EQ(run(), c.raised);
    EXPECT_NE(engine().ProjErr.find(c.message), std::string::npos) << engine().ProjErr;
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("VARERU_DOCUMENTS")).parent_path() / "evil.txt"));
  }
}

TEST_F(GenerationRun, AFailingScriptKeepsThePageItWouldReplace) {
  ASSERT_EQ(run(), 0);
  test::writeFile(out / "Albumlist.asp", "good page");
  fs::path tpl = work() / "Script" / "list.asp";
  test::writeFile(tpl, "<!--## If True Then ##-->broken\n");  // an If without End If
  test::touchLater(tpl);
  EXPECT_EQ(run(), 0);
  EXPECT_NE(engine().ProjErr.find("VBScript Syntax Error"), std::string::npos) << engine().ProjErr;
  EXPECT_NE(engine().ProjErr.find("Vevuriv Avazu: Generate Table Album list page error\r\n"), std::string::npos);
  EXPECT_EQ(page("Albumlist.asp"), "good page");
}

TEST_F(GenerationRun, AFullDiskLeavesEveryPageWholeAndOld) {
  ASSERT_EQ(run(), 0);
  const std::string before = page("Albumlist.asp");
  test::writeZip(package, test::packageEntries("1.0", std::string(6000, 'x') + "\n"));
  test::touchLater(package);
  ASSERT_EQ(run(), 0);  // unpack and compile with room to spare
  test::writeFile(out / "Albumlist.asp", before);

  // Now every file may hold 4 KB at most: the cache still fits, the pages do not.
  int32_t raised = [&] {
    test::FileSizeLimit limit(4096);
    return run();
  }();

  EXPECT_EQ(raised, 0);
  EXPECT_NE(engine().ProjErr.find("Cannot write \""), std::string::npos) << engine().ProjErr;
  EXPECT_EQ(page("Albumlist.asp"), before);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(GenerationRun, StyleSheetsComeFromThePackage) {
  auto entries = test::packageEntries();
  entries.push_back({"site.css", "body { color: <!--##=PROJ.BodyTextColor##--> }\n"});
  entries.push_back({"chart.css", ".chart {}\n"});
  test::writeZip(package, entries);
  // Relative style sheet settings name files of the unpacked package.
  WriteRegistryValue("HKCU", engine().regKeys.general, "CssFile", 1, Variant("site.css"));
  project->setBodyTextColor("#123456");
  project->setCssStyles(".mine {}\n");
  project->setAppCssFolder("css");
  project->setAppChartCssFile("chart.css");
  Ref<DIZTable> album = project->db()->tables()->Item(Variant("Album"));
  album->Charts()->Add("Sales");
  Ref<DIZChart> chart = album->Charts()->Item(Variant("Sales"));
  chart->setChartVar("Sales");
  chart->setShowChart(true);
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_EQ(page("css/chinook.css"), "body { color: #123456 }\n.mine {}\n");
  EXPECT_EQ(page("css/AlbumSales.css"), ".chart {}\n");

  // A chart's style sheet is the user's once it is there.
  test::writeFile(out / "css" / "AlbumSales.css", "mine");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(page("css/AlbumSales.css"), "mine");
}

TEST_F(GenerationRun, AnAccessDatabaseIsCopiedBesideThePages) {
  Ref<DIZDatabase> db = project->db();
  db->setDBType("ACCESS");
  db->setDBPhyPath(test::sampleData("access/nwind.mdb").string());
  db->setDBPath("~/db");
  project->setAppRootFolder((dir / "site").string());
  dialogs->questions = {6};  // yes, create the missing folder
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  ASSERT_EQ(dialogs->count("question"), 1u);
  EXPECT_EQ(dialogs->asked[0], "question|Folder \"" + (dir / "site").string() + "/db/\" not exists! Do you want to create it?");
  EXPECT_EQ(fs::file_size(dir / "site" / "db" / "nwind.mdb"), fs::file_size(test::sampleData("access/nwind.mdb")));

  // An existing copy counts in check mode; replacing it asks when the project says so.
  EXPECT_EQ(GenCheck(*project), 1 + 2);
  project->setPromptOnOverwrite(true);
  dialogs->questions = {7};
  dialogs->overwrites = {{Answer::Overwrite, true}};
  test::writeFile(dir / "site" / "db" / "nwind.mdb", "stale");
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_EQ(dialogs->count("question"), 2u);
  EXPECT_EQ(test::readFile(dir / "site" / "db" / "nwind.mdb"), "stale");
  dialogs->questions = {2};  // cancel
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(engine().ProjErr, "Generation cancelled by user!");
}

TEST_F(GenerationRun, TheDefaultsOfANewUserGenerate) {
  // A first run copies the installed machine-wide defaults (their style sheet template is
  // optional); a Template given by name alone is a package installed beside the library.
  fs::copy_file(fs::path(VARERU_SOURCE_DIR) / "resources" / "machine.reg", dir / "machine.reg");
  fs::path installed = fs::path(std::getenv("VARERU_LIBRARY_DIR")) / "templates";
  fs::create_directories(installed);
  auto entries = test::packageEntries();
  entries.erase(entries.begin() + 1);  // no lang.xml: the default language file is used
  test::writeZip(installed / "vareru.zip", entries);
  test::writeFile(installed.parent_path() / "english.xml",
                  "<Zoroduv.language><phrase id=\"ListOf\" value=\"All\"/></Zoroduv.language>");
  Ref<DIZ> fresh = test::chinookProject(out);
  EXPECT_EQ(fresh->userCode, "");
  fresh->setTemplate("vareru.zip");
  project = fresh;
  ASSERT_EQ(run(), 0) << engine().ProjErr;
  EXPECT_NE(page("album_list.asp").find("<title>All Album</title>"), std::string::npos) << page("album_list.asp");
  EXPECT_TRUE(fs::is_regular_file(out / "css" / "chinook.css"));
}
