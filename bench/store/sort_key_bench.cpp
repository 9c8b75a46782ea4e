// Sort keys where they are made in bulk: re-keying siblings with spread, and
// inserting between neighbours whose fractions have grown long.
#include <benchmark/benchmark.h>

#include "store/sort_key/sort_key.h"

namespace {

void BM_SortKeySpread(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vellumo::SortKey::spread(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortKeySpread)->Arg(10000);

// Keys of about the given length, made by inserting again and again at one spot.
std::pair<std::string, std::string> longNeighbours(std::size_t length) {
  std::string low = "a0";
  std::string high = "a1";
  while (high.size() < length) high = vellumo::SortKey::between(low, high);
  low = vellumo::SortKey::between(low, high);
  return {low, high};
}

void BM_SortKeyBetweenLongKeys(benchmark::State& state) {
  const auto [low, high] = longNeighbours(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vellumo::SortKey::between(low, high));
}
BENCHMARK(BM_SortKeyBetweenLongKeys)->Arg(16)->Arg(256)->Arg(2048);

}  // namespace

BENCHMARK_MAIN();
