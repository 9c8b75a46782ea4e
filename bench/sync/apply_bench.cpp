// Applying remote block records against bare baselines in the same run:
// - VELLUMO_BENCH_APPLY records (default 100,000) in pulled pages of 500
//   through the remote applier's jobs (RemoteApplyJobs), against the same
//   rows (the block, its search row and both full-text rows) written by
//   bare prepared INSERTs in one transaction on a file of the same schema;
// - one pulled page of 500 records into the grown database, against 500
//   blocks of bare INSERTs;
// - a snapshot of VELLUMO_BENCH_SNAPSHOT records (default 1,000,000) in
//   pages of 1,000, against the bare INSERTs of the same rows.
// The engine's times are those of the applies (from handing a page over to
// its end, building the records aside) and include the held-back upkeep
// jobs (full-text merges, WAL checkpoints) that follow each job of records;
// the bare INSERTs merge inside their one commit.
//
// How long each job holds the database worker is read from the
// connection's statement trace: the jobs of records (with their COMMIT
// alone) and the upkeep jobs. Then the pull and the snapshot run once more
// with an editor's save of one block queued every 20 ms, and the time each
// save waited is reported. At the end both files pass PRAGMA
// integrity_check and the full-text integrity checks.
#include <benchmark/benchmark.h>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/merge_pace.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"
#include "sync/apply/remote_applier.h"
#include "sync/apply/remote_apply_jobs.h"
#include "sync/apply/sync_applier.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_payloads.h"
#include "store/sync/sync_store.h"

#include "../store/bench_support.h"
#include "remote_blocks.h"
#include "worker_holds.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::Holds;
using bench::HoldsSince;
using Json = nlohmann::ordered_json;
using Steady = std::chrono::steady_clock;

constexpr const char* kRemoteDevice = "abcdefabcdefabcdefabcdefabcdef01";
constexpr std::size_t kPullPage = 500;
constexpr std::size_t kSnapshotPage = 1000;
constexpr const char* kPageUid = "0000000000000000000000000000beef";
constexpr const char* kEditedBlockUid = "0000000000000000000000000000edit";

int applyRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_APPLY", 100000, 1000); }
int snapshotRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_SNAPSHOT", 1000000, 1000); }

std::string uidOf(long n) { return bench::remoteUid(n); }
std::string stampOf(long n) { return bench::remoteStamp(n, 1700000000000L, kRemoteDevice); }
std::string textOf(long n) { return bench::remoteText(n); }
std::string sortKeyOf(long n) { return bench::remoteSortKey(n); }
SyncChange blockRecord(long n) { return bench::remoteBlock(n, kPageUid, stampOf(n)); }

