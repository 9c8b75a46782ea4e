// Applying remote block records against bare baselines in the same run:
// - VELLUMO_BENCH_APPLY records (default 100,000) in pulled pages of 500
//   through the remote applier, against the same rows (the block, its
//   search row and both full-text rows) written by bare prepared INSERTs
//   in one transaction on a file of the same schema;
// - one pulled page of 500 records into the grown database, against 500
//   blocks of bare INSERTs;
// - a snapshot of VELLUMO_BENCH_SNAPSHOT records (default 1,000,000) in
//   jobs of RemoteApplier::kRecordsPerJob, against the bare INSERTs of the
//   same rows.
// The longest single page is reported too: each page is one job of the
// database worker, which editor saves wait behind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "sync/apply/remote_applier.h"
#include "sync/apply/sync_applier.h"
#include "sync/outbox_reader.h"
#include "sync/sync_payloads.h"
#include "sync/sync_store.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using Json = nlohmann::ordered_json;
using Steady = std::chrono::steady_clock;

constexpr const char* kRemoteDevice = "abcdefabcdefabcdefabcdefabcdef01";
constexpr std::size_t kPullPage = 500;
// A snapshot page of 1,000 records is cut into jobs of the applier's size.
constexpr std::size_t kSnapshotPage = RemoteApplier::kRecordsPerJob;
constexpr const char* kPageUid = "0000000000000000000000000000beef";

int applyRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_APPLY", 100000, 1000); }
int snapshotRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_SNAPSHOT", 1000000, 1000); }

std::string uidOf(long n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032lx", n);
  return text;
}

std::string stampOf(long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%013ld-%04lx-", 1700000000000L + n / 0x10000, n % 0x10000);
  std::string stamp(text);
  stamp.append(kRemoteDevice);
  return stamp;
}

std::string textOf(long n) {
  std::string text("remote block number ");
  text.append(std::to_string(n));
  text.append(" with a few words");
  return text;
}

std::string sortKeyOf(long n) {
  std::string key("a");
  key.push_back(static_cast<char>('0' + n % 10));
  return key;
}

SyncChange blockRecord(long n) {
  Json payload = Json::object();
  payload["pageUid"] = kPageUid;
  payload["sortKey"] = sortKeyOf(n);
  payload["depth"] = 0;
  payload["type"] = "paragraph";
  payload["text"] = Json::array({Json{{"t", textOf(n)}}});
  payload["props"] = Json::object();
  payload["plain"] = textOf(n);
  payload["createdAt"] = 1000;
  payload["updatedAt"] = 2000;
  payload["baseHlc"] = nullptr;
  return SyncChange{"block", uidOf(n), stampOf(n), false, SyncChange::kSchemaVersion, std::move(payload)};
}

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
  std::unique_ptr<bench::BareConnection> bare;
  bench::EngineBareTotals totals;
  std::map<std::string, std::vector<double>> jobMs;
  long next = 1;
  long nextBare = 1;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "engine.sqlite");
    adapters.attach({&clock, &outbox});
    finish(db->run([this](SqlSession& s) {
      store.ensureTables(s);
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Host', 'a0', 1, 1, 1, ?)",
                {std::string(kPageUid), stampOf(0)});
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

  // `count` records in pages of `pageSize`, each page one job; answers the
  // whole time and keeps the longest page.
  Elapsed applyEngine(const std::string& work, long count, std::size_t pageSize) {
    Elapsed total{};
    for (long done = 0; done < count;) {
      std::vector<SyncChange> page;
      for (std::size_t i = 0; i < pageSize && done < count; ++i, ++done) page.push_back(blockRecord(next++));
      const auto start = Steady::now();
      finish(db->run([this, page = std::move(page)](SqlSession& s) { applier.applyPage(s, page, outbox); }));
      const Elapsed elapsed = Steady::now() - start;
      jobMs[work].push_back(elapsed.count());
      total += elapsed;
    }
    return total;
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
};

std::unique_ptr<World> world;

void timed(benchmark::State& state, const std::string& work, bool engine, long count, std::size_t pageSize) {
  for (auto _ : state) {
    world->totals.record(state, work, engine,
                         engine ? world->applyEngine(work, count, pageSize) : world->applyBare(count));
  }
}

void BM_Apply100k_Engine(benchmark::State& state) {
  timed(state, "apply " + std::to_string(applyRecords()) + " blocks", true, applyRecords(), kPullPage);
}
BENCHMARK(BM_Apply100k_Engine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_Apply100k_Bare(benchmark::State& state) {
  timed(state, "apply " + std::to_string(applyRecords()) + " blocks", false, applyRecords(), kPullPage);
}
BENCHMARK(BM_Apply100k_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApplyPage500_Engine(benchmark::State& state) { timed(state, "one page of 500", true, 500, kPullPage); }
BENCHMARK(BM_ApplyPage500_Engine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
void BM_ApplyPage500_Bare(benchmark::State& state) { timed(state, "one page of 500", false, 500, kPullPage); }
BENCHMARK(BM_ApplyPage500_Bare)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Engine(benchmark::State& state) {
  timed(state, "snapshot of " + std::to_string(snapshotRecords()), true, snapshotRecords(), kSnapshotPage);
}
BENCHMARK(BM_Snapshot_Engine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_Snapshot_Bare(benchmark::State& state) {
  timed(state, "snapshot of " + std::to_string(snapshotRecords()), false, snapshotRecords(), kSnapshotPage);
}
BENCHMARK(BM_Snapshot_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\nRemote block records applied (engine: the remote applier; bare: the same rows by bare INSERTs)\n");
    w.totals.print();
    for (auto& [work, ms] : w.jobMs) {
      std::sort(ms.begin(), ms.end());
      const auto at = [&](double share) { return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))]; };
      std::printf("  %-32s jobs of the database worker: %zu, median %.1f ms, 99th %.1f ms, longest %.1f ms\n",
                  work.c_str(), ms.size(), at(0.5), at(0.99), ms.back());
    }
  });
}
