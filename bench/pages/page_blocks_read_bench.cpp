// Reading a page's blocks from a real database against reading the same
// rows bare, in the same run: a 5,000-block mixed page, read through the
// page reader (the query on the database worker, each row mapped and its
// text and props decoded into a block) and, bare, by a plain prepared
// statement that touches every column of every row on the calling thread.
//
// VELLUMO_BENCH_BLOCKS (default 5000) sets the size of the page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "stored_mixed_page.h"

namespace {

using namespace vellumo;
using Clocked = std::chrono::steady_clock;

int pageBlocks() { return bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", 5000, 50); }

struct World {
  bench::StoredMixedPage stored{"vellumo-bench-page-blocks-read", NewPage{.title = "A long page"}, pageBlocks()};
  bench::EngineBareTotals totals;
};
std::unique_ptr<World> world;

// Out of line, so that a profiler (valgrind --toggle-collect) can count it alone.
[[gnu::noinline]] std::vector<Block> readBlocks() { return bench::finish(world->stored.reader->blocksOf(world->stored.page.uid)); }

void BM_ReadPageBlocks(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const std::string work = "read " + std::to_string(pageBlocks()) + " blocks";
  for (auto _ : state) {
    const auto start = Clocked::now();
    // The blocks are freed after the clock stops: a page keeps them while open.
    std::vector<Block> blocks;
    if (engine) {
      blocks = readBlocks();
    } else {
      benchmark::DoNotOptimize(world->stored.bareRead());
    }
    world->totals.record(state, work, engine, Clocked::now() - start);
    benchmark::DoNotOptimize(blocks.data());
  }
}
BENCHMARK(BM_ReadPageBlocks)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  return vellumo::bench::runWithTotals(argc, argv, "Page blocks read against the bare rows, mean per run:", [] {
    world = std::make_unique<World>();
    return &world->totals;
  }, [] { world.reset(); });
}
