// Compile errors (number, line, column) and run-time errors (number, text, line) as the
// script-control interface reports them.
#include <gtest/gtest.h>

#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// Line and column are 1-based. "x = " has four characters, so column 5 points just past its end,
// where the expression is missing.
struct ErrorCase {
  const char* code;
  int32_t number;
  int32_t line;
  int32_t column;
};

void expectError(const ErrorCase& c) {
  // Each case gets a fresh control, and Error() still holds the details after AddCode has thrown.
  ScriptControl sc;
  EXPECT_THROW(sc.AddCode(c.code), AutoError) << c.code;
  EXPECT_EQ(sc.Error().Number, c.number) << c.code;
  EXPECT_EQ(sc.Error().Line, c.line) << c.code;
  EXPECT_EQ(sc.Error().Column, c.column) << c.code;
}

TEST(CompileErrors, ReportNumberLineAndColumn) {
  const ErrorCase cases[] = {
      {"x = ", 1023, 1, 5},
      {"If x Then\ny = 1\n", 1014, 3, 1},
      {"For i = 1 To 2\n", 1020, 2, 1},
      {"x = 1 +* 2", 1023, 1, 8},
      {"x = (1", 1006, 1, 7},
      {"Do\nLoop Until", 1023, 2, 11},
      {"While x\n", 1018, 2, 1},
      {"Select Case x\nCase 1\n", 1014, 3, 1},
      {"x = \"abc", 1033, 1, 5},
      {"x = 1 2", 1025, 1, 7},
      {"Sub f\nEnd Function", 1016, 2, 5},
      {"Function f\nEnd Sub", 1015, 2, 5},
      {"Exit Do", 1039, 1, 6},
      {"Loop", 1038, 1, 1},
      {"Next", 1055, 1, 1},
      {"x = 1\nOption Explicit", 1042, 2, 1},
      {"Dim a(n)", 1026, 1, 7},
      {"Const c = x", 1045, 1, 11},
      {"f(1, 2)", 1044, 1, 8},
      {"x = Me", 1037, 1, 5},
      {"Property Get p\nEnd Property", 1048, 1, 1},
      {"If x Then\nProperty Let p(v)\nEnd Property\nEnd If", 1048, 2, 1},
      {"Sub a\nSub b\nEnd Sub\nEnd Sub", 1024, 2, 1},  // procedures do not nest
      {"x = 1 End", 1025, 1, 7},  // an End ends a statement only where it closes a block
      {"Class C\nProperty Let p()\nEnd Property\nEnd Class", 1054, 2, 17},
      {"Class C\nSub Class_Initialize(x)\nEnd Sub\nEnd Class", 1053, 2, 1},
      {"Class C\nPublic Default Function a\nEnd Function\nPublic Default Function b\nEnd Function\nEnd Class", 1052, 4, 16},
      {"x = 1 § 2", 1032, 1, 7},
      {"x = &HZZ", 1023, 1, 5},  // no hex digit: "&" joins with a name HZZ, and has no left side
      {"x = &O19", 1031, 1, 8},
      {"x = &H100000000", 1031, 1, 15},
      {"With\nEnd With", 1023, 1, 5},
      {"On Error Goto 1", 1002, 1, 15},
      {"For Each x\nNext", 1046, 1, 11},
      {"x.", 1010, 1, 3},
  };
  for (const ErrorCase& c : cases) expectError(c);
}

TEST(CompileErrors, FillTextWithTheOffendingLine) {
  ScriptControl sc;
  EXPECT_THROW(sc.AddCode("a = 1\r\nb = (2\r\nc = 3"), AutoError);
  EXPECT_EQ(sc.Error().Line, 2);
  EXPECT_EQ(sc.Error().Text, "b = (2");
  EXPECT_EQ(sc.Error().Description, "Expected ')'");
  EXPECT_EQ(sc.Error().Source, "VBScript compilation error");
}

TEST(CompileErrors, BinaryGarbageAndDeepNestingFailCleanly) {
  std::string garbage;
  // Since 7919 is odd, each run of 256 consecutive i yields every byte value once; 4096 bytes is
  // 16 such runs. The only check is that the number falls in the compile range used above, all
  // over 1000.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  ScriptControl sc;
  EXPECT_THROW(sc.AddCode(garbage), AutoError);
  EXPECT_GT(sc.Error().Number, 1000);

  // 100,000 parentheses exceed the nesting limit and are reported as an error instead of
  // exhausting the stack. The same control keeps accepting code after each failed AddCode.
  std::string deep = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_THROW(sc.AddCode(deep), AutoError);
  EXPECT_EQ(sc.Error().Description, "Nesting too deep");
  std::string ifs;
  for (int i = 0; i < 50000; ++i) ifs += "If x Then\n";
  EXPECT_THROW(sc.AddCode(ifs), AutoError);
  EXPECT_EQ(sc.Error().Description, "Nesting too deep");
  std::string calls = "x = ";
  for (int i = 0; i < 50000; ++i) calls += "Abs(";
  // Deep call and member chains are only required to fail with an error; no text is checked.
  EXPECT_THROW(sc.AddCode(calls + "1" + std::string(50000, ')')), AutoError);
  std::string members = "x = a";
  for (int i = 0; i < 50000; ++i) members += ".b";
  EXPECT_THROW(sc.AddCode(members), AutoError);
  std::string huge = "x = " + std::string(5000, '9');
  EXPECT_THROW(sc.AddCode(huge), AutoError);
  // A 5000-digit literal gives the same number as the oversized hex literal above.
  EXPECT_EQ(sc.Error().Number, 1031);
}

