// The work folders of a generation run and the run's operations that the compiler shares.
#include <gtest/gtest.h>

#include "generate/work_folders.h"
#include "host/host_fixture.h"
#include "support/diz_status.h"
#include "support/recording_progress.h"

using namespace vareru;

namespace {

// The fixture installs a recording progress sink through a scope. TearDown ends that scope before
// the base TearDown runs.
class WorkFolders : public test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    sink = std::make_shared<RecordingProgressSink>();
    progress = std::make_unique<ProgressSinkScope>(sink);
  }
  void TearDown() override {
    progress.reset();
    HostFixture::TearDown();
  }
  // Opens a status window, so that the operations that close it can be seen doing so.
  void openStatus() { sharedStatus().ShowStatus2(0, "\x05Title"); }
  std::shared_ptr<RecordingProgressSink> sink;
  std::unique_ptr<ProgressSinkScope> progress;
};

// Returns the number of the AutoError that f raises, or 0 if it raises none.
int32_t raisedBy(void (*f)()) {
  try {
    f();
  } catch (const AutoError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST_F(WorkFolders, PreparedBelowTheDocumentsFolderPerTemplate) {
  project->AddExtension("Charts Ext", "charts.zip");
  setTemplateFileName("my template.zip");
  PrepareWorkFolders(*project, "Tmp");
  const std::string root = joinPath(joinPath(engine().documentsFolder, "Zoroduv"), "Templates");
  // The work folder sits under the documents folder, Zoroduv, then Templates, named after the
  // template file with its spaces removed.
  EXPECT_EQ(TemplateWorkFolder(), joinPath(root, "mytemplate.zip"));  // slashes and spaces go
  EXPECT_EQ(ScriptFolder(), joinPath(TemplateWorkFolder(), "Tmp"));
  EXPECT_EQ(ExtensionsWorkFolder(), joinPath(TemplateWorkFolder(), "extensions"));
  EXPECT_EQ(TempFolder(), joinPath(TemplateWorkFolder(), "temp"));
  EXPECT_TRUE(isExistingFolder(TempFolder()));
  EXPECT_TRUE(isExistingFolder(joinPath(ExtensionsWorkFolder(), "Charts Ext")));
  // Only the temp folder and the extension folders are made here. The script folder is left to the
  // unpacking.
  EXPECT_FALSE(isExistingFolder(ScriptFolder()));  // made by the unpacking
  EXPECT_EQ(engine().templateFolder, ScriptFolder());  // includes resolve against it

  auto c = makeRef<DIZControl>();
  c->setCtrlID("list");
  c->setCtrlTagExt("_l");
  // The name is the control id plus its tag extension plus ".tmp": "list" + "_l" gives list_l.tmp.
  EXPECT_EQ(TempScriptPath(*c), joinPath(TempFolder(), "list_l.tmp"));
}

TEST_F(WorkFolders, ExistingSourcePathClosesTheStatusForWhatIsMissing) {
  test::writeFile(dir_ / "here.htm", "x");
  openStatus();
  // An existing file or folder gives the joined path and leaves the status window open.
  EXPECT_EQ(ExistingSourcePath(dir_.string(), "here.htm"), joinPath(dir_.string(), "here.htm"));
  EXPECT_EQ(ExistingSourcePath(dir_.string(), "out"), joinPath(dir_.string(), "out"));  // folders count
  EXPECT_EQ(sink->count("close"), 0u);
  // A missing name gives "" and closes the status once.
  EXPECT_EQ(ExistingSourcePath(dir_.string(), "gone.htm"), "");
  EXPECT_EQ(sink->count("close"), 1u);
  // Windows separators in a name work as well.
  std::filesystem::create_directories(dir_ / "sub");
  test::writeFile(dir_ / "sub" / "a.htm", "x");
  EXPECT_NE(ExistingSourcePath(dir_.string(), "sub\\a.htm"), "");
}

TEST_F(WorkFolders, FatalErrorsAndCancellationEndTheRunAsErrorMinusOne) {
  engine().ProjErr = "Error in merging x.htm. Generation aborted.";
  openStatus();
  try {
    // RaiseProjErr raises -1 with ProjErr as the description and closes the status.
    RaiseProjErr();
    FAIL();
  } catch (const AutoError& e) {
    EXPECT_EQ(e.number(), -1);
    EXPECT_EQ(e.description(), "Error in merging x.htm. Generation aborted.");
  }
  EXPECT_EQ(sink->count("close"), 1u);
  openStatus();
  // CancelGeneration puts the cancellation message in ProjErr, raises -1 and closes the status, so
  // the close count reaches 2.
  EXPECT_EQ(raisedBy(CancelGeneration), -1);
  EXPECT_EQ(engine().ProjErr, "Generation cancelled by user!");
  EXPECT_EQ(sink->count("close"), 2u);
}
