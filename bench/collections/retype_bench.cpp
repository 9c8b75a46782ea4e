// Changing the type of a property with 50,000 values, from text to select
// (20 distinct texts, so 20 new options) and back, each direction one
// "collections" write that converts and rewrites every value with its
// projection, search row and sync report, committed. The bare figure is an
// UPDATE loop through the SQLite C API on a connection set up like the
// program's: in one transaction it reads the property's rows in file order
// and rewrites each one's value, update time and clock stamp with a
// precomputed text, and commits (the commit writes back the same pages the
// engine's does). Ours also parses and converts the values, creates the
// options, checks the search rows and reports the rows to sync.
//
// The rows of the property lie among those of the 20 other properties, so
// either way nearly every page of the values table is rewritten: most of
// the time is the engine moving those pages through its cache, the
// write-ahead log and the checkpoint after the commit. Each figure also
// gives the CPU time of the whole process (the work runs on the database
// worker), which says more than the wall time on a loaded machine.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "collection_world.h"
#include "retype_timing.h"
#include "store/collections/collection_service.h"

namespace vellumo::bench {
namespace {

void BM_Retype(benchmark::State& state) {
  CollectionWorld& world = *theWorld;
  world.settleRetyped();
  const CollectionService service(*world.db, *world.repository, *world.unitOfWork);
  const bool toSelect = state.range(0) != 0;
  const auto change = [&](PropertyType type) {
    finish(service.changeType(CollectionWorld::kRetyped, type, nlohmann::ordered_json::object()));
  };
  ProcessCpu cpu;
  for (auto _ : state) {
    state.PauseTiming();
    if (!toSelect) change(PropertyType::select);
    cpu.start();
    state.ResumeTiming();
    change(toSelect ? PropertyType::select : PropertyType::text);
    state.PauseTiming();
    cpu.stop();
    if (toSelect) change(PropertyType::text);
    state.ResumeTiming();
  }
  cpu.report(state);
}

// The bare rewrite's own connection, opened like the program's (write-ahead
// log, secure delete, a 32 MiB page cache).
class BareRetype {
 public:
  BareRetype() {
    sqlite3_open(theWorld->file.string().c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA busy_timeout = 5000; PRAGMA secure_delete = ON; PRAGMA cache_size = -32768;", nullptr,
                 nullptr, nullptr);
    sqlite3_prepare_v2(db_, "SELECT rowid, value FROM property_values WHERE property_uid = ? ORDER BY rowid", -1,
                       &read_, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE property_values SET value = ?, updated_at = ?, hlc = ? WHERE rowid = ?", -1,
                       &update_, nullptr);
  }
  ~BareRetype() {
    sqlite3_finalize(read_);
    sqlite3_finalize(update_);
    sqlite3_close(db_);
  }
  BareRetype(const BareRetype&) = delete;
  BareRetype& operator=(const BareRetype&) = delete;

  // Rewrites the n-th row of the property to texts[n % texts.size()] in one
  // committed transaction; answers the rows rewritten.
  std::size_t rewrite(const std::vector<std::string>& texts, const char* hlc) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::vector<std::int64_t> rows;
    sqlite3_bind_text(read_, 1, CollectionWorld::kRetyped, -1, SQLITE_STATIC);
    while (sqlite3_step(read_) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(read_, 0));
    sqlite3_reset(read_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string& text = texts[i % texts.size()];
      sqlite3_bind_text(update_, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_int64(update_, 2, 2);
      sqlite3_bind_text(update_, 3, hlc, -1, SQLITE_STATIC);
      sqlite3_bind_int64(update_, 4, rows[i]);
      sqlite3_step(update_);
      sqlite3_reset(update_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return rows.size();
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
};

void BM_BareRewrite(benchmark::State& state) {
  // The select values the engine writes (an option uid) and the texts the
  // world holds, which the rewrite puts back between the timed runs.
  std::vector<std::string> selected;
  std::vector<std::string> texts;
  for (int n = 0; n < CollectionWorld::kRetypedNames; ++n) {
    char uid[33];
    std::snprintf(uid, sizeof uid, "%032x", 0xbeef00 + n);
    selected.push_back(std::string("{\"o\":\"") + uid + "\"}");
    texts.push_back("[{\"t\":\"" + numbered("tag ", n) + "\"}]");
  }
  BareRetype bare;
  theWorld->settleRetyped();
  ProcessCpu cpu;
  std::size_t rows = 0;
  for (auto _ : state) {
    cpu.start();
    rows = bare.rewrite(selected, "hlc-bare");
    cpu.stop();
    state.PauseTiming();
    bare.rewrite(texts, "hlc-back");
    state.ResumeTiming();
  }
  cpu.report(state);
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_Retype)->ArgName("toSelect")->Arg(1)->Arg(0)->Iterations(1)->Repetitions(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRewrite)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumo::bench
