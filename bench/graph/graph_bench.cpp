// The whole map over a generated workspace (100,000 live pages, 300,000
// page links, 10,000 relation links by default; VELLUMO_BENCH_PAGES and
// VELLUMO_BENCH_LINKS set smaller sizes):
// - BM_WholeMap: GraphSourceService::whole, the full path the map takes:
//   one transaction on the database worker, then building on the pool.
// - BM_BareRead: the same statements stepped through bare sqlite3 calls on
//   a connection of its own, every column copied out. The bare figure covers
//   only the read: no lookup of the links' pages, no building.
// - BM_BuildOnly: GraphBuilder::whole over a source already in memory.
// - BM_Layout2000: ForceLayout of the capped 2,000-node graph to its end
//   (about 308 iterations, 400 at most), on one thread, on 2, 4, 8 and 15,
//   and with as many as it chooses (one per core the process may use, by
//   its affinity mask); the result is the same bit for bit on any
//   of them. layout_contended.py runs these on the machine as it is and
//   with busy loops on half the cores. BM_Layout2000D3 is the
//   anchor: d3-force run by Node on the same graph (Barnes-Hut theta 0.8,
//   springs on the same edges, a pull to the centre) until its own end or
//   400 ticks, timed inside Node without its start-up and after one
//   warm-up run. BM_Layout160: the largest graph the UI thread lays out.
#include <benchmark/benchmark.h>

#include <QProcess>

#include <sqlite3.h>

#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "graph/force_layout.h"
#include "graph/graph_builder.h"
#include "graph/store_graph_sources.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/graph_data_loader.h"

#include <nlohmann/json.hpp>

#include "../store/bench_support.h"

