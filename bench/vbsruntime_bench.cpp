// Speed of the runtime library on the paths generated pages use most: Replace, Split and
// Join over long texts, Dictionary lookups and FormatNumber. Each runs at two sizes; the time
// per item must stay flat as the size grows (the text functions are linear, the Dictionary
// hashed).
#include <benchmark/benchmark.h>

#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// Adds `code`, runs its function Run(n) once to set up, then measures it. Run(n) handles n
// items.
void measure(benchmark::State& state, const std::string& code) {
  ScriptControl sc;
  sc.setTimeout(-1);
  sc.AddCode(code);
  std::vector<Variant> n{Variant(static_cast<int32_t>(state.range(0)))};
  sc.Run("Run", n);
  for (auto _ : state) benchmark::DoNotOptimize(sc.Run("Run", n));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A text of n comma-separated items, made once.
const std::string kText =
    "Dim t\n"
    "Function Text(n)\n"
    " If IsEmpty(t) Then\n"
    "  Dim i : t = \"\"\n"
    "  For i = 1 To n : t = t & \"name\" & i & \",\" : Next\n"
    " End If\n"
    " Text = t\n"
    "End Function\n";

void Replace(benchmark::State& state) {
  measure(state, kText + "Function Run(n) : Run = Len(Replace(Text(n), \",\", \"</td><td>\")) : End Function");
}
BENCHMARK(Replace)->Arg(1000)->Arg(100000);

void TextCompareReplace(benchmark::State& state) {
  measure(state, kText + "Function Run(n) : Run = Len(Replace(Text(n), \"NAME\", \"x\", 1, -1, vbTextCompare)) : End Function");
}
BENCHMARK(TextCompareReplace)->Arg(1000)->Arg(100000);

void SplitJoin(benchmark::State& state) {
  measure(state, kText + "Function Run(n) : Run = Len(Join(Split(Text(n), \",\"), \";\")) : End Function");
}
BENCHMARK(SplitJoin)->Arg(1000)->Arg(100000);

// Adds n keys, then reads each and tests it.
void Dictionary(benchmark::State& state) {
  measure(state,
          "Function Run(n)\n"
          " Dim d, i, s : Set d = CreateObject(\"Scripting.Dictionary\")\n"
          " For i = 1 To n : d.Add \"key\" & i, i : Next\n"
          " For i = 1 To n : s = s + d(\"key\" & i) : If d.Exists(\"key\" & i) Then s = s + 1\n Next\n"
          " Run = s\n"
          "End Function\n");
}
BENCHMARK(Dictionary)->Arg(1000)->Arg(100000);

void FormatNumber(benchmark::State& state) {
  measure(state,
          "Function Run(n)\n"
          " Dim i, s : s = 0\n"
          " For i = 1 To n : s = s + Len(FormatNumber(i * 1234.5678, 2)) : Next\n"
          " Run = s\n"
          "End Function\n");
}
BENCHMARK(FormatNumber)->Arg(10000);

}  // namespace
