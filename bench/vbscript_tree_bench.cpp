// Size of the syntax tree: a generated script of the code pages are made of is parsed, and the
// heap the parsed unit holds is divided by its nodes (statements and expressions) and by the
// source size. A 50 MB script must compile in memory of the order of its size, not gigabytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "vbscript/lang/parser.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// Functions like those the template compiler writes: loops, conditions, text building, calls.
std::string pageCode(size_t bytes) {
  std::string s;
  for (int n = 1; s.size() < bytes; ++n) {
    std::string name = "Row" + std::to_string(n);
    s += "Function " + name + "(rs, i)\n"
         "  Dim html, k\n"
         "  html = \"<tr class=\"\"row\"\">\"\n"
         "  For k = 0 To rs.Fields.Count - 1\n"
         "    If IsNull(rs(k)) Then\n"
         "      html = html & \"<td>&nbsp;</td>\"\n"
         "    Else\n"
         "      html = html & \"<td>\" & Server.HTMLEncode(rs(k).Value) & \"</td>\"\n"
         "    End If\n"
         "  Next\n"
         "  If i Mod 2 = 0 Then html = Replace(html, \"row\", \"alt\")\n"
         "  " + name + " = html & \"</tr>\" & vbCrLf\n"
         "End Function\n";
  }
  return s;
}

size_t heapInUse() { return mallinfo2().uordblks; }

void SyntaxTreeSize(benchmark::State& state) {
  std::string source = pageCode(static_cast<size_t>(state.range(0)));
  size_t nodes = 0, bytes = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    auto unit = parse(source);
    bytes = heapInUse() - before;
    nodes = countNodes(*unit);
    benchmark::DoNotOptimize(unit.get());
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["bytes_per_node"] = static_cast<double>(bytes) / static_cast<double>(nodes);
  state.counters["bytes_per_source_byte"] = static_cast<double>(bytes) / static_cast<double>(source.size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(SyntaxTreeSize)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
