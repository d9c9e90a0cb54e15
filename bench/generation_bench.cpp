// Generation runs on a large project: 1,000 tables of eight fields and a package of ten table
// controls (10,000 pages).
//
//   FirstRun       unpack, compile and generate everything; pages and bytes per second, and
//                  the bytes per second of `cp -r` copying the same output, for comparison
//   SecondRun      nothing changed: nothing is unpacked or compiled, the pages are generated
//   EditOneTemplate  one template file of the work folder changed: only its control compiles
//   ChangedPackage the package changed: everything is unpacked and compiled again
//   PeakMemory/N   the peak memory a run adds for N tables (the model built beforehand): it must
//                  not grow with the number of pages
//
// Run from a Release build: build-release/bench/generation_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine_state.h"
#include "generate/generation_run.h"
#include "library/library.h"
#include "support/common_utils.h"
#include "generate/zip_builder.h"

using namespace vareru;
namespace fs = std::filesystem;

namespace {

constexpr int kControls = 10;
constexpr int kFields = 8;

// A work area of its own, with the engine's folders pointed into it.
const fs::path& root() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "vareru-gen-bench-XXXXXX").string();
    fs::path p = mkdtemp(tmpl.data());
    fs::create_directories(p / "documents");
    fs::create_directories(p / "library");
    setenv("VARERU_USER_REGISTRY", (p / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (p / "machine.reg").c_str(), 1);
    setenv("VARERU_DOCUMENTS", (p / "documents").c_str(), 1);
    setenv("VARERU_LIBRARY_DIR", (p / "library").c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(root(), ec);
    });
    return p;
  }();
  return dir;
}

// A table page: a heading, a row of field captions and one cell per field, as list pages are.
std::string pageTemplate(int k) {
  return "<html><head><title><!--##=TABLE.TblCaption##--> " + std::to_string(k) +
         "</title></head>\n<body>\n<table>\n<tr>\n"
         "<!--##\n Dim i\n For i = 1 To TABLE.Fields.Count\n##-->\n"
         "  <th><!--##=TABLE.Fields.Seq(i).FldCaption##--></th>\n"
         "<!--##\n Next\n##-->\n</tr>\n<tr>\n"
         "<!--##\n For i = 1 To TABLE.Fields.Count\n##-->\n"
         "  <td><%= rs(\"<!--##=TABLE.Fields.Seq(i).FldName##-->\") %></td>\n"
         "<!--##\n Next\n##-->\n</tr>\n</table>\n</body></html>\n";
}

void writePackage(const fs::path& file, const std::string& marker = "") {
  std::string control = "<Zoroduv date=\"2024\" version=\"1.0\" desc=\"bench\" author=\"bench\">\n";
  std::vector<test::ZipEntry> entries;
  for (int k = 1; k <= kControls; ++k) {
    std::string id = "page" + std::to_string(k);
    control += "<control id=\"" + id + "\" type=\"table\" ifiles=\"" + id + ".asp\" ofile=\"" + id + "\" oext=\"*\"/>\n";
    entries.push_back({id + ".asp", pageTemplate(k) + marker});
  }
  control += "</Zoroduv>\n";
  entries.push_back({"control.xml", control});
  entries.push_back({"lang.xml", "<Zoroduv.language/>"});
  test::writeZip(file, entries);
}

Ref<DIZ> project(int tables, const fs::path& out, const fs::path& package) {
  Ref<DIZ> p = NewProject();
  p->AddProj("bench");
  p->setDestination(out.string());
  p->setTemplate(package.string());
  p->setOtherGen(false);
  p->setPromptOnOverwrite(false);
  p->databases()->Add("DB");
  p->setCurrentDatabaseName("DB");
  Ref<DIZTables> ts = p->db()->tables();
  for (int t = 1; t <= tables; ++t) {
    std::string name = "Table" + std::to_string(t);
    ts->Add(name);
    DIZTable& table = *ts->find(name);
    table.setTblType("TABLE");
    table.LoadTableDefault();
    table.setTblGen(true);
    table.setTblOverwrite(true);
    table.setTblKey("Id");
    for (int f = 1; f <= kFields; ++f) {
      std::string field = f == 1 ? "Id" : "Field" + std::to_string(f);
      table.Fields()->Add(field);
      DIZField& x = *table.Fields()->find(field);
      x.setFldName(field);
      x.setFldType(f == 1 ? 3 : 202);
      x.setFldCaption(NameToCaption(field));
      x.setFldVar("x_" + field);
      x.setFldGenerate(false);  // table pages only
    }
  }
  return p;
}

