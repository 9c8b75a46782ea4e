// The entry query of a collection view over the generated collection
// (50,000 entries, 20 properties, 1,000,000 value rows) with 0, 3 and 8
// mixed filters, with and without a search text, against the same
// statement with the same bound arguments run straight through the SQLite
// C API on a bare connection in the same run, reading the same two columns
// of every row. Ours also compiles the statement, hands the work to the
// database thread and back, and applies the title filters (none here); the
// bare figure covers the statement alone. Each figure is one query; the p95
// statistic is over the repetitions.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>

#include "collection_world.h"
#include "platform/clock.h"
#include "store/collections/collection_view_query.h"
#include "store/engine/sql_session.h"

namespace vellumo::bench {
namespace {

using nlohmann::ordered_json;
constexpr int kRepetitions = 30;

std::vector<ViewFilter> filtersFor(int count) {
  const std::vector<ViewFilter> all = {
      {CollectionWorld::property(1, 0), FilterOp::greaterThan, ordered_json(200)},
      {CollectionWorld::property(2, 0), FilterOp::notEquals, ordered_json(CollectionWorld::option(8, 1))},
      {CollectionWorld::property(0, 0), FilterOp::contains, ordered_json("word1")},
      {CollectionWorld::property(3, 0), FilterOp::unchecked, std::nullopt},
      {CollectionWorld::property(4, 0), FilterOp::onOrAfter, ordered_json("2026-01-10")},
      {CollectionWorld::property(1, 1), FilterOp::lessThan, ordered_json(900)},
      {CollectionWorld::property(0, 1), FilterOp::startsWith, ordered_json("word")},
      {CollectionWorld::property(2, 1), FilterOp::isNotEmpty, std::nullopt},
  };
  return std::vector<ViewFilter>(all.begin(), all.begin() + count);
}

EntryQuery queryFor(const benchmark::State& state) {
  std::optional<std::string> search;
  if (state.range(1)) search = "word1";
  return EntryQuery{CollectionWorld::kCollection, filtersFor(static_cast<int>(state.range(0))), search};
}

CollectionViewQuery::Time now() { return SystemClock::instance().now(); }

double percentile95(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size())))];
}

void BM_ViewQuery(benchmark::State& state) {
  const EntryQuery query = queryFor(state);
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto uids = finish(theWorld->db->run(
        [query](SqlSession& s) { return CollectionViewQuery::entriesSql(s, query, now()); }));
    rows = uids.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The same statement and arguments, prepared once, every row's uid and
// title copied out.
void BM_BareStatement(benchmark::State& state) {
  const EntryQuery query = queryFor(state);
  const auto statement = finish(theWorld->db->run(
      [query](SqlSession& s) { return CollectionViewQuery::entriesStatement(s, query, now()); }));
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(theWorld->bare->handle(), statement.query.sql.c_str(), -1, &st, nullptr);
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto& args = statement.query.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      if (const auto* text = std::get_if<std::string>(&args[i])) {
        sqlite3_bind_text64(st, at, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else if (const auto* real = std::get_if<double>(&args[i])) {
        sqlite3_bind_double(st, at, *real);
      } else {
        sqlite3_bind_int64(st, at, std::get<std::int64_t>(args[i]));
      }
    }
    std::vector<std::pair<std::string, std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_reset(st);
    rows = out.size();
  }
  sqlite3_finalize(st);
  state.counters["rows"] = static_cast<double>(rows);
}

void queryArgs(benchmark::internal::Benchmark* b) {
  for (const int filters : {0, 3, 8}) {
    for (const int search : {0, 1}) b->Args({filters, search});
  }
  b->ArgNames({"filters", "search"})
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ComputeStatistics("p95", percentile95)
      ->ReportAggregatesOnly(true)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ViewQuery)->Apply(queryArgs);
BENCHMARK(BM_BareStatement)->Apply(queryArgs);

}  // namespace
}  // namespace vellumo::bench

int main(int argc, char** argv) {
  using vellumo::bench::CollectionWorld;
  return vellumo::bench::runWithWorld(argc, argv, vellumo::bench::theWorld, [](const CollectionWorld& world) {
    std::printf("generated %d entries with 21 properties in %.0f ms\n", world.entries, world.generation.count());
  });
}
