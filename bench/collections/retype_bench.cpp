// Changing the type of a property with 50,000 values, from text to select
// (20 distinct texts, so 20 new options) and back, each direction one
// "collections" write that converts and rewrites every value with its
// projection, search row and sync report. The bare figure rewrites the same
// rows' value and projection columns with precomputed texts through the
// SQLite C API in one transaction; ours also reads and converts the
// values, creates the options and keeps the search index.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "collection_world.h"
#include "store/collections/collection_service.h"

namespace vellumo::bench {
namespace {

void BM_Retype(benchmark::State& state) {
  CollectionWorld& world = *theWorld;
  const CollectionService service(*world.db, *world.repository, *world.unitOfWork);
  const bool toSelect = state.range(0) != 0;
  const auto change = [&](PropertyType type) {
    finish(service.changeType(CollectionWorld::kRetyped, type, nlohmann::ordered_json::object()));
  };
  for (auto _ : state) {
    state.PauseTiming();
    if (!toSelect) change(PropertyType::select);
    state.ResumeTiming();
    change(toSelect ? PropertyType::select : PropertyType::text);
    state.PauseTiming();
    if (toSelect) change(PropertyType::text);
    state.ResumeTiming();
  }
}

void BM_BareRewrite(benchmark::State& state) {
  sqlite3* db = theWorld->bare->handle();
  std::vector<std::pair<std::string, std::string>> rows;  // page, value
  {
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT page_uid FROM property_values WHERE property_uid = ?", -1, &read, nullptr);
    sqlite3_bind_text(read, 1, CollectionWorld::kRetyped, -1, SQLITE_STATIC);
    int i = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                        "{\"o\":\"" + numbered("option", i++ % CollectionWorld::kRetypedNames) + "\"}");
    }
    sqlite3_finalize(read);
  }
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE property_values SET value = ?, text_value = ?, num_value = NULL, updated_at = ?, "
                     "hlc = ? WHERE page_uid = ? AND property_uid = ?",
                     -1, &update, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& [page, value] : rows) {
      sqlite3_bind_text(update, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      sqlite3_bind_text(update, 2, "tag", -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 3, 2);
      sqlite3_bind_text(update, 4, "hlc", -1, SQLITE_STATIC);
      sqlite3_bind_text(update, 5, page.data(), static_cast<int>(page.size()), SQLITE_STATIC);
      sqlite3_bind_text(update, 6, CollectionWorld::kRetyped, -1, SQLITE_STATIC);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    // Leaves the rows as they were for the other benchmarks.
    state.PauseTiming();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  sqlite3_finalize(update);
  state.counters["rows"] = static_cast<double>(rows.size());
}

BENCHMARK(BM_Retype)->ArgName("toSelect")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRewrite)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo::bench
