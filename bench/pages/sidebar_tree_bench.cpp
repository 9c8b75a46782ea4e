// The sidebar's tree query over 10,000 pages with 300 expanded parents
// (20 top-level pages, eight sub-pages each below, every hundredth page a
// collection) against the same SELECT stepped on a bare connection. The
// engine's figure includes the trip to the database worker and decoding
// each row into a page. The ratio engine / bare of the same run is printed
// at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tree_world.h"

namespace {

using namespace vellumo;
using bench::finish;
using bench::TreeWorld;

// The world under its own folder.
struct SidebarTreeWorld : TreeWorld {
  SidebarTreeWorld() : TreeWorld("vellumo-bench-sidebar-tree") {}
};

std::unique_ptr<SidebarTreeWorld> theTreeWorld;
bench::EngineBareTotals treeTotals;

void BM_SidebarTree(benchmark::State& state) {
  TreeWorld& w = *theTreeWorld;
  const bool engine = state.range(0) == 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      const auto rows = finish(w.db->run([query = w.query](SqlSession& s) { return query.load(s).size(); }));
      benchmark::DoNotOptimize(rows);
    } else {
      w.bare->run(w.sql.c_str(), w.args);
    }
    treeTotals.record(state, "tree, 300 expanded of 10,000", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

BENCHMARK(BM_SidebarTree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theTreeWorld, [](const SidebarTreeWorld&) {
    std::printf("engine / bare of the same run:\n");
    treeTotals.print();
  });
}
