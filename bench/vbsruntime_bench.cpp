// Speed of the runtime library on the paths generated pages use most: Replace, Split and
// Join over long texts, Dictionary lookups and FormatNumber. Each runs at two sizes; the time
// per item must stay flat as the size grows (the text functions are linear, the Dictionary
// hashed).
#include <benchmark/benchmark.h>

#include "platform/vbscript/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// A script control with `code` added; `proc` is then run with the size as its argument.
class Runner {
 public:
  explicit Runner(const char* code) {
    sc_.setTimeout(-1);
    sc_.AddCode(code);
  }
  Variant run(const char* proc, int64_t n) { return sc_.Run(proc, {Variant(static_cast<int32_t>(n))}); }

 private:
  ScriptControl sc_;
};

constexpr const char* kText =
    "Function MakeText(n)\n"
    " Dim i, s : s = \"\"\n"
    " For i = 1 To n : s = s & \"name\" & i & \",\" : Next\n"
    " MakeText = s\n"
    "End Function\n";

void Replace_(benchmark::State& state) {
  Runner r((std::string(kText) +
            "Dim t\n"
            "Function Rep(n)\n If IsEmpty(t) Then t = MakeText(n)\n Rep = Len(Replace(t, \",\", \"</td><td>\"))\n"
            "End Function\n")
               .c_str());
  r.run("Rep", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(r.run("Rep", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Replace_)->Name("Replace")->Arg(1000)->Arg(100000);

void TextCompareReplace(benchmark::State& state) {
  Runner r((std::string(kText) +
            "Dim t\n"
            "Function Rep(n)\n If IsEmpty(t) Then t = MakeText(n)\n"
            " Rep = Len(Replace(t, \"NAME\", \"x\", 1, -1, vbTextCompare))\nEnd Function\n")
               .c_str());
  r.run("Rep", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(r.run("Rep", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TextCompareReplace)->Arg(1000)->Arg(100000);

void SplitJoin(benchmark::State& state) {
  Runner r((std::string(kText) +
            "Dim t\n"
            "Function SJ(n)\n If IsEmpty(t) Then t = MakeText(n)\n SJ = Len(Join(Split(t, \",\"), \";\"))\n"
            "End Function\n")
               .c_str());
  r.run("SJ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(r.run("SJ", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SplitJoin)->Arg(1000)->Arg(100000);

// Adds n keys, then looks each up twice.
void Dictionary(benchmark::State& state) {
  Runner r(
      "Function Dict(n)\n"
      " Dim d, i, s : Set d = CreateObject(\"Scripting.Dictionary\")\n"
      " For i = 1 To n : d.Add \"key\" & i, i : Next\n"
      " For i = 1 To n : s = s + d(\"key\" & i) : If d.Exists(\"key\" & i) Then s = s + 1\n Next\n"
      " Dict = s\n"
      "End Function\n");
  for (auto _ : state) benchmark::DoNotOptimize(r.run("Dict", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Dictionary)->Arg(1000)->Arg(100000);

void FormatNumber_(benchmark::State& state) {
  Runner r(
      "Function Fmt(n)\n"
      " Dim i, s : s = 0\n"
      " For i = 1 To n : s = s + Len(FormatNumber(i * 1234.5678, 2)) : Next\n"
      " Fmt = s\n"
      "End Function\n");
  for (auto _ : state) benchmark::DoNotOptimize(r.run("Fmt", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FormatNumber_)->Name("FormatNumber")->Arg(10000);

}  // namespace