namespace {

using namespace vellumo;

// The statements of the map's read, as GraphDataLoader runs them.
constexpr const char* kBareSizeHint = "SELECT max(rowid) FROM pages";
constexpr const char* kBarePages =
    "SELECT uid, title, icon, kind, parent_uid, collection_uid, edited_at FROM pages "
    "WHERE trashed_at IS NULL AND archived_at IS NULL AND is_template = 0";
constexpr const char* kBareLinks =
    "SELECT source_page_uid, target_page_uid FROM links WHERE source_page_uid <> target_page_uid "
    "ORDER BY source_page_uid, target_page_uid";
constexpr const char* kBareRelations =
    "SELECT DISTINCT from_page_uid, to_page_uid FROM relation_links WHERE from_page_uid <> to_page_uid";

class Workspace {
 public:
  Workspace() : folder_(bench::runFolder("vellumo-graph-bench")) {
    std::filesystem::create_directories(folder_);
    db = AppDatabase::openInBackground(folder_ / "graph.sqlite");
    pages = bench::sizeFromEnv("VELLUMO_BENCH_PAGES", 100000, 100);
    links = bench::sizeFromEnv("VELLUMO_BENCH_LINKS", 300000, 100);
    fill();
    service = makeStoreGraphSource(*db, SystemClock::instance());
    source = bench::finish(GraphDataLoader::inTransaction(*db));
    capped = GraphBuilder::whole(source, {}, graphTimeFromMs(SystemClock::instance().nowMs()));
  }
  ~Workspace() {
    bench::finish(db->closeQuietly());
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path file() const { return folder_ / "graph.sqlite"; }
  const std::filesystem::path& folder() const { return folder_; }

  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<GraphSourceService> service;
  GraphSource source;
  GraphData capped;
  int pages = 0;
  int links = 0;

 private:
  void fill() {
    const int pageCount = pages;
    const int linkCount = links;
    bench::finish(db->transaction([pageCount, linkCount](SqlSession& s) {
      std::mt19937_64 random(7);
      std::vector<SqlArgs> rows;
      rows.reserve(static_cast<std::size_t>(pageCount));
      for (int i = 0; i < pageCount; ++i) {
        const std::string uid = bench::numbered("page-", i);
        // One page in twenty is a collection entry, one in ten a child.
        const bool entry = i % 20 == 1;
        const SqlValue collection = entry ? SqlValue(bench::numbered("page-", (i / 400) * 400)) : SqlValue();
        const SqlValue parent = i % 10 == 2 ? SqlValue(bench::numbered("page-", i / 2)) : collection;
        const std::string kind = i % 400 == 0 ? "collection" : "page";
        rows.push_back({uid, kind, bench::numbered("Title ", i), parent, collection,
                        std::int64_t(1700000000000LL + static_cast<std::int64_t>(random() % 100000000000ULL))});
      }
      s.executeBatch("INSERT INTO pages (uid, kind, title, parent_uid, collection_uid, sort_key, created_at, "
                     "updated_at, edited_at, hlc) VALUES (?, ?, ?, ?, ?, 'a0', 1, 1, ?, 'h')",
                     rows);
      rows.clear();
      // Skewed targets: a few hubs gather most links, as real notes do.
      std::uniform_int_distribution<int> any(0, pageCount - 1);
      for (int i = 0; i < linkCount; ++i) {
        const int from = any(random);
        const int to = static_cast<int>(std::pow(static_cast<double>(any(random)) / pageCount, 3.0) * pageCount);
        rows.push_back({bench::numbered("page-", from), bench::numbered("block-", i), bench::numbered("page-", to)});
      }
      s.executeBatch("INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) "
                     "VALUES (?, ?, ?, 'page')",
                     rows);
      rows.clear();
      for (int i = 0; i < 10000; ++i) {
        rows.push_back({bench::numbered("page-", any(random)), bench::numbered("page-", any(random)),
                        bench::numbered("rel-", i)});
      }
      s.executeBatch("INSERT OR IGNORE INTO relation_links (from_page_uid, property_uid, to_page_uid, sort_key, updated_at, "
                     "hlc, uid) VALUES (?, 'prop', ?, 'a0', 1, 'h', ?)",
                     rows);
    }));
  }

  std::filesystem::path folder_;
};

std::unique_ptr<Workspace> world;

void BM_WholeMap(benchmark::State& state) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    const GraphData data = bench::finish(world->service->whole({}));
    nodes = data.nodes.size();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["pages"] = world->pages;
  state.counters["links"] = world->links;
}
BENCHMARK(BM_WholeMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

void BM_BareRead(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(world->file().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<std::string> texts;
    std::vector<std::int64_t> times;
    for (const char* sql : {kBareSizeHint, kBarePages, kBareLinks, kBareRelations}) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
      const int columns = sqlite3_column_count(statement);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
          if (sqlite3_column_type(statement, c) == SQLITE_INTEGER) {
            times.push_back(sqlite3_column_int64(statement, c));
          } else {
            texts.push_back(columnText(statement, c));
          }
        }
      }
      sqlite3_finalize(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(texts.data());
  }
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_BuildOnly(benchmark::State& state) {
  const GraphTime now = graphTimeFromMs(SystemClock::instance().nowMs());
  for (auto _ : state) benchmark::DoNotOptimize(GraphBuilder::whole(world->source, {}, now));
}
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

LayoutRequest requestOf(const GraphData& data) {
  LayoutRequest request{.count = static_cast<int>(data.nodes.size())};
  for (const GraphEdge& edge : data.edges) {
    request.edges.push_back(edge.from);
    request.edges.push_back(edge.to);
  }
  return request;
}

void runLayout(benchmark::State& state, const LayoutRequest& request, int threads = 0) {
  int iterations = 0;
  int used = 1;
  for (auto _ : state) {
    ForceLayout layout(request, threads);
    used = layout.threads();
    layout.run();
    iterations = layout.iterations();
    benchmark::DoNotOptimize(layout.positions().data());
  }
  state.counters["nodes"] = request.count;
  state.counters["edges"] = static_cast<double>(request.edges.size() / 2);
  state.counters["iterations"] = iterations;
  state.counters["threads"] = used;
}

void BM_Layout2000(benchmark::State& state) { runLayout(state, requestOf(world->capped), static_cast<int>(state.range(0))); }
// 1: the calling thread alone; 2 to 15: that many in all; 0: the threads
// the layout chooses.
BENCHMARK(BM_Layout2000)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Layout2000D3(benchmark::State& state) {
  const LayoutRequest request = requestOf(world->capped);
  const std::filesystem::path graph = world->folder() / "layout-graph.json";
  std::ofstream(graph) << nlohmann::json{{"count", request.count}, {"edges", request.edges}}.dump();
  constexpr int kRuns = 3;
  QProcess node;
  node.start("node", {VELLUMO_D3_SCRIPT, QString::fromStdString(graph.string()), QString::number(kRuns),
                      VELLUMO_NODE_MODULES});
  if (!node.waitForFinished(600000) || node.exitCode() != 0) {
    state.SkipWithError(("node failed: " + node.readAllStandardError().toStdString()).c_str());
    return;
  }
  const nlohmann::json result = nlohmann::json::parse(node.readAllStandardOutput().toStdString());
  std::size_t run = 0;
  for (auto _ : state) state.SetIterationTime(result["ms"].at(run++ % kRuns).get<double>() / 1000.0);
  state.counters["nodes"] = request.count;
  state.counters["edges"] = static_cast<double>(request.edges.size() / 2);
  state.counters["iterations"] = result["ticks"].get<double>();
}
BENCHMARK(BM_Layout2000D3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Layout160(benchmark::State& state) {
  LayoutRequest request = requestOf(world->capped);
  request.count = 160;
  std::vector<std::int32_t> kept;
  for (std::size_t i = 0; i + 1 < request.edges.size(); i += 2) {
    if (request.edges[i] < 160 && request.edges[i + 1] < 160) {
      kept.push_back(request.edges[i]);
      kept.push_back(request.edges[i + 1]);
    }
  }
  request.edges = std::move(kept);
  runLayout(state, request);
}
BENCHMARK(BM_Layout160)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](Workspace& w) {
    std::printf("\nworkspace: %d pages, %d links; whole map %zu nodes, %zu edges, truncated %d\n", w.pages, w.links,
                w.capped.nodes.size(), w.capped.edges.size(), w.capped.truncated ? 1 : 0);
  });
}
