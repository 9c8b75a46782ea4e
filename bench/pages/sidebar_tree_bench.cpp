// The sidebar's tree query over 10,000 pages with 300 expanded parents
// (20 top-level pages, eight sub-pages each below, every hundredth page a
// collection) against the plain SELECT (one filter, SQLite's ORDER BY)
// stepped on a bare connection. The engine's figure includes the trip to
// the database worker, decoding each row into a page and the sort in
// memory. A second pair steps the query's own statement bare against the
// plain one. The ratios of the same run are printed at the end.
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

constexpr const char* kTreeWork = "tree, 300 expanded of 10,000";
constexpr const char* kStatementWork = "its statement alone, bare";

// 0: the plain statement bare; 1: the engine's query; 2: the query's own
// statement bare.
void BM_SidebarTree(benchmark::State& state) {
  TreeWorld& w = *theTreeWorld;
  const auto kind = state.range(0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (kind == 1) {
      const auto rows = finish(w.db->run([query = w.query](SqlSession& s) { return query.load(s).size(); }));
      benchmark::DoNotOptimize(rows);
    } else {
      w.bare->run(kind == 0 ? w.sql.c_str() : w.querySql.c_str(), w.args);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (kind != 2) treeTotals.record(state, kTreeWork, kind == 1, elapsed);
    if (kind != 1) treeTotals.record(state, kStatementWork, kind == 2, elapsed);
  }
  state.SetLabel(kind == 1 ? "engine" : kind == 0 ? "bare, plain statement" : "bare, the query's statement");
}

BENCHMARK(BM_SidebarTree)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theTreeWorld, [](const SidebarTreeWorld&) {
    std::printf("engine / bare of the same run:\n");
    treeTotals.print();
  });
}
