// The template compiler and the script host at work. Compiling must stay linear in the
// template (the time per byte is the same for 64 KB and 1 MB, a small multiple of reading the
// file), and a compiled list page must build its output in linear time: the rows per second
// are the same for 1,000 and 100,000 rows.
//
//   template_compile_bench                         the benchmarks
//   template_compile_bench --print-page ROWS       the compiled list page as a script for
//                                                  `vareru run` (bench/compare_lua_page.sh)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/engine_state.h"
#include "generate/template_compiler.h"
#include "host/ag_script.h"

using namespace vareru;

namespace {

// Registry and documents of the benchmark's own, so no user setting changes the figures.
void privateEnvironment() {
  const auto root = std::filesystem::temp_directory_path() / "vareru-bench-compile";
  std::filesystem::create_directories(root / "documents");
  setenv("VARERU_USER_REGISTRY", (root / "user.reg").c_str(), 1);
  setenv("VARERU_MACHINE_REGISTRY", (root / "machine.reg").c_str(), 1);
  setenv("VARERU_DOCUMENTS", (root / "documents").c_str(), 1);
}

// A page-like template of about n bytes: markup with expressions, "~" blocks, phrases and
// script blocks.
std::string pageTemplate(size_t n) {
  std::string t;
  t.reserve(n + 512);
  for (int row = 0; t.size() < n; ++row) {
    const std::string r = std::to_string(row);
    t += "<tr class=\"row\">\r\n  <td><!--##=TABLE.Fields(" + r + ").FldCaption##--></td>\r\n";
    t += "    <!--##~IndentText(\"cell " + r + "\")##-->\r\n  <td><!--##@Label" + r + "##--></td>\r\n";
    t += "<!--## If x" + r + " Then ##-->\r\n  <td>yes</td>\r\n<!--## End If ##-->\r\n";
    t += "  <td><!--##$ \"dyn" + r + "\" ##--> &nbsp; text text text text text text text text</td>\r\n</tr>\r\n";
  }
  return t;
}

// The list page: a row of markup per record, with a class by parity and three values.
std::string listTemplate(int rows) {
  return "<table class=\"list\">\r\n<!--## For i = 1 To " + std::to_string(rows) +
         " ##-->\r\n<tr class=\"<!--## If i Mod 2 = 0 Then ##-->even<!--## Else ##-->odd<!--## End If ##-->\">\r\n"
         "  <td><!--##=i##--></td><td><!--##=\"Customer \" & i##--></td><td><!--##=i * 3##--></td>\r\n</tr>\r\n"
         "<!--## Next ##-->\r\n</table>\r\n";
}

std::string compiled(const std::string& tpl) {
  engine().ProjErr.clear();
  TemplateCompiler c;
  c.CompileTemplate(tpl);
  c.Flush();
  return c.Script(kControlErrorLine);
}

void BM_ReadTemplateFile(benchmark::State& state) {
  const std::string src = pageTemplate(static_cast<size_t>(state.range(0)));
  const auto file = std::filesystem::temp_directory_path() / "vareru-bench-compile.htm";
  std::ofstream(file, std::ios::binary) << src;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_ReadTemplateFile)->Arg(1 << 20);

void BM_CompileTemplate(benchmark::State& state) {
  const std::string src = pageTemplate(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(compiled(src).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_CompileTemplate)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20);

void BM_ListPage(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string script = compiled(listTemplate(rows));
  auto host = makeRef<AGScript>();
  host->Initialize(nullptr, nullptr, nullptr, nullptr, nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    engine().ProjErr.clear();
    const std::string page = host->BuildNewCode(script, 0, -1);
    if (page.empty()) state.SkipWithError(engine().ProjErr.c_str());
    bytes = page.size();
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * rows,
                                                benchmark::Counter::kIsRate);
  state.counters["page bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  privateEnvironment();
  if (argc == 3 && std::strcmp(argv[1], "--print-page") == 0) {
    std::cout << compiled(listTemplate(std::atoi(argv[2]))) << "WScript.Echo Len(zvScriptEngine())\r\n";
    return engine().ProjErr.empty() ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
