// Speed of the VBScript engine: loops, calls, building text and host property access.
#include <benchmark/benchmark.h>

#include "core/member_table.h"
#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// Wraps n as the only argument and calls the named script function, so each benchmark's timed body
// is one call that runs a whole loop of n passes.
Variant runOnce(ScriptControl& sc, const char* proc, int32_t n) {
  return sc.Run(proc, {Variant(n)});
}

void IntegerLoop(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // Mod binds tighter than +, so each pass adds i Mod 7; Loop1(7) returns 1+2+3+4+5+6+0 = 21.
  sc.AddCode("Function Loop1(n)\n Dim i, s : s = 0\n For i = 1 To n : s = s + i Mod 7 : Next\n Loop1 = s\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Loop1", static_cast<int32_t>(state.range(0))));
  // Items are loop passes, so the reported time per item is the cost of one pass, not of one Run
  // call.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(IntegerLoop)->Arg(100000);

void ProcedureCalls(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // Add1 takes a by value and b by VBScript's default, by reference, so each call exercises both
  // passing modes; Calls(n) returns n.
  sc.AddCode(
      "Function Add1(ByVal a, b) : Add1 = a + b : End Function\n"
      "Function Calls(n)\n Dim i, s : s = 0\n For i = 1 To n : s = Add1(s, 1) : Next\n Calls = s\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Calls", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ProcedureCalls)->Arg(100000);

// Building a text piece by piece must take time in proportion to its length: compare the
// time per item of the two sizes.
void StringBuilding(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // Each pass appends a growing piece, ten characters when i is 1; only Len(s) is returned, so the
  // benchmark measures the building and not the copying of a large result back to C++.
  sc.AddCode("Function Build(n)\n Dim i, s : s = \"\"\n For i = 1 To n : s = s & \"<td>\" & i & \"</td>\" : Next\n"
             " Build = Len(s)\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Build", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StringBuilding)->Arg(10000)->Arg(200000);

// A host class whose member table lets scripts read and write Width and only read Name.
class Settings : public AutoClass<Settings> {
 public:
  static const MemberTable& members() {
    static const MemberTable t("Settings", {
        prop("Width", &Settings::Width, &Settings::setWidth),
        prop("Name", &Settings::Name),
    });
    return t;
  }
  int32_t Width() const { return width_; }
  void setWidth(int32_t w) { width_ = w; }
  std::string Name() const { return "fixed"; }

 private:
  // Width starts at 3, so only the first run of Props reads 3 at first; later runs start from the
  // value the previous run left, which is 0 when n is a multiple of 5.
  int32_t width_ = 3;
};

void HostPropertyAccess(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  sc.AddObject("CFG", makeRef<Settings>());
  // One property get and one put per pass; Props(3) from a fresh object gives 3 + 1 + 2 = 6.
  sc.AddCode("Function Props(n)\n Dim i, s : s = 0\n For i = 1 To n : s = s + CFG.Width : CFG.Width = i Mod 5 : Next\n"
             " Props = s\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Props", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HostPropertyAccess)->Arg(100000);

void ClassMethodCalls(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // Total starts Empty and is set to 0 before the loop, so Methods(n) returns n.
  sc.AddCode("Class Acc : Public Total : Public Sub Add(x) : Total = Total + x : End Sub : End Class\n"
             "Function Methods(n)\n Dim i, a : Set a = New Acc : a.Total = 0\n For i = 1 To n : a.Add i : Next\n"
             " Methods = a.Total\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Methods", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ClassMethodCalls)->Arg(100000);

}  // namespace

// Errors trapped by On Error Resume Next, the way pages probe for a value: each kind of error
// runs n times. The time per item is the cost of one raised and trapped error.
void TrappedErrors(benchmark::State& state, const char* failing) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // The failing statement is spliced into the loop body; Resume Next carries on past it and
  // Err.Number is summed, so for Err.Raise 5 each pass adds 5.
  sc.AddCode(std::string("Class Thing : Public Sub Fail() : Err.Raise 5 : End Sub : End Class\n"
                         "Sub Inner() : Dim z : z = 1 / 0 : End Sub\n"
                         "Function Probe(n)\n On Error Resume Next\n Dim i, x, c, t : Set t = New Thing : c = 0\n"
                         " For i = 1 To n\n  ") +
             failing +
             "\n  c = c + Err.Number\n Next\n Probe = c\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Probe", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(TrappedErrors, DivisionByZero, "x = i / 0")->Arg(200000);
BENCHMARK_CAPTURE(TrappedErrors, Conversion, "x = CInt(\"x\" & i)")->Arg(200000);
BENCHMARK_CAPTURE(TrappedErrors, ErrRaise, "Err.Raise 5")->Arg(200000);
BENCHMARK_CAPTURE(TrappedErrors, InCalledProcedure, "Inner")->Arg(200000);
BENCHMARK_CAPTURE(TrappedErrors, InClassMethod, "t.Fail")->Arg(200000);
// t.Missing calls a member that the class Thing does not declare, so the error comes from member
// lookup, not from code in the class.
BENCHMARK_CAPTURE(TrappedErrors, MissingMember, "t.Missing")->Arg(200000);

// Reading and writing array elements, one and two dimensions.
void ArrayElements(benchmark::State& state) {
  ScriptControl sc;
  sc.setTimeout(-1);
  // Dim a(99) gives indices 0 to 99; with n = 100000, a(5) ends at 1000 and b(5, 3) last takes
  // a(95), also 1000, so Arrays returns 2000.
  sc.AddCode("Function Arrays(n)\n Dim a(99), b(9, 9), i, s\n For i = 0 To 99 : a(i) = 0 : Next\n"
             " For i = 1 To n : a(i Mod 100) = a(i Mod 100) + 1 : b(i Mod 10, 3) = a(i Mod 100) : Next\n"
             " Arrays = a(5) + b(5, 3)\nEnd Function");
  for (auto _ : state) benchmark::DoNotOptimize(runOnce(sc, "Arrays", static_cast<int32_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayElements)->Arg(100000);
