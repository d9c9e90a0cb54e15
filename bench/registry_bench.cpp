// Registry settings: reading from a store of a realistic size (a project reads hundreds of
// settings when it opens) and saving values that did or did not change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/common_utils.h"

namespace {

constexpr const char* kKey = "Software\\Vareru\\1.0\\Settings\\Field";

// A user store with 300 text settings in one key, in a temporary folder.
struct Store {
  Store() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vareru-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    setenv("VARERU_USER_REGISTRY", (dir / "user.reg").c_str(), 1);
    for (int i = 0; i < 300; ++i)
      vareru::WriteRegistryValue("HKCU", kKey, "Setting" + std::to_string(i), 1, vareru::Variant("value"));
  }
  ~Store() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

Store& store() {
  static Store s;
  return s;
}

void ReadSetting(benchmark::State& state) {
  store();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vareru::ReadRegistryValue("HKCU", kKey, "setting" + std::to_string(i++ % 300)));
  }
}
BENCHMARK(ReadSetting);

void SaveUnchangedSetting(benchmark::State& state) {
  store();
  for (auto _ : state) vareru::WriteRegistryValue("HKCU", kKey, "Setting7", 1, vareru::Variant("value"));
}
BENCHMARK(SaveUnchangedSetting);

void SaveChangedSetting(benchmark::State& state) {
  store();
  int i = 0;
  for (auto _ : state)
    vareru::WriteRegistryValue("HKCU", kKey, "Setting8", 4, vareru::Variant(static_cast<int32_t>(i++)));
}
BENCHMARK(SaveChangedSetting)->Iterations(50);

}  // namespace
