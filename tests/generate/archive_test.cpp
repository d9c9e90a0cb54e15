// Unpacking packages: what a good archive gives, and every hostile or damaged archive refused
// with a message naming it and the entry, without writing anything.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "generate/archive_extractor.h"
#include "test_env.h"
#include "zip_builder.h"

// environ is passed to posix_spawnp so that cmake runs with the test's own environment.
extern char** environ;

using namespace vareru;
namespace fs = std::filesystem;

namespace {

// The files below a folder, as "relative/path=content" lines in order.
std::string listing(const fs::path& root) {
  // Folders end in a slash and files carry their content, and the sort removes any dependence on
  // iteration order. A missing root reads as "(none)", which the refusal cases use to show that
  // nothing was created.
  std::vector<std::string> lines;
  if (!fs::exists(root)) return "(none)";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    lines.push_back(e.is_directory() ? rel + "/" : rel + "=" + test::readFile(e.path()));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Zips the files of folder `from` with `cmake -E tar` (libarchive), which streams each entry
// with a data descriptor after it, as many archivers do; false when it cannot run.
bool zipWithCMake(const fs::path& from, const fs::path& zip, std::vector<std::string> files) {
  // The "--" ends the options so no file name is read as one. The file names are relative to the
  // folder the child changes into before it runs.
  std::vector<std::string> words{"cmake", "-E", "tar", "cf", zip.string(), "--format=zip", "--"};
  words.insert(words.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, from.c_str());
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "cmake", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // A failed spawn or a failed wait returns false, and so does any end other than a normal exit
  // with status 0.
  if (spawned != 0 || waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(Archive, UnpacksArchivesStreamedWithDataDescriptors) {
  auto dir = test::freshDir("zip-streamed");
  fs::create_directories(dir / "src" / "inc");
  test::writeFile(dir / "src" / "control.xml", "<c/>");
  test::writeFile(dir / "src" / "inc" / "app.asp", std::string(5000, 'a'));
  // The ASSERT stops the test when cmake cannot build the archive. The listing expects an inc/
  // folder for the nested entry.
  ASSERT_TRUE(zipWithCMake(dir / "src", dir / "pkg.zip", {"control.xml", "inc/app.asp"}));
  ArchiveExtractor().extract(dir / "pkg.zip", dir / "out");
  EXPECT_EQ(listing(dir / "out"), "control.xml=<c/>\ninc/\ninc/app.asp=" + std::string(5000, 'a') + "\n");
}

TEST(Archive, UnpacksFilesAndFoldersReplacingOldOnes) {
  auto dir = test::freshDir("zip-good");
  // The entry names mix forms that the extractor normalizes: a folder entry with a trailing slash,
  // a backslash separator that becomes css/site.css, and a leading ./ dropped from lang.xml.
  test::writeZip(dir / "pkg.zip", {{"control.xml", "<c/>"},
                                   {"images/", "", true},
                                   {"images/icons/a.gif", "GIF"},
                                   {"css\\site.css", "body{}"},
                                   {"./lang.xml", "<l/>"}});
  // The out folder already holds a stale control.xml, which the archive's copy replaces, and
  // keep.txt, which is not in the archive and survives.
  fs::create_directories(dir / "out");
  test::writeFile(dir / "out" / "control.xml", "stale");
  test::writeFile(dir / "out" / "keep.txt", "mine");
  ArchiveExtractor().extract(dir / "pkg.zip", dir / "out");
  EXPECT_EQ(listing(dir / "out"),
            "control.xml=<c/>\ncss/\ncss/site.css=body{}\nimages/\nimages/icons/\nimages/icons/a.gif=GIF\n"
            "keep.txt=mine\nlang.xml=<l/>\n");
}

TEST(Archive, RefusesHostileArchivesAndWritesNothing) {
  struct Case {
    const char* label;
    std::vector<test::ZipEntry> entries;
    ArchiveLimits limits;
    const char* message;  // part of the message after the archive's name
  } cases[] = {
      {"absolute", {{"ok.txt", "x"}, {"/etc/evil", "x"}}, {}, "the entry \"/etc/evil\" would be written outside"},
      {"dotdot", {{"ok.txt", "x"}, {"a/../../evil", "x"}}, {}, "the entry \"a/../../evil\" would be written outside"},
      {"backslash-dotdot", {{"a\\..\\..\\evil", "x"}}, {}, "would be written outside"},
      {"drive", {{"C:/evil.txt", "x"}}, {}, "the entry \"C:/evil.txt\" would be written outside"},
      {"symlink", {{"ok.txt", "x"}, {"link", "/etc/passwd", false, S_IFLNK | 0777}}, {}, "the entry \"link\" is a symbolic link"},
      {"fifo", {{"pipe", "", false, S_IFIFO | 0644}}, {}, "is not a plain file or folder"},
      {"entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {2, 1000}, "holds 3 entries, more than the 2"},
      {"bomb", {{"a", std::string(600, 'z')}, {"b", std::string(600, 'z')}}, {100, 1000}, "expands to more than the 1000 bytes"},
  };
  // The two limits cap the entry count and the total expanded bytes, as the messages show: 3
  // entries exceed a cap of 2, and 600+600=1200 bytes exceed 1000. Every refusal must quote the
  // archive path and leave no out folder, even when a good entry comes before the bad one.
  for (const Case& c : cases) {
    auto dir = test::freshDir(std::string("zip-") + c.label);
    test::writeZip(dir / "bad.zip", c.entries);
    try {
      ArchiveExtractor(c.limits).extract(dir / "bad.zip", dir / "out");
      ADD_FAILURE() << c.label << ": not refused";
    } catch (const ArchiveError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("\"" + (dir / "bad.zip").string() + "\""), std::string::npos) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << c.label << ": " << m;
    }
    EXPECT_EQ(listing(dir / "out"), "(none)") << c.label;
  }
}

TEST(Archive, DamagedOrMissingArchivesAndBlockedPathsFailClearly) {
  auto dir = test::freshDir("zip-damaged");
  // The file begins like a zip archive, but the rest is plain text, so extraction must throw
  // ArchiveError.
  test::writeFile(dir / "junk.zip", "PK\x03\x04 this is not really a zip archive at all");
  EXPECT_THROW(ArchiveExtractor().extract(dir / "junk.zip", dir / "out"), ArchiveError);
  EXPECT_THROW(ArchiveExtractor().extract(dir / "missing.zip", dir / "out"), ArchiveError);

  // A truncated archive: the start of a good one.
  test::writeZip(dir / "good.zip", {{"a.txt", std::string(5000, 'a')}});
  std::string bytes = test::readFile(dir / "good.zip");
  // Half of a valid archive loses its end, where the central directory lies, so the cut file must
  // be refused.
  test::writeFile(dir / "cut.zip", bytes.substr(0, bytes.size() / 2));
  EXPECT_THROW(ArchiveExtractor().extract(dir / "cut.zip", dir / "out"), ArchiveError);

  // A symbolic link already in the work folder is not followed.
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "out2");
  // out2/sub is a link to elsewhere. Writing sub/file.txt through it would land outside the work
  // folder, so extraction must stop and leave elsewhere empty.
  fs::create_directory_symlink(dir / "elsewhere", dir / "out2" / "sub");
  test::writeZip(dir / "sub.zip", {{"sub/file.txt", "x"}});
  try {
    ArchiveExtractor().extract(dir / "sub.zip", dir / "out2");
    ADD_FAILURE() << "extracted through a symbolic link";
  } catch (const ArchiveError& e) {
    EXPECT_NE(std::string(e.what()).find("is a symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(Archive, SafeEntryPaths) {
  // Accepted names come back as relative paths with forward slashes. Empty components, ./ and
  // trailing slashes drop out, so "./" alone gives an empty path.
  EXPECT_EQ(safeEntryPath("a/b\\c.txt")->string(), "a/b/c.txt");
  EXPECT_EQ(safeEntryPath("./a//b/")->string(), "a/b");
  EXPECT_EQ(safeEntryPath("./")->string(), "");
  // Dots are refused only as a whole component, so a..b is an ordinary name.
  EXPECT_EQ(safeEntryPath("a..b/c")->string(), "a..b/c");
  // Each of these yields a value that tests false: a leading slash or backslash, .. as a component
  // even at the end, or a drive letter with a colon.
  for (const char* bad : {"/a", "\\a", "..", "a/..", "d:x", "Z:\\x"}) EXPECT_FALSE(safeEntryPath(bad)) << bad;
}
