// The tombstone purge's decision against a bare baseline in the same run:
// 100,000 page markers (VELLUMO_BENCH_TOMBSTONES), half of them past the
// 90 days, with 10,000 of their uids still in the outbox, on data that has
// an owner.
// - BM_Purgeable: TombstonePurge::purgeable through the database worker
//   (the owner keys read, the outbox uids read, the markers filtered).
// - BM_Purgeable_Bare: the same two meta reads and outbox read through
//   bare sqlite3 calls on a connection of its own, and the same filter.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "account/tombstone_purge.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/sync/sync_store.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::finish;
using bench::numbered;
using Steady = std::chrono::steady_clock;

constexpr std::int64_t kNow = 1768478400000;
constexpr const char* kWork = "purgeable of the page markers";

int tombstoneCount() { return bench::sizeFromEnv("VELLUMO_BENCH_TOMBSTONES", 100000, 100); }

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-account");
  std::unique_ptr<AppDatabase> db;
  SyncStore store;
  std::vector<Tombstone> tombstones;
  std::unique_ptr<bench::BareConnection> bare;
  bench::EngineBareTotals totals;
  std::size_t answered = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    const int count = tombstoneCount();
    for (int i = 0; i < count; ++i) {
      tombstones.push_back({numbered("u", i), i % 2 == 0 ? kNow - TombstonePurge::kPurgeAgeMs - 1 : kNow});
    }
    finish(db->transaction([this, count](SqlSession& s) {
      store.setMeta(s, "owner_user_id", "user-a");
      std::vector<std::string> pending;
      for (int i = 0; i < count; i += 10) pending.push_back(numbered("u", i));
      store.enqueueMany(s, "page", pending, kNow);
    }));
    bare = std::make_unique<bench::BareConnection>(folder / "db.sqlite");
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  // The bare decision: what purgeable does, with sqlite3 and the standard
  // library alone.
  std::vector<std::string> bareDecision() {
    sqlite3* handle = bare->handle();
    bool owned = false;
    for (const char* key : {"owner_user_id", "user_id"}) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(handle, "SELECT value FROM sync_meta WHERE key = ?", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
      owned = owned || sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
    }
    std::set<std::string> pending;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT uid FROM sync_outbox WHERE entity = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "page", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) pending.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    std::vector<std::string> out;
    const std::int64_t cutoff = kNow - TombstonePurge::kPurgeAgeMs;
    for (const auto& tombstone : tombstones) {
      if (!owned || (!pending.contains(tombstone.uid) && tombstone.deletedAtMs < cutoff)) out.push_back(tombstone.uid);
    }
    return out;
  }
};

std::unique_ptr<World> world;

void BM_Purgeable(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Steady::now();
    const std::vector<std::string> uids = finish(world->db->run([](SqlSession& s) {
      return TombstonePurge::purgeable(s, world->store, "page", world->tombstones, kNow);
    }));
    world->totals.record(state, kWork, true, Steady::now() - start);
    world->answered = uids.size();
  }
}
BENCHMARK(BM_Purgeable)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Purgeable_Bare(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Steady::now();
    const std::vector<std::string> uids = world->bareDecision();
    world->totals.record(state, kWork, false, Steady::now() - start);
    benchmark::DoNotOptimize(uids.data());
  }
}
BENCHMARK(BM_Purgeable_Bare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\n%d page markers, %zu of them purgeable; engine = through the database worker:\n", tombstoneCount(),
                w.answered);
    w.totals.print();
  });
}