void generate(DIZ& p) {
  GenScript(p);
  if (!engine().ProjErr.empty()) throw std::runtime_error(engine().ProjErr);
}

uintmax_t bytesBelow(const fs::path& dir) {
  uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

void freshWork(const std::string& package) {
  fs::remove_all(root() / "documents" / "Zoroduv" / "Templates" / package);
}

struct Setup {
  explicit Setup(const std::string& name, int tables = 1000) {
    package = root() / (name + ".zip");
    out = root() / ("out-" + name);
    writePackage(package);
    freshWork(package.filename().string());
    fs::remove_all(out);
    p = project(tables, out, package);
  }
  fs::path package, out;
  Ref<DIZ> p;
};

void BM_FirstRun(benchmark::State& state) {
  Setup s("first");
  double pages = 0, bytes = 0, cpSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshWork(s.package.filename().string());
    fs::remove_all(s.out);
    state.ResumeTiming();
    generate(*s.p);
    state.PauseTiming();
    pages += 1000.0 * kControls;
    uintmax_t written = bytesBelow(s.out);
    bytes += static_cast<double>(written);
    fs::remove_all(root() / "copy");
    auto start = std::chrono::steady_clock::now();
    std::string cmd = "cp -r '" + s.out.string() + "' '" + (root() / "copy").string() + "'";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    cpSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["bytes_per_s"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
  state.counters["cp_r_bytes_per_s"] = benchmark::Counter(bytes / cpSeconds);
}
BENCHMARK(BM_FirstRun)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_SecondRun(benchmark::State& state) {
  Setup s("second");
  generate(*s.p);
  for (auto _ : state) generate(*s.p);
  state.counters["pages_per_s"] = benchmark::Counter(1000.0 * kControls * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SecondRun)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_EditOneTemplate(benchmark::State& state) {
  Setup s("edit");
  generate(*s.p);
  const fs::path tpl = root() / "documents" / "Zoroduv" / "Templates" / "edit.zip" / "Script" / "page3.asp";
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(tpl, std::ios::app) << "<!-- edit " << ++n << " -->\n";
    fs::last_write_time(tpl, fs::file_time_type::clock::now() + std::chrono::seconds(2 * n + 2));
    state.ResumeTiming();
    generate(*s.p);
  }
}
BENCHMARK(BM_EditOneTemplate)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_ChangedPackage(benchmark::State& state) {
  Setup s("changed");
  generate(*s.p);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writePackage(s.package, "<!-- version " + std::to_string(++n) + " -->\n");
    fs::last_write_time(s.package, fs::file_time_type::clock::now() + std::chrono::seconds(2 * n + 2));
    state.ResumeTiming();
    generate(*s.p);
  }
}
BENCHMARK(BM_ChangedPackage)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// Resident memory in KiB: the current set, or its peak since the last reset.
long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

void BM_PeakMemory(benchmark::State& state) {
  const int tables = static_cast<int>(state.range(0));
  Setup s("memory" + std::to_string(tables), tables);
  generate(*s.p);  // unpacked and compiled: what is measured is the page generation
  long added = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current set
    long before = statusKiB("VmRSS:");
    generate(*s.p);
    added = statusKiB("VmHWM:") - before;
  }
  state.counters["tables"] = tables;
  state.counters["peak_added_KiB"] = static_cast<double>(added);
}
BENCHMARK(BM_PeakMemory)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
