// Project files with many tables: loading one (every table and field added by name to its
// collection, the cursor followed for each field) and letting it go again (the database unloads
// its tables one by one, with progress). Both must grow linearly with the number of tables; the
// figures for 500, 4,000 and 20,000 tables are in the README.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "library/library.h"
#include "model/diz.h"

using namespace vareru;

namespace {

constexpr int kFieldsPerTable = 4;

// Registry stores, documents and the project files in a temporary folder of their own, so the
// benchmark never reads or writes the user's settings.
struct Workspace {
  Workspace() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vareru-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::filesystem::create_directories(dir / "documents");
    setenv("VARERU_USER_REGISTRY", (dir / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (dir / "machine.reg").c_str(), 1);
    setenv("VARERU_DOCUMENTS", (dir / "documents").c_str(), 1);
    setenv("VARERU_LIBRARY_DIR", dir.c_str(), 1);
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

// A saved project of `tables` tables of kFieldsPerTable fields each, written once per size.
std::string projectFile(int64_t tables) {
  auto path = workspace().dir / ("tables-" + std::to_string(tables) + ".xml");
  if (std::filesystem::exists(path)) return path.string();
  Ref<DIZ> p = NewProject();
  p->AddProj("Bench");
  p->databases()->Add("db");
  p->setCurrentDatabaseName("db");
  Ref<DIZTables> t = p->db()->tables();
  for (int64_t i = 0; i < tables; ++i) {
    std::string name = "Table " + std::to_string(i);
    t->Add(name);
    Ref<DIZFields> f = t->find(name)->Fields();
    for (int k = 0; k < kFieldsPerTable; ++k) f->Add("Field" + std::to_string(k));
  }
  p->Save(path.string());
  return path.string();
}

void BM_LoadProject(benchmark::State& state) {
  const std::string file = projectFile(state.range(0));
  for (auto _ : state) {
    Ref<DIZ> p = NewProject();
    p->Load(file);
    benchmark::DoNotOptimize(p->db()->tables()->Count());
    state.PauseTiming();
    p.reset();  // the unload is measured below
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadProject)->Arg(500)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UnloadProject(benchmark::State& state) {
  const std::string file = projectFile(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Ref<DIZ> p = NewProject();
    p->Load(file);
    state.ResumeTiming();
    p.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadProject)->Arg(500)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
