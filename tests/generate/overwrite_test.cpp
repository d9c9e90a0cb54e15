// Whether an existing output may be replaced: the item's permission, the prompt, the dialog's
// "All" choice for the rest of the loop, backups, cancellation and failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/auto_error.h"
#include "core/engine_state.h"
#include "generate/overwrite_decision.h"
#include "scripted_dialogs.h"
#include "test_env.h"

using namespace vareru;
using Answer = Dialogs::OverwriteAnswer;

namespace {

struct Fixture {
  std::filesystem::path dir;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  DialogsScope scope{dialogs};
  OverwriteState state;
  explicit Fixture(const char* name) : dir(test::freshDir(name)) {}
  std::string file(const char* name, const char* content = "old") {
    test::writeFile(dir / name, content);
    return (dir / name).string();
  }
};

}  // namespace

// MayWriteFile's four flags are, in order, the item's permission to overwrite, whether to prompt,
// check mode and backup. A path with no file is allowed whatever the other flags say, because
// nothing would be replaced.
TEST(Overwrite, TheItemsOwnPermissionAndThePromptDecide) {
  Fixture f("ow-permission");
  std::string existing = f.file("list.asp");
  EXPECT_TRUE(MayWriteFile(f.state, (f.dir / "new.asp").string(), false, true, false, false));
  // Not allowed: skipped without a dialog.
  EXPECT_FALSE(MayWriteFile(f.state, existing, false, true, false, false));
  // Allowed without prompting: replaced without a dialog.
  EXPECT_TRUE(MayWriteFile(f.state, existing, true, false, false, false));
  // Neither call reached the dialog: without permission the file is skipped, and without prompting
  // it is replaced.
  EXPECT_EQ(f.dialogs->count("overwrite"), 0u);
  // Allowed with prompting: the dialog decides.
  f.dialogs->overwrites = {{Answer::Skip, false}, {Answer::Overwrite, false}};
  // Scripted answers are used up in order. Skip gives false and Overwrite gives true. Neither
  // answer sets "All", so the second call asks again.
  EXPECT_FALSE(MayWriteFile(f.state, existing, true, true, false, false));
  EXPECT_TRUE(MayWriteFile(f.state, existing, true, true, false, false));
  ASSERT_EQ(f.dialogs->count("overwrite"), 2u);
  // Each recorded question is "kind|message", and the message holds the full path of the existing
  // file.
  EXPECT_EQ(f.dialogs->asked[0], "overwrite|File " + existing + " already exists!");
  // Check mode only tells whether the file exists.
  EXPECT_TRUE(MayWriteFile(f.state, existing, false, false, true, false));
  // In check mode the result is only whether the file exists, so a missing file gives false even
  // with permission and prompting set.
  EXPECT_FALSE(MayWriteFile(f.state, (f.dir / "none").string(), true, true, true, false));
}

TEST(Overwrite, AllAppliesToLaterFilesAndFoldersButNotAgainstTheirPermission) {
  Fixture f("ow-all");
  std::string a = f.file("a.asp"), b = f.file("b.asp"), c = f.file("c.asp");
  std::filesystem::create_directory(f.dir / "images");
  // A single scripted answer, Overwrite with "All". The calls after it must not reach the dialog,
  // so the count stays at 1.
  f.dialogs->overwrites = {{Answer::Overwrite, true}};
  EXPECT_TRUE(MayWriteFile(f.state, a, true, true, false, false));
  EXPECT_TRUE(MayWriteFile(f.state, b, true, true, false, false));
  // c has no permission of its own. The remembered "All" does not override that, so c is skipped.
  EXPECT_FALSE(MayWriteFile(f.state, c, false, true, false, false));
  // The remembered choice covers folders as well as files.
  EXPECT_TRUE(MayWriteFolder(f.state, (f.dir / "images").string(), true, true, false, false));
  EXPECT_EQ(f.dialogs->count("overwrite"), 1u);

  Fixture g("ow-skip-all");
  std::string x = g.file("x.asp"), y = g.file("y.asp");
  std::filesystem::create_directory(g.dir / "css");
  // Skip with "All": later existing files and the folder are skipped without asking. A new file is
  // still allowed, because there is nothing to skip.
  g.dialogs->overwrites = {{Answer::Skip, true}};
  EXPECT_FALSE(MayWriteFile(g.state, x, true, true, false, false));
  EXPECT_FALSE(MayWriteFile(g.state, y, true, true, false, false));
  EXPECT_FALSE(MayWriteFolder(g.state, (g.dir / "css").string(), true, true, false, false));
  EXPECT_TRUE(MayWriteFile(g.state, (g.dir / "new").string(), true, true, false, false));
  EXPECT_EQ(g.dialogs->count("overwrite"), 1u);
  EXPECT_EQ(g.dialogs->asked[0].rfind("overwrite|File ", 0), 0u);
  // The next loop starts without a remembered choice and asks again.
  g.state = OverwriteState{};
  EXPECT_FALSE(MayWriteFile(g.state, x, true, true, false, false));
  EXPECT_EQ(g.dialogs->count("overwrite"), 2u);
}

