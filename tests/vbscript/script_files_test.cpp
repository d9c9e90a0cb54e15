// Runs every script in scripts/ and compares what it writes with the .out file beside it.
// A script that ends in an error writes a last line "! <number>: <description> (<line>, <column>)".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "vbscript/host/script_control.h"
#include "vbscript/host/wscript.h"
#include "expected_output.h"
#include "test_env.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

std::filesystem::path scriptDir() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbscript/scripts"; }

std::string runScriptFile(const std::filesystem::path& file) {
  std::ostringstream out;
  ScriptControl sc;
  // Each script gets a fresh engine and a WScript object with the arguments "one" and "two". Its
  // output and error streams both go to out, so everything lands in one string in the order it was
  // written.
  sc.AddObject("WScript", makeRef<WScriptObject>(file.string(), std::vector<std::string>{"one", "two"}, out, out));
  try {
    // Adding the code also runs its top-level statements. A QuitRequest or an AutoError ends the
    // run with one last "!" line.
    sc.AddCode(test::readFile(file));
  } catch (const QuitRequest& q) {
    out << "! quit " << q.code << '\n';
  } catch (const AutoError&) {
    const ScriptErrorInfo& e = sc.Error();
    out << "! " << e.Number << ": " << e.Description << " (" << e.Line << ", " << e.Column << ")\n";
  }
  return out.str();
}

class ScriptFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptFile, WritesExpectedOutput) {
  auto vbs = scriptDir() / (GetParam() + ".vbs");
  auto expected = scriptDir() / (GetParam() + ".out");
  std::string actual = runScriptFile(vbs);
  // Without a .out file the test stops here, before anything is recorded or compared.
  ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
  test::recordActual(expected, actual);
  EXPECT_EQ(actual, test::readFile(expected));
}

// The stems are sorted, and they also become the test names, so they must be names that gtest
// accepts.
std::vector<std::string> scriptNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scriptDir()))
    if (entry.path().extension() == ".vbs") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFile, ::testing::ValuesIn(scriptNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
