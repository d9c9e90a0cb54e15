// Parsing and session extraction of large templates: both must stay linear in the text, so the
// time per byte is the same for a 64 KB and a 1 MB template.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine_state.h"
#include "template/ag_parser.h"

using namespace vareru;

namespace {

// A page-like template of about n bytes: markup rows with expressions, indented "~" blocks,
// language phrases and script blocks declaring functions.
std::string generatedTemplate(size_t n) {
  std::string t;
  t.reserve(n + 512);
  for (int row = 0; t.size() < n; ++row) {
    const std::string r = std::to_string(row);
    t += "<tr class=\"row\">\r\n  <td><!--##=Field" + r + ".Caption##--></td>\r\n";
    t += "    <!--##~RenderCell(\"" + r + "\")##-->\r\n  <td><!--##@Label" + r + "##--></td>\r\n";
    t += "<!--##\r\nFunction Cell" + r + "(x)\r\n  Cell" + r + " = x & \"" + r + "\"\r\nEnd Function\r\n##-->\r\n";
    t += "  <td><!--##$ dynId" + r + " ##--> &nbsp; text text text text text text text text</td>\r\n</tr>\r\n";
  }
  return t;
}

void BM_Parse(benchmark::State& state) {
  const std::string src = generatedTemplate(static_cast<size_t>(state.range(0)));
  auto p = makeRef<AGParser>();
  for (auto _ : state) {
    p->Parse(src);
    benchmark::DoNotOptimize(p->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_Parse)->Arg(64 << 10)->Arg(512 << 10)->Arg(1 << 20);

// Sessions spread over the text, each including a session of a second file; the last session
// is looked up, so the whole text is walked.
void BM_GetSessionWithIncludes(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "vareru-bench-includes";
  std::filesystem::create_directories(dir);
  std::string inc;
  for (int i = 0; i < 200; ++i)
    inc += "<!--##session part" + std::to_string(i) + "##-->" + generatedTemplate(512) + "<!--##/session##-->\r\n";
  std::ofstream(dir / "parts.inc", std::ios::binary) << inc;
  setTemplateFolder(dir.string());

  std::string src;
  for (int s = 0; src.size() < n; ++s) {
    src += "<!--##session s" + std::to_string(s) + "##-->" + generatedTemplate(2048);
    for (int k = 0; k < 4; ++k) src += "<!--##include parts.inc/part" + std::to_string((s * 4 + k) % 200) + "##-->";
    src += "<!--##/session##-->\r\n";
  }
  src += "<!--##session last##-->";
  for (int k = 0; k < 50; ++k) src += generatedTemplate(1024) + "<!--##include parts.inc/part" + std::to_string(k) + "##-->";
  src += "<!--##/session##-->";

  auto p = makeRef<AGParser>();
  for (auto _ : state) benchmark::DoNotOptimize(p->GetSession(src, "LAST"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
  setTemplateFolder("");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GetSessionWithIncludes)->Arg(64 << 10)->Arg(512 << 10)->Arg(1 << 20);

}  // namespace
