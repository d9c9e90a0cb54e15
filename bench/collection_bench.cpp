// The keyed collection and the property bag at the sizes the model reaches: thousands of
// fields in one collection, about a hundred settings per bag read over and over.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/ag_properties.h"
#include "core/super_collection.h"

using namespace vareru;

namespace {

std::vector<std::string> fieldNames(int64_t n) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < n; ++i) names.push_back("Field_" + std::to_string((i * 7919) % n));
  return names;
}

void BM_AddKeyedAtEnd(benchmark::State& state) {
  const auto names = fieldNames(state.range(0));
  for (auto _ : state) {
    auto c = makeRef<CSuperCollection>();
    c->setCompareMode(CSuperCollection::TextCompare);
    for (const std::string& n : names) c->Add(Variant(n), n);
    benchmark::DoNotOptimize(c->Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddKeyedAtEnd)->Arg(1000)->Arg(10000);

void BM_ItemByKey(benchmark::State& state) {
  const auto names = fieldNames(state.range(0));
  auto c = makeRef<CSuperCollection>();
  c->setCompareMode(CSuperCollection::TextCompare);
  for (const std::string& n : names) c->Add(Variant(n), n);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c->find(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_ItemByKey)->Arg(100)->Arg(10000);

// A model object's bag: built once, then its settings read by name.
void BM_BagBuildAndRead(benchmark::State& state) {
  const auto names = fieldNames(state.range(0));
  for (auto _ : state) {
    AGProperties bag;
    for (const std::string& n : names) bag.Add(n, "Long");
    for (const std::string& n : names) bag.find(n)->setValue(Variant(int32_t(1)));
    benchmark::DoNotOptimize(bag.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BagBuildAndRead)->Arg(100);

}  // namespace