TEST(Overwrite, CancelRaisesTheCancellationError) {
  Fixture f("ow-cancel");
  std::string a = f.file("a.asp");
  // Cancel raises AutoError -1 and also stores the same text in engine().ProjErr.
  f.dialogs->overwrites = {{Answer::Cancel, false}};
  try {
    MayWriteFile(f.state, a, true, true, false, false);
    FAIL() << "no error raised";
  } catch (const AutoError& e) {
    EXPECT_EQ(e.number(), -1);
    EXPECT_EQ(e.description(), "Generation cancelled by user!");
    EXPECT_EQ(engine().ProjErr, "Generation cancelled by user!");
  }
  // ProjErr is shared engine state, so it is cleared to let later tests start without a message.
  engine().ProjErr.clear();
}

TEST(Overwrite, BackupsKeepThePreviousFileOrFolder) {
  Fixture f("ow-backup");
  std::string list = f.file("list.asp", "previous");
  test::writeFile(f.dir / "list.asp.bak", "older backup");
  // With permission, no prompt and backup set, the current content is copied to the name plus
  // ".bak" before writing is allowed. The older backup is replaced, so the .bak file ends up
  // holding "previous".
  EXPECT_TRUE(MayWriteFile(f.state, list, true, false, false, true));
  EXPECT_EQ(test::readFile(f.dir / "list.asp.bak"), "previous");
  // A new file needs no backup.
  EXPECT_TRUE(MayWriteFile(f.state, (f.dir / "fresh.asp").string(), true, false, false, true));
  // No file existed, so no backup was made.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "fresh.asp.bak"));

  std::filesystem::create_directories(f.dir / "images");
  test::writeFile(f.dir / "images" / "a.gif", "A");
  std::filesystem::create_directories(f.dir / "images.bak");
  test::writeFile(f.dir / "images.bak" / "stale.gif", "S");
  // A folder backup replaces the whole ".bak" folder. The new copy holds a.gif, and stale.gif from
  // the old backup is gone.
  EXPECT_TRUE(MayWriteFolder(f.state, (f.dir / "images").string(), true, false, false, true));
  EXPECT_EQ(test::readFile(f.dir / "images.bak" / "a.gif"), "A");
  EXPECT_FALSE(std::filesystem::exists(f.dir / "images.bak" / "stale.gif"));
}

TEST(Overwrite, AFailureWarnsAndSkipsTheItem) {
  Fixture f("ow-fail");
  std::string list = f.file("list.asp");
  // The backup cannot be written: a folder stands where list.asp.bak goes.
  std::filesystem::create_directories(f.dir / "list.asp.bak" / "x");
  // The failure is not raised. The item is skipped, and a single message box starting with "Error
  // in open" and the quoted path is shown.
  EXPECT_FALSE(MayWriteFile(f.state, list, true, false, false, true));
  ASSERT_EQ(f.dialogs->count("box"), 1u);
  EXPECT_EQ(f.dialogs->asked[0].rfind("box|Error in open \"" + list + "\", description:", 0), 0u);
}
