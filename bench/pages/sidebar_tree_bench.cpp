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

#include "store/engine/app_database.h"
#include "store/pages/page_tree_query.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::finish;
using bench::numbered;

constexpr int kTreePages = 10000;
constexpr int kTreeRoots = 20;
constexpr int kTreeFanOut = 8;
constexpr int kTreeExpanded = 300;

std::string treeUid(long n) {
  // Built by appending, which GCC 12 does not misreport as an overflow.
  const std::string digits = std::to_string(n);
  std::string text(1, '1');
  text.append(31 - digits.size(), '0');
  text += digits;
  return text;
}

struct TreeWorld {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vellumo-bench-sidebar-tree";
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<bench::BareConnection> bare;
  PageTreeQuery query;
  std::string sql;
  std::vector<bench::BareConnection::Arg> args;

  TreeWorld() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    finish(db->transaction([](SqlSession& s) { fill(s); }));
    bare = std::make_unique<bench::BareConnection>(folder / "db.sqlite");
    query.withRoots = true;
    for (long i = 0; i < kTreeExpanded; ++i) {
      query.parentUids.push_back(treeUid(i));
      args.emplace_back(treeUid(i));
    }
    sql = query.sql();
  }
  ~TreeWorld() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  static void fill(SqlSession& s) {
    std::vector<SqlArgs> rows;
    for (long p = 0; p < kTreePages; ++p) {
      const SqlValue parent = p < kTreeRoots ? SqlValue(SqlNull{}) : SqlValue(treeUid((p - kTreeRoots) / kTreeFanOut));
      rows.push_back({treeUid(p), parent, std::string(p % 100 == 0 ? "collection" : "page"), numbered("Seite ", p),
                      numbered("a", p)});
    }
    s.executeBatch("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, ?, ?, ?, ?, 1, 1, 1, 'h')",
                   rows);
  }
};

std::unique_ptr<TreeWorld> theTreeWorld;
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
  return bench::runWithWorld(argc, argv, theTreeWorld, [](const TreeWorld&) {
    std::printf("engine / bare of the same run:\n");
    treeTotals.print();
  });
}