TEST(RuntimeErrors, CarryTheLanguageNumbersAndTexts) {
  // Top-level code runs as it is added, so run-time errors are thrown from AddCode.
  const struct {
    const char* code;
    int32_t number;
    const char* text;
  } cases[] = {
      {"x = CInt(\"a\")", 13, "Type mismatch"},
      {"x = 1 / 0", 11, "Division by zero"},
      {"x = 5 Mod 0", 11, "Division by zero"},
      {"x = CInt(40000)", 6, "Overflow"},
      {"x = 2147483647 \\ 1 : x = 4E9 \\ 1", 6, "Overflow"},
      {"Dim a(2) : a(3) = 1", 9, "Subscript out of range"},
      {"Dim a(2) : x = a(1, 1)", 9, "Subscript out of range"},
      {"x = Chr(300)", 5, "Invalid procedure call or argument"},
      {"Dim o : o.Name = 1", 424, "Object required"},
      {"Dim o : Set o = Nothing : x = o.Name", 424, "Object required"},
      {"Dim o : Set o = Nothing : o.Name", 424, "Object required"},
      {"Dim o : Set o = Nothing : o.Name = 1", 424, "Object required"},
      {"Set x = 1", 424, "Object required"},
      {"Class C : End Class\nDim o : Set o = New C : o.Missing", 438, "Object doesn't support this property or method: 'Missing'"},
      {"Set d = CreateObject(\"Scripting.Dictionary\") : d.AddProjj 1", 438,
       "Object doesn't support this property or method: 'AddProjj'"},
      {"Sub f(a) : End Sub\nf 1, 2", 450, "Wrong number of arguments or invalid property assignment"},
      {"Option Explicit\nx = 1", 500, "Variable is undefined: 'x'"},
      {"Sub f : Nowhere 1 : End Sub\nf", 13, "Type mismatch: 'Nowhere'"},
      {"x = UBound(1)", 13, "Type mismatch"},
      {"Dim a(1) : ReDim a(2)", 10, "This array is fixed or temporarily locked"},
      {"x = CLng(Null)", 94, "Invalid use of Null"},
      {"Err.Raise 1000, \"Mine\", \"my text\"", 1000, "my text"},
      {"Err.Raise vbObjectError + 1", static_cast<int32_t>(0x80040001u), "Unknown runtime error"},
      {"For Each x In 5 : Next", 451, "Object not a collection"},
      {"Set x = New Nowhere", 506, "Class not defined: 'Nowhere'"},
      {"Const c = 1\nSub f : c = 2 : End Sub\nf", 501, "Illegal assignment"},
      {"x = Array(1)(0)(1)", 13, "Type mismatch"},
  };
  for (const auto& c : cases) {
    ScriptControl sc;
    EXPECT_THROW(sc.AddCode(c.code), AutoError) << c.code;
    EXPECT_EQ(sc.Error().Number, c.number) << c.code;
    EXPECT_EQ(sc.Error().Description, c.text) << c.code;
  }
}

TEST(RuntimeErrors, ReportTheLineWhereTheyHappenedInsideProcedures) {
  ScriptControl sc;
  sc.AddCode("Function Inner(x)\n  Inner = 10 / x\nEnd Function\nFunction Outer()\n  Outer = Inner(0)\nEnd Function");
  // The error is reported where the division happens inside Inner, not at the call in Outer.
  // Column 3 follows the two spaces of indent, which Text keeps.
  EXPECT_THROW(sc.Run("Outer"), AutoError);
  EXPECT_EQ(sc.Error().Number, 11);
  EXPECT_EQ(sc.Error().Line, 2);
  EXPECT_EQ(sc.Error().Column, 3);
  EXPECT_EQ(sc.Error().Text, "  Inner = 10 / x");
}