// The database of the engine and an empty one of the same schema for the
// bare writes.
struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-apply");
  std::unique_ptr<AppDatabase> db;
  SyncStore store;
  HlcClock clock{SystemClock::instance(), std::string("0123456789abcdef0123456789abcdef")};
  OutboxReader outbox{store, SystemClock::instance()};
  SyncApplier adapters{SystemClock::instance(), [](std::int64_t) { return std::string("copy"); }};
  RemoteApplier applier{adapters, clock, store, SystemClock::instance()};
  MergePace merges{SystemClock::instance()};
  std::unique_ptr<RemoteApplyJobs> jobs;
  bench::NullSink sink;
  std::unique_ptr<StoreContext> context;
  HlcSource stamps{sink};
  std::unique_ptr<bench::SaveProbe> saves;
  bench::WorkerTrace trace;
  std::unique_ptr<bench::BareConnection> bare;
  bench::EngineBareTotals totals;
  std::map<std::string, Holds> holds;
  long next = 1;
  long nextBare = 1;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "engine.sqlite");
    jobs = std::make_unique<RemoteApplyJobs>(*db, applier, outbox, merges);
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    saves = std::make_unique<bench::SaveProbe>(*db, *context, stamps, kPageUid, kEditedBlockUid);
    adapters.attach({&clock, &outbox});
    finish(db->run([this](SqlSession& s) {
      store.ensureTables(s);
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Host', 'a0', 1, 1, 1, ?)",
                {std::string(kPageUid), stampOf(0)});
      trace.attach(s.connection().handle());
    }));
    auto empty = AppDatabase::openInBackground(folder / "bare.sqlite");
    finish(empty->run([](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Host', 'a0', 1, 1, 1, 'x')",
                {std::string(kPageUid)});
    }));
    finish(empty->closeQuietly());
    bare = std::make_unique<bench::BareConnection>(folder / "bare.sqlite");
  }
  ~World() {
    bare.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  // `count` records in pages of `pageSize`, page after page; adds the time
  // of the applies (not of building the records) to `spent`.
  QCoro::Task<void> applyPages(long count, std::size_t pageSize, Elapsed& spent) {
    for (long done = 0; done < count;) {
      std::vector<SyncChange> page;
      for (std::size_t i = 0; i < pageSize && done < count; ++i, ++done) page.push_back(blockRecord(next++));
      const auto start = Steady::now();
      auto applying = jobs->apply(std::move(page));
      co_await std::move(applying);
      spent += Steady::now() - start;
    }
  }

  QCoro::Task<void> applyWithSaves(long count, std::size_t pageSize, std::vector<double>& waits) {
    bool running = true;
    Elapsed spent{};
    auto saving = saves->saveWhile(running, waits);
    auto applying = applyPages(count, pageSize, spent);
    co_await std::move(applying);
    running = false;
    co_await std::move(saving);
  }

  Elapsed applyEngine(const std::string& work, long count, std::size_t pageSize) {
    const HoldsSince since(trace);
    Elapsed spent{};
    finish(applyPages(count, pageSize, spent));
    since.keepInto(holds[work]);
    return spent;
  }

  void applyEngineWithSaves(const std::string& work, long count, std::size_t pageSize) {
    const HoldsSince since(trace);
    finish(applyWithSaves(count, pageSize, holds[work].saveWaits));
    since.keepInto(holds[work]);
  }

  // The same rows as the applier leaves: the block, its search row and
  // its two full-text rows, in one transaction.
  Elapsed applyBare(long count) {
    const auto start = Steady::now();
    bare->exec("BEGIN IMMEDIATE");
    for (long i = 0; i < count; ++i) {
      const long n = nextBare++;
      const std::string text = textOf(n);
      bare->run("INSERT INTO blocks (uid, page_uid, sort_key, depth, type, text, props, plain, created_at, "
                "updated_at, hlc, base_hlc, local_edit) VALUES (?, ?, ?, 0, 'paragraph', ?, '{}', ?, 1000, 2000, ?, "
                "NULL, 0)",
                {uidOf(n), std::string(kPageUid), sortKeyOf(n),
                 Json::array({Json{{"t", text}}}).dump(), text, stampOf(n)});
      std::string ref("b:");
      ref.append(uidOf(n));
      bare->run("INSERT INTO search_rows (kind, ref, page_uid) VALUES ('b', ?, ?)", {ref, std::string(kPageUid)});
      const std::int64_t id = sqlite3_last_insert_rowid(bare->handle());
      bare->run("INSERT INTO search_words (rowid, title, body) VALUES (?, '', ?)", {id, text});
      bare->run("INSERT INTO search_grams (rowid, body) VALUES (?, ?)", {id, text});
    }
    bare->exec("COMMIT");
    return Steady::now() - start;
  }

  // PRAGMA integrity_check and both full-text checks on the engine's file
  // and the bare one.
  void checkFiles() {
    const auto check = [](SqlSession& s) {
      std::string result = s.select("PRAGMA integrity_check").at(0).text("integrity_check");
      for (const char* table : {"search_words", "search_grams"}) {
        try {
          const std::string name(table);
          s.execute("INSERT INTO " + name + " (" + name + ") VALUES ('integrity-check')");
        } catch (const std::exception& error) {
          result += std::string("; ") + table + ": " + error.what();
        }
      }
      return result;
    };
    std::printf("  engine file: %s\n", finish(db->run(check)).c_str());
    bare.reset();
    auto bareFile = AppDatabase::openInBackground(folder / "bare.sqlite");
    std::printf("  bare file:   %s\n", finish(bareFile->run(check)).c_str());
    finish(bareFile->closeQuietly());
  }
};

std::unique_ptr<World> world;

void timed(benchmark::State& state, const std::string& work, bool engine, long count, std::size_t pageSize) {
  for (auto _ : state) {
    world->totals.record(state, work, engine,
                         engine ? world->applyEngine(work, count, pageSize) : world->applyBare(count));
  }
}

std::string pullWork() { return "pull of " + std::to_string(applyRecords()) + " blocks"; }
std::string snapshotWork() { return "snapshot of " + std::to_string(snapshotRecords()); }

void BM_Apply100k_Engine(benchmark::State& state) { timed(state, pullWork(), true, applyRecords(), kPullPage); }
BENCHMARK(BM_Apply100k_Engine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_Apply100k_Bare(benchmark::State& state) { timed(state, pullWork(), false, applyRecords(), kPullPage); }
BENCHMARK(BM_Apply100k_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApplyPage500_Engine(benchmark::State& state) { timed(state, "one page of 500", true, 500, kPullPage); }
BENCHMARK(BM_ApplyPage500_Engine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
void BM_ApplyPage500_Bare(benchmark::State& state) { timed(state, "one page of 500", false, 500, kPullPage); }
BENCHMARK(BM_ApplyPage500_Bare)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Engine(benchmark::State& state) {
  timed(state, snapshotWork(), true, snapshotRecords(), kSnapshotPage);
}
BENCHMARK(BM_Snapshot_Engine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_Snapshot_Bare(benchmark::State& state) {
  timed(state, snapshotWork(), false, snapshotRecords(), kSnapshotPage);
}
BENCHMARK(BM_Snapshot_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Not timed against a baseline: the waits of the saves are the figure.
void BM_PullWithSaves(benchmark::State& state) {
  for (auto _ : state) world->applyEngineWithSaves(pullWork() + " with saves", applyRecords(), kPullPage);
}
BENCHMARK(BM_PullWithSaves)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_SnapshotWithSaves(benchmark::State& state) {
  for (auto _ : state) world->applyEngineWithSaves(snapshotWork() + " with saves", snapshotRecords(), kSnapshotPage);
}
BENCHMARK(BM_SnapshotWithSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\nRemote block records applied (engine: the remote applier's jobs; bare: the same rows by bare "
                "INSERTs)\n");
    w.totals.print();
    std::printf("  Holds of the database worker:\n");
    for (const auto& [work, h] : w.holds) h.print(work);
    w.checkFiles();
  });
}
