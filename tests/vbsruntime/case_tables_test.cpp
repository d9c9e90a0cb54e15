// Runs the case tables in cases/. Each line of a table is one case:
//
//   expression => expected        the expression's value shown as "[TypeName] text", or
//                                 "ERR <number>" when evaluating it raises an error
//   !statement                    run for its effect (setting up the cases after it)
//   # comment
//
// The cases of one table run in order in one script engine, so statements set up objects and
// variables for the expressions that follow. Values are shown by a script function: arrays as
// "[Array] (|a|b)", objects as "[Object TypeName]", Null as "[Null]".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/ag_properties.h"
#include "core/class_factory.h"
#include "vbscript/host/script_control.h"
#include "expected_output.h"
#include "test_env.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

std::filesystem::path caseDir() { return std::filesystem::path(VARERU_SOURCE_DIR) / "tests/vbsruntime/cases"; }

constexpr const char* kShow =
    "Function vareruShow(v)\n"
    " If IsArray(v) Then\n"
    "  Dim s, i: s = \"(\"\n"
    "  For i = LBound(v) To UBound(v): s = s & \"|\" & v(i): Next\n"
    "  vareruShow = \"[Array] \" & s & \")\"\n"
    " ElseIf IsObject(v) Then\n"
    "  vareruShow = \"[Object \" & TypeName(v) & \"]\"\n"
    " ElseIf IsNull(v) Then\n"
    "  vareruShow = \"[Null]\"\n"
    " Else\n"
    "  vareruShow = \"[\" & TypeName(v) & \"] \" & v\n"
    " End If\n"
    "End Function\n";

constexpr std::string_view kArrow = " => ";

std::string evaluate(ScriptControl& sc, const std::string& expr) {
  try {
    return toString(sc.Eval("vareruShow(" + expr + ")"));
  } catch (const AutoError&) {
    return "ERR " + std::to_string(sc.Error().Number);
  }
}

std::string run(ScriptControl& sc, const std::string& statement) {
  try {
    sc.AddCode(statement);
    return std::string();
  } catch (const AutoError&) {
    return "ERR " + std::to_string(sc.Error().Number);
  }
}

// Runs a table and returns it with every expected result replaced by the actual one.
std::string runTable(const std::string& table) {
  // CreateObject reaches the host's classes through the factory the host gives the engine.
  static const ClassFactory hostClasses({{"AGProperties", []() -> Ref<AutoObject> { return makeRef<AGProperties>(); }}});
  ScriptControl sc;
  sc.setClassFactory(&hostClasses);
  sc.AddCode(kShow);
  std::istringstream in(table);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      out << line << '\n';
      continue;
    }
    size_t arrow = line.rfind(kArrow);
    std::string code = line.substr(0, arrow);
    if (code[0] == '!') {
      std::string r = run(sc, code.substr(1));
      out << code << (r.empty() ? "" : std::string(kArrow) + r) << '\n';
    } else {
      out << code << kArrow << evaluate(sc, code) << '\n';
    }
  }
  return out.str();
}

class CaseTable : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseTable, GivesTheExpectedResults) {
  auto file = caseDir() / (GetParam() + ".txt");
  std::string expected = test::readFile(file);
  std::string actual = runTable(expected);
  test::recordActual(file, actual);
  // Compare line by line, so a failure names the case.
  std::istringstream e(expected), a(actual);
  std::string el, al;
  int n = 0;
  while (std::getline(e, el)) {
    ++n;
    std::getline(a, al);
    EXPECT_EQ(al, el) << file.filename().string() << ':' << n;
  }
}

std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(caseDir()))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Tables, CaseTable, ::testing::ValuesIn(tableNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
