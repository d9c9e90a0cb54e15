// `vareru run`: the command-line host runs a script, prints its output and errors, and exits
// with the script's code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "test_env.h"

namespace {

struct Result {
  std::string out;
  std::string err;
  int code = -1;
};

Result runTool(const std::string& args) {
  auto dir = vareru::test::freshDir("run_command");
  std::string errFile = (dir / "stderr.txt").string();
  std::string cmd = std::string(VARERU_TOOL) + " run " + args + " 2>" + errFile;
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = vareru::test::readFile(errFile);
  return r;
}

std::filesystem::path scripts() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbscript/scripts"; }

TEST(RunCommand, RunsAScriptThatUsesEveryStatement) {
  Result r = runTool((scripts() / "statements.vbs").string());
  std::string expected = vareru::test::readFile(scripts() / "statements.out");
  expected.erase(expected.rfind("! quit"));
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 3);
}

TEST(RunCommand, ReportsErrorsWithPlaceNumberAndText) {
  auto dir = vareru::test::freshDir("run_errors");
  auto runtime = dir / "runtime.vbs";
  vareru::test::writeFile(runtime, "WScript.Echo \"before\"\n  x = 1 / 0\nWScript.Echo \"after\"\n");
  Result r = runTool(runtime.string());
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, runtime.string() + "(2, 3) VBScript runtime error 11: Division by zero\n");
  EXPECT_EQ(r.code, 1);

  auto syntax = dir / "syntax.vbs";
  vareru::test::writeFile(syntax, "WScript.Echo \"never\"\nIf x Then\n");
  r = runTool(syntax.string());
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, syntax.string() + "(3, 1) VBScript compilation error 1014: Expected 'End'\n");
  EXPECT_EQ(r.code, 1);
}

TEST(RunCommand, GivesTheScriptItsArgumentsAndStreams) {
  auto dir = vareru::test::freshDir("run_args");
  auto file = dir / "args.vbs";
  vareru::test::writeFile(file,
                          "Dim a : For Each a In WScript.Arguments : WScript.StdOut.Write a & \";\" : Next\n"
                          "WScript.StdOut.WriteLine WScript.Arguments.Count & WScript.Arguments(1)\n"
                          "WScript.StdErr.WriteLine WScript.ScriptName\n"
                          "WScript.Echo WScript.ScriptFullName = \"" + file.string() + "\", 1, \"x\"\n"
                          "WScript.Quit\n");
  Result r = runTool(file.string() + " first --second");
  EXPECT_EQ(r.out, "first;--second;2--second\n-1 1 x\n");
  EXPECT_EQ(r.err, "args.vbs\n");
  EXPECT_EQ(r.code, 0);
}

}  // namespace
