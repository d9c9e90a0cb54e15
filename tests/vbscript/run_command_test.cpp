// `vareru run`: the command-line host runs a script, prints its output and errors, and exits
// with the script's code.
#include <gtest/gtest.h>

#include <filesystem>

#include "tool_run.h"

namespace {

using vareru::test::ToolRun;

// Puts the subcommand "run" in front of the given words, so run({"a.vbs", "x"}) calls runTool with
// {"run", "a.vbs", "x"}.
ToolRun run(std::vector<std::string> args) {
  args.insert(args.begin(), "run");
  return vareru::test::runTool(args);
}

std::filesystem::path scripts() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbscript/scripts"; }

TEST(RunCommand, RunsAScriptThatUsesEveryStatement) {
  ToolRun r = run({(scripts() / "statements.vbs").string()});
  std::string expected = vareru::test::readFile(scripts() / "statements.out");
  // The .out file ends with the "! quit <code>" line that the in-process runner writes, but the
  // tool reports the quit through its exit status instead. Everything from the last "! quit"
  // onward is therefore cut before comparing. If the marker were absent, rfind would give npos and
  // erase would throw std::out_of_range.
  expected.erase(expected.rfind("! quit"));
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit, 3);
}

TEST(RunCommand, ReportsErrorsWithPlaceNumberAndText) {
  auto dir = vareru::test::freshDir("run_errors");
  auto runtime = dir / "runtime.vbs";
  // The second line is indented by two spaces, so the division starts at column 3.
  vareru::test::writeFile(runtime, "WScript.Echo \"before\"\n  x = 1 / 0\nWScript.Echo \"after\"\n");
  ToolRun r = run({runtime.string()});
  EXPECT_EQ(r.out, "before\n");
  // Running stops at the first runtime error, so "after" is never printed. The message takes the
  // form path(line, column), then the kind of error, its number and its text, and the exit status
  // is 1.
  EXPECT_EQ(r.err, runtime.string() + "(2, 3) VBScript runtime error 11: Division by zero\n");
  EXPECT_EQ(r.exit, 1);

  auto syntax = dir / "syntax.vbs";
  // The file ends inside an open If, so compilation fails before any statement runs and "never" is
  // not echoed. The error is placed at (3, 1), the empty line after the final newline, where End
  // was still expected.
  vareru::test::writeFile(syntax, "WScript.Echo \"never\"\nIf x Then\n");
  r = run({syntax.string()});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, syntax.string() + "(3, 1) VBScript compilation error 1014: Expected 'End'\n");
  EXPECT_EQ(r.exit, 1);
}

TEST(RunCommand, GivesTheScriptItsArgumentsAndStreams) {
  auto dir = vareru::test::freshDir("run_args");
  auto file = dir / "args.vbs";
  // Each argument is written with a ";" after it. Next come the count and Arguments(1) with
  // nothing between them, then the script name on standard error. Echo joins its three arguments
  // with spaces. The comparison is True, and Echo shows it as -1. Quit with no code gives exit 0.
  vareru::test::writeFile(file,
                          "Dim a : For Each a In WScript.Arguments : WScript.StdOut.Write a & \";\" : Next\n"
                          "WScript.StdOut.WriteLine WScript.Arguments.Count & WScript.Arguments(1)\n"
                          "WScript.StdErr.WriteLine WScript.ScriptName\n"
                          "WScript.Echo WScript.ScriptFullName = \"" + file.string() + "\", 1, \"x\"\n"
                          "WScript.Quit\n");
  ToolRun r = run({file.string(), "first", "--second"});
  // Trace: "first;--second;" from the loop, then "2" as the count and "--second" as Arguments(1),
  // which shows that the index starts at 0.
  EXPECT_EQ(r.out, "first;--second;2--second\n-1 1 x\n");
  // ScriptName is only the file name, without its folder.
  EXPECT_EQ(r.err, "args.vbs\n");
  EXPECT_EQ(r.exit, 0);
}

TEST(RunCommand, ArgumentsAfterADoubleDashAndTheHelpThatSaysSo) {
  auto dir = vareru::test::freshDir("run_dashes");
  auto file = dir / "args.vbs";
  vareru::test::writeFile(file, "Dim a : For Each a In WScript.Arguments : WScript.StdOut.Write \"[\" & a & \"]\" : Next\n");
  // The first "--" belongs to the tool and is not passed on, so the script sees only a and b.
  ToolRun r = run({file.string(), "--", "a", "b"});
  EXPECT_EQ(r.out, "[a][b]");
  r = run({file.string(), "--", "--help", "--", "x"});  // only the first "--" is the tool's
  EXPECT_EQ(r.out, "[--help][--][x]");
  EXPECT_EQ(r.exit, 0);
  // Help exits with 0, and its text shows the "--" form for giving a script an argument like
  // --help.
  r = run({"--help"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_NE(r.out.find("Script arguments"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("vareru run script.vbs -- --help"), std::string::npos) << r.out;
}

TEST(RunCommand, WhatIsNotAScriptFileFails) {
  auto dir = vareru::test::freshDir("run_not_a_file");
  // A folder is refused with exit 2, which is kept apart from the 1 used for script errors, and
  // nothing reaches standard output.
  ToolRun r = run({dir.string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
  r = run({(dir / "missing.vbs").string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
}

TEST(RunCommand, ReadsScriptsSavedAsUtf16) {
  auto dir = vareru::test::freshDir("run_utf16");
  // WScript.Echo "Grüße €" & 1, saved by a Windows editor as "Unicode" (UTF-16 LE) and as
  // "Unicode big endian", each with its byte order mark, and as UTF-8 with a mark.
  const std::u16string code = u"WScript.Echo \"Gr\u00fc\u00dfe \u20ac\" & 1\r\n";
  // These are the byte order marks of UTF-16 little endian and big endian.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  // Each UTF-16 unit is split into its low and high byte, in the order of each endianness. For
  // example, U+20AC adds AC 20 to le and 20 AC to be. Every character here is a single unit.
  for (char16_t c : code) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8);
    be += static_cast<char>(c & 0xFF);
  }
  const std::pair<const char*, std::string> files[] = {
      {"le.vbs", le}, {"be.vbs", be}, {"bom8.vbs", "\xEF\xBB\xBFWScript.Echo \"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\" & 1\r\n"}};
  for (const auto& [name, bytes] : files) {
    vareru::test::writeFile(dir / name, bytes);
    ToolRun r = run({(dir / name).string()});
    // Whatever the file's encoding, the output is UTF-8, and the 1 is joined straight on without a
    // space.
    EXPECT_EQ(r.out, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "1\n") << name << ": " << r.err;
    EXPECT_EQ(r.exit, 0) << name;
  }
}

TEST(RunCommand, AnOutputThatCannotBeWrittenFailsTheRun) {
  // Every write to /dev/full fails, so the test is skipped where that device does not exist.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto dir = vareru::test::freshDir("run_full");
  auto file = dir / "echo.vbs";
  vareru::test::writeFile(file, "WScript.Echo \"hello\"\n");
  // There are three runs that write to standard output: a script, the run command's help, and the
  // top-level version.
  const std::vector<std::string> runs[] = {{"run", file.string()}, {"run", "--help"}, {"--version"}};
  for (const auto& args : runs) {
    // The tool's standard output is sent to /dev/full.
    vareru::test::ToolRun r = vareru::test::runTool(args, {.output = "/dev/full"});
    // Every run must fail, but only the run command's runs are checked for the message text.
    EXPECT_NE(r.exit, 0) << args.back();
    if (args.front() == "run") {
      EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << args.back();
    }
  }
}

}  // namespace