TEST(RuntimeErrors, OnErrorResumeNextIsScopedToItsProcedure) {
  ScriptControl sc;
  sc.AddCode(
      "Dim log\n"
      "Sub Failing() : log = log & \"a\" : x = 1 / 0 : log = log & \"b\" : End Sub\n"
      "Sub Guarded()\n"
      "  On Error Resume Next\n"
      "  Failing\n"
      "  log = log & \"c\" & Err.Number\n"
      "End Sub\n"
      "Function Run1() : Guarded : Run1 = log : End Function\n"
      "Function Run2() : log = \"\" : Failing : Run2 = log : End Function\n");
  // Failing stops at its error, so no "b" is logged. Guarded's handler resumes after the call,
  // logging "c" and then 11. Run2 has no handler, so the same error escapes.
  EXPECT_EQ(toString(sc.Run("Run1")), "ac11");
  EXPECT_THROW(sc.Run("Run2"), AutoError);
  EXPECT_EQ(sc.Error().Number, 11);
}

TEST(RuntimeErrors, EndlessRecursionRunsOutOfStackSpace) {
  ScriptControl sc;
  sc.AddCode("Function f(n) : f = f(n + 1) : End Function");
  EXPECT_THROW(sc.Run("f", {Variant(int16_t{1})}), AutoError);
  EXPECT_EQ(sc.Error().Number, 28);
  EXPECT_EQ(sc.Error().Description, "Out of stack space");
  // The engine stays usable afterwards.
  sc.AddCode("Function g() : g = 42 : End Function");
  // After the stack error, the same control still compiles and runs new code.
  EXPECT_EQ(toLong(sc.Run("g")), 42);
}

TEST(RuntimeErrors, TimeoutStopsEndlessLoopsEvenUnderOnErrorResumeNext) {
  ScriptControl sc;
  // The timeout ends Spin even though On Error Resume Next swallows each division error, and it
  // ends the empty loop in Tight as well.
  sc.setTimeout(100);
  sc.AddCode("Sub Spin() : On Error Resume Next : Do : x = 1 / 0 : Loop : End Sub\nSub Tight() : Do : Loop : End Sub");
  EXPECT_THROW(sc.Run("Spin"), AutoError);
  EXPECT_NE(sc.Error().Number, 0);
  EXPECT_THROW(sc.Run("Tight"), AutoError);
  EXPECT_FALSE(sc.Error().Description.empty());
  // A zero step never reaches the end value, so this top-level loop also stops only through the
  // timeout, thrown from AddCode.
  EXPECT_THROW(sc.AddCode("For i = 1 To 2 Step 0 : Next"), AutoError);
}

}  // namespace

namespace {

TEST(Robustness, LongChainsOfObjectsAndArraysAreReleasedWithoutDeepRecursion) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // The test builds a linked list of 100,000 nodes and an array nested 100,000 deep, then drops
  // them. It passes if the release finishes and no error is left.
  sc.AddCode(
      "Class Node : Public NextNode : End Class\n"
      "Dim head, n, i, a\n"
      "Set head = Nothing\n"
      "For i = 1 To 100000 : Set n = New Node : Set n.NextNode = head : Set head = n : Next\n"
      "Set n = Nothing : Set head = Nothing\n"
      "For i = 1 To 100000 : a = Array(a) : Next\n"
      "a = Empty");
  EXPECT_EQ(sc.Error().Number, 0);
}

TEST(Robustness, HugeAllocationsFailWithAnError) {
  const struct {
    const char* code;
    int32_t number;
  } cases[] = {
      {"ReDim a(2000000000)", 7},
      {"ReDim a(100000, 100000)", 7},
      {"s = \"xxxxxxxxxxxxxxxx\" : Do : s = s & s : Loop", 14},
  };
  for (const auto& c : cases) {
    ScriptControl sc;
    sc.setTimeout(-1);
    EXPECT_THROW(sc.AddCode(c.code), AutoError) << c.code;
    EXPECT_EQ(sc.Error().Number, c.number) << c.code;
  }
}

// Runs of operators of one precedence cost no depth however long they are; real nesting is
// allowed far deeper than pages go.
TEST(Robustness, LongChainsAndDeepNestingRun) {
  auto repeat = [](std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  const struct {
    std::string code;
    const char* expected;
  } cases[] = {
      {"x = 0" + repeat(" + 1", 100000), "100000"},
      {"x = Len(\"a\"" + repeat(" & \"a\"", 1600) + ")", "1601"},
      {"x = " + repeat("(", 500) + "7" + repeat(")", 500), "7"},
      {"x = " + repeat("Abs(", 300) + "-7" + repeat(")", 300), "7"},
      {"x = 1 : " + repeat("If x Then\n", 500) + "x = 2\n" + repeat("End If\n", 500), "2"},
      {"x = 0 : " + repeat("For i1 = 1 To 1\n", 200) + "x = x + 1\n" + repeat("Next\n", 200), "1"},
      {"x = 3" + repeat(" - 1 * 2 ^ 1 / 2", 5000), "-4997"},
  };
  for (const auto& c : cases) {
    ScriptControl sc;
    // GetX is appended because AddCode returns no value; Run reads x back.
    sc.AddCode(c.code + "\nFunction GetX() : GetX = x : End Function");
    EXPECT_EQ(toString(sc.Run("GetX")), c.expected) << c.code.substr(0, 60);
  }
}

}  // namespace
