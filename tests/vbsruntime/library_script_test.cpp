// `vareru run` runs a script that uses the whole runtime library (host arguments and standard
// input, dialogs without a terminal, text, math, dates, formats, arrays, dynamic code,
// Dictionary, RegExp, FileSystemObject) and prints what library.out holds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_env.h"

namespace {

std::filesystem::path scripts() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbsruntime/scripts"; }

TEST(LibraryScript, RunsUnderTheCommandLineHostWithTheExpectedOutput) {
  auto dir = vareru::test::freshDir("library_script");
  std::string errFile = (dir / "stderr.txt").string();
  std::string cmd = "cd " + scripts().string() + " && " + VARERU_TOOL +
                    " run library.vbs /mode:report /quiet first second < library.in 2>" + errFile;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // VARERU_UPDATE_SCRIPTS=1 rewrites library.out from what the script prints now.
  if (std::getenv("VARERU_UPDATE_SCRIPTS")) vareru::test::writeFile(scripts() / "library.out", out);
  EXPECT_EQ(out, vareru::test::readFile(scripts() / "library.out"));
  EXPECT_EQ(vareru::test::readFile(errFile), "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
