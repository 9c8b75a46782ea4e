// How long the sync runner's pull and snapshot hold the database worker,
// with the fake sync service on loopback and an editor's save of one block
// queued every 20 ms meanwhile:
// - a pull of VELLUMO_BENCH_RUNNER_PULL block records (default 100,000)
//   that another computer pushed, into a computer that holds their page;
// - a snapshot of VELLUMO_BENCH_RUNNER_SNAPSHOT block records (default
//   1,000,000) that another computer pushed, into a computer that holds
//   their page and is due a snapshot: its first cycle takes the snapshot
//   and then walks its records for what the snapshot did not hold.
// The figures are the holds of the database worker (jobs of records with
// their COMMIT alone, the upkeep jobs between them), read from the
// connection's statement trace, each save's wait from its call to its end,
// the largest the WAL grew, and the bare baseline of a save's commit: the
// same rows committed by bare SQLite with synchronous FULL on the same disk
// meanwhile (BareFullSaves). The throughput of the same applies against bare INSERTs is
// bench_sync_apply's; the run times printed here have no baseline.
#include <benchmark/benchmark.h>

#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "../../tests/sync/sync_client.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "store/sync/sync_change.h"

#include "../store/bench_support.h"
#include "bare_full_saves.h"
#include "bare_http.h"
#include "remote_blocks.h"
#include "wait_until.h"
#include "worker_holds.h"

namespace {

using namespace vellumo;
using Json = nlohmann::ordered_json;
using Steady = std::chrono::steady_clock;
using bench::waitUntil;
constexpr const char* kJson = "application/json; charset=utf-8";

constexpr const char* kLocalDevice = "cccccccccccccccccccccccccccccc33";
constexpr const char* kRemoteDevice = "dddddddddddddddddddddddddddddd44";
constexpr const char* kEditedBlockUid = "0000000000000000000000000000edit";
constexpr std::size_t kPushRecords = 1000;

int pullRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_RUNNER_PULL", 100000, 1000); }
int snapshotRecords() { return bench::sizeFromEnv("VELLUMO_BENCH_RUNNER_SNAPSHOT", 1000000, 1000); }


std::string uidOf(long n) { return bench::remoteUid(n); }

Json blockRecord(long n, const std::string& pageUid) {
  return bench::remoteBlock(n, pageUid, bench::remoteStamp(n, 1768478000000L, kRemoteDevice)).toJson();
}

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-runner-apply");
  std::map<std::string, bench::Holds> holds;
  std::map<std::string, double> runMs;
  long nextRecord = 1;
  int run = 0;

  World() { std::filesystem::remove_all(folder); }
  ~World() { std::filesystem::remove_all(folder); }

  // Another computer pushes `count` blocks of `pageUid`, by bare requests
  // before anything is timed.
  void pushFromElsewhere(vellumo::testing::FakeSyncService& service, const std::string& pageUid, long count) {
    QNetworkAccessManager bare;
    const QString url = service.baseUrl() + "/v1/sync/vellumo/push";
    for (long done = 0; done < count;) {
      Json changes = Json::array();
      for (std::size_t i = 0; i < kPushRecords && done < count; ++i, ++done) {
        changes.push_back(blockRecord(nextRecord++, pageUid));
      }
      const Json body{{"batch_id", uidOf(1000000000L + nextRecord)}, {"cursor", 0}, {"changes", std::move(changes)}};
      bench::waitFor(bare.post(bench::bareRequest(url, kJson, "token-remote"), QByteArray::fromStdString(body.dump())));
    }
  }

  // Runs `cycle` on `client` with the saves going, until the client holds
  // `blocks` blocks besides the edited one and no cycle runs.
  void measure(const std::string& work, vellumo::testing::SyncClient& client, const std::string& pageUid,
               const std::function<void()>& cycle, std::int64_t blocks) {
    bench::WorkerTrace trace;
    client.run([&trace](SqlSession& s) { trace.attach(s.connection().handle()); });
    bench::SaveProbe probe(*client.db, client.context, client.stamps, pageUid, kEditedBlockUid);
    bench::Holds& h = holds[work];
    const bench::HoldsSince since(trace);
    bool running = true;
    auto saving = probe.saveWhile(running, h.saveWaits);
    bench::BareFullSaves bare(folder / "bare-saves.sqlite");
    const auto start = Steady::now();
    cycle();
    const std::string uncounted(kEditedBlockUid);
    waitUntil([&] {
      return !client.runner.cycleRunning() &&
             client.count("SELECT count(*) FROM blocks WHERE uid <> '" + uncounted + "'") == blocks;
    });
    runMs[work] = bench::Elapsed(Steady::now() - start).count();
    running = false;
    bench::finish(std::move(saving));
    const std::vector<double> bareCommits = bare.stop();
    h.bareFullCommits.insert(h.bareFullCommits.end(), bareCommits.begin(), bareCommits.end());
    // The trace is written on the worker; a job after the last makes sure
    // every entry is in, and takes the trace off the connection.
    client.run([&trace](SqlSession&) { trace.detach(); });
    since.keepInto(h);
    // The WAL file never shrinks by itself: its size is the most it held.
    std::error_code missing;
    const std::uintmax_t wal = std::filesystem::file_size(client.db->file().string() + "-wal", missing);
    if (!missing) h.walBytes = std::max(h.walBytes, wal);
    client.run([](SqlSession& s) { s.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
  }
};
std::unique_ptr<World> world;

std::string pullWork() { return "pull of " + std::to_string(pullRecords()) + " blocks through the runner"; }
std::string snapshotWork() {
  return "snapshot of " + std::to_string(snapshotRecords()) + " blocks through the runner";
}

void BM_RunnerPullWithSaves(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path here = world->folder / ("pull-" + std::to_string(++world->run));
    vellumo::testing::FakeSyncService service;
    service.addToken("token-remote", "user-1", kRemoteDevice);
    vellumo::testing::SyncClient client(service, here, SystemClock::instance(), QtTimerSource::instance(), kLocalDevice,
                               "token-local");
    const std::string page = client.createPage("Host");
    world->pushFromElsewhere(service, page, pullRecords());
    world->measure(pullWork(), client, page, [&] { client.startSignedIn(); }, pullRecords());
    vellumo::testing::awaitTask(client.runner.stop());
  }
}
BENCHMARK(BM_RunnerPullWithSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RunnerSnapshotWithSaves(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path here = world->folder / ("snapshot-" + std::to_string(++world->run));
    vellumo::testing::FakeSyncService service;
    service.addToken("token-remote", "user-1", kRemoteDevice);
    vellumo::testing::SyncClient client(service, here, SystemClock::instance(), QtTimerSource::instance(), kLocalDevice,
                               "token-local");
    const std::string page = client.createPage("Host");
    world->pushFromElsewhere(service, page, snapshotRecords());
    client.setMeta("snapshot_pending", "1");
    world->measure(snapshotWork(), client, page, [&] { client.startSignedIn(); }, snapshotRecords());
    vellumo::testing::awaitTask(client.runner.stop());
  }
}
BENCHMARK(BM_RunnerSnapshotWithSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\nHolds of the database worker by the sync runner's pull and snapshot, with an editor's save "
                "every 20 ms:\n");
    for (const auto& [work, h] : w.holds) {
      h.print(work);
      std::printf("    whole run (no baseline): %.0f ms\n", w.runMs[work]);
    }
  });
}
