// Atomic replacement of a file: what happens to links, owners, modes and nodes that are not
// regular files, and the temporary files a killed writer leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "support/atomic_file.h"
#include "test_env.h"

using namespace vareru;
namespace fs = std::filesystem;
using vareru::test::readFile;
using vareru::test::writeFile;

namespace {

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// The message of the FileWriteError a write raises, or "" when it raises none.
std::string writeError(const fs::path& p, std::string_view data) {
  try {
    writeFileAtomically(p, data);
  } catch (const FileWriteError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(AtomicFile, SymbolicLinksAreFollowedToTheFileTheyName) {
  auto dir = test::freshDir("atomic-links");
  fs::create_directories(dir / "real");
  writeFile(dir / "real" / "store.reg", "old");
  fs::create_symlink("real/store.reg", dir / "direct");     // relative to the link's folder
  fs::create_symlink(dir / "direct", dir / "chained");      // a link to a link
  fs::create_symlink("real/absent.reg", dir / "dangling");  // names a file not made yet

  writeFileAtomically(dir / "chained", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "chained"));
  EXPECT_TRUE(fs::is_symlink(dir / "direct"));
  EXPECT_EQ(readFile(dir / "real" / "store.reg"), "new");

  writeFileAtomically(dir / "dangling", "made");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(readFile(dir / "real" / "absent.reg"), "made");
  EXPECT_EQ(filesIn(dir / "real"), (std::vector<std::string>{"absent.reg", "store.reg"}));
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chained", "dangling", "direct", "real"}));

  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  EXPECT_NE(writeError(dir / "loop-a", "x").find("loop-a"), std::string::npos);
}

TEST(AtomicFile, KeepsModeOwnerAndGroup) {
  auto dir = test::freshDir("atomic-owner");
  auto file = dir / "p.xml";
  writeFile(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  writeFileAtomically(file, "new");
  EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);

  // A new file gets the mode asked for, or the usual one.
  writeFileAtomically(dir / "private", "x", {0600});
  EXPECT_EQ(statOf(dir / "private").st_mode & 07777, 0600u);

  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  // Root writing a file that belongs to someone else leaves it theirs.
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(file.c_str(), 02755), 0);
  writeFileAtomically(file, "newer");
  struct stat st = statOf(file);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02755u);
  EXPECT_EQ(readFile(file), "newer");
}

TEST(AtomicFile, RefusesWhatIsNotARegularFile) {
  auto dir = test::freshDir("atomic-nodes");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directories(dir / "folder" / "inside");
  fs::create_symlink("fifo", dir / "to-fifo");
  std::vector<fs::path> targets = {dir / "fifo", dir / "folder", dir / "to-fifo"};
  // A device node like /dev/full or /dev/null, where the system lets us make one.
  if (::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) targets.push_back(dir / "full");
  for (const auto& t : targets) {
    std::string message = writeError(t, "x");
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << t << ": " << message;
  }
  EXPECT_TRUE(S_ISFIFO(statOf(dir / "fifo").st_mode));
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
  if (targets.size() == 4) {
    EXPECT_TRUE(S_ISCHR(statOf(dir / "full").st_mode));
  }
  for (const auto& name : filesIn(dir)) EXPECT_EQ(name.find(".vareru-"), std::string::npos) << name;
}

TEST(AtomicFile, AHardLinkKeepsTheOldContent) {
  auto dir = test::freshDir("atomic-hardlink");
  writeFile(dir / "a", "old");
  fs::create_hard_link(dir / "a", dir / "b");
  writeFileAtomically(dir / "a", "new");
  EXPECT_EQ(readFile(dir / "a"), "new");
  EXPECT_EQ(readFile(dir / "b"), "old");
}

TEST(AtomicFile, StaleTemporariesAreTheWritersOwnOnly) {
  auto dir = test::freshDir("atomic-stale");
  for (const char* name : {".user.reg.vareru-Ab3dE9", ".user.reg.vareru-short", ".user.reg.backup1",
                           ".other.reg.vareru-Ab3dE9", "user.reg"})
    writeFile(dir / name, "x");
  fs::create_directories(dir / ".user.reg.vareru-folder");
  removeStaleTemporaries(dir / "user.reg");
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{".other.reg.vareru-Ab3dE9", ".user.reg.backup1",
                                                    ".user.reg.vareru-folder", ".user.reg.vareru-short", "user.reg"}));
}
