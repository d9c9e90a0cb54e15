// Paths as texts: either separator splits, "/" joins, and text files read as UTF-8.
#include <gtest/gtest.h>

#include "support/path_text.h"
#include "test_env.h"

using namespace vareru;

// joinPath adds "/" only when the first part does not already end in either separator, and an
// empty first part gives the second part alone. folderPart keeps the trailing separator, and
// diskPath turns backslashes into slashes.
TEST(PathText, EitherSeparatorSplitsAndSlashJoins) {
  EXPECT_EQ(joinPath("a", "b"), "a/b");
  EXPECT_EQ(joinPath("a/", "b"), "a/b");
  EXPECT_EQ(joinPath("C:\\x\\", "b"), "C:\\x\\b");
  EXPECT_EQ(joinPath("", "b"), "b");
  EXPECT_EQ(folderPart("C:\\code\\list.xml"), "C:\\code\\");
  EXPECT_EQ(folderPart("/code/list.xml"), "/code/");
  EXPECT_EQ(folderPart("list.xml"), "");
  EXPECT_EQ(fileNamePart("a\\b/c.zip"), "c.zip");
  EXPECT_EQ(diskPath("a\\b/c").string(), "a/b/c");
}

TEST(PathText, TextFilesReadAsUtf8) {
  const auto dir = test::freshDir("path_text");
  // The first file starts with a UTF-8 byte order mark, and the second holds bytes that are not
  // valid UTF-8.
  test::writeFile(dir / "bom.txt", "\xEF\xBB\xBFok \xC3\xBC");
  test::writeFile(dir / "ansi.txt", "caf\xE9 \x80");
  EXPECT_EQ(readTextFile((dir / "bom.txt").string()), "ok \xC3\xBC");
  // Without a byte order mark, text that is not UTF-8 is read as Windows-1252, so 0xE9 becomes "é"
  // and 0x80 becomes "€".
  EXPECT_EQ(readTextFile((dir / "ansi.txt").string()), "caf\xC3\xA9 \xE2\x82\xAC");  // Windows-1252
  EXPECT_EQ(readTextFile((dir / "none.txt").string()), std::nullopt);
  EXPECT_EQ(readTextFile(dir.string()), std::nullopt);  // a folder is no file
}
