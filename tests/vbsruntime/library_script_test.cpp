// `vareru run` runs a script that uses the whole runtime library (host arguments and standard
// input, dialogs without a terminal, text, math, dates, formats, arrays, dynamic code,
// Dictionary, RegExp, FileSystemObject) and prints what library.out holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "expected_output.h"
#include "tool_run.h"

namespace {

std::filesystem::path scripts() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbsruntime/scripts"; }

TEST(LibraryScript, RunsUnderTheCommandLineHostWithTheExpectedOutput) {
  vareru::test::ToolRun r = vareru::test::runTool({"run", "library.vbs", "/mode:report", "/quiet", "first", "second"},
                                                  {.workDir = scripts(), .input = scripts() / "library.in"});
  vareru::test::recordActual(scripts() / "library.out", r.out);
  EXPECT_EQ(r.out, vareru::test::readFile(scripts() / "library.out"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit, 0);
}

}  // namespace
