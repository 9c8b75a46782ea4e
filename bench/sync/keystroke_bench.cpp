// The time from a saved edit on one computer to its arrival in the other
// computer's database, on loopback, against a bare baseline in the same run.
// Both against the fake sync service in this process:
// - BM_EditToOtherClient: two computers' engines (two databases, two device
//   ids) signed in and synced; the first writes a block as an editor save
//   does. The time runs from that write until the second computer's
//   database holds the new text: the first's 2 s outbox timer, its push,
//   the service's live-feed announcement, the second's pull and its apply.
//   It does not cover the editor's own 500 ms save delay after the last
//   keystroke (a fixed timer before the write), which the keystroke figure
//   printed at the end adds.
// - BM_EditToOtherClient_Bare: the same record sent by a bare
//   QNetworkAccessManager: the push body the engine sent (with a new batch
//   id) POSTed to the service, then pulled back from the seq before it
//   until the record is in the answer.
// VELLUMO_BENCH_EDITS sets the number of edits timed (default 30); the
// figures are the p50 and p95 of them.
#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../../tests/sync/sync_client.h"
#include "platform/clock.h"
#include "platform/timer_source.h"

#include "../store/bench_support.h"
#include "bare_http.h"

namespace {

using namespace vellumo;
using Steady = std::chrono::steady_clock;
using bench::bareRequest;
using bench::waitFor;
using Millis = std::chrono::duration<double, std::milli>;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kFirstDevice = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa11";
constexpr const char* kSecondDevice = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb22";
constexpr const char* kBlock = "0000000000000000000000000000b10c";
// The editor's save delay after the last keystroke.
constexpr double kEditorSaveDelayMs = 500.0;

int edits() { return bench::sizeFromEnv("VELLUMO_BENCH_EDITS", 30, 3); }

// Waits in the event loop, looking every 2 ms.
void waitUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer look;
  look.setInterval(2);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  look.start();
  if (!done()) loop.exec();
}

struct Samples {
  std::vector<double> ms;
  void add(Steady::duration elapsed) { ms.push_back(Millis(elapsed).count()); }
  double percentile(double p) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
  }
};

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-keystroke");
  vellumo::testing::FakeSyncService service;
  std::unique_ptr<vellumo::testing::SyncClient> first;
  std::unique_ptr<vellumo::testing::SyncClient> second;
  std::string pageUid;
  QByteArray lastPush;
  Samples engine;
  Samples bare;
  int edit = 0;

  World() {
    std::filesystem::remove_all(folder);
    const Clock& clock = SystemClock::instance();
    TimerSource& timers = QtTimerSource::instance();
    first = std::make_unique<vellumo::testing::SyncClient>(service, folder / "first", clock, timers, kFirstDevice, "token-1");
    second = std::make_unique<vellumo::testing::SyncClient>(service, folder / "second", clock, timers, kSecondDevice, "token-2");
    pageUid = first->createPage("Harbour notes");
    first->writeBlock(vellumo::testing::textBlock(kBlock, pageUid, "a0", "first version"));
    first->startSignedIn();
    second->startSignedIn();
    // Both synced, the second holding the page, both feeds up.
    waitUntil([&] {
      return first->runner.status().state == SyncState::idle && first->outboxCount() == 0 &&
             second->runner.status().state == SyncState::idle &&
             second->count("SELECT count(*) FROM blocks WHERE uid = '" + std::string(kBlock) + "'") == 1 &&
             service.openFeeds() >= 2;
    });
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() {
    first.reset();
    second.reset();
    std::filesystem::remove_all(folder);
  }

  std::string nextText() { return "edit number " + std::to_string(++edit) + " of the spring tide table"; }
  bool secondHolds(const std::string& text) {
    return second->count("SELECT count(*) FROM blocks WHERE uid = '" + std::string(kBlock) + "' AND text LIKE '%" +
                         text + "%'") == 1;
  }
};
std::unique_ptr<World> world;

void BM_EditToOtherClient(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = world->nextText();
    const auto start = Steady::now();
    world->first->writeBlock(vellumo::testing::textBlock(kBlock, world->pageUid, "a0", text));
    waitUntil([&] { return world->secondHolds(text); });
    const auto elapsed = Steady::now() - start;
    world->engine.add(elapsed);
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    // Both quiet again before the next edit.
    waitUntil([&] { return !world->first->runner.cycleRunning() && !world->second->runner.cycleRunning(); });
    const auto pushes = world->service.requestsTo("POST", "/v1/sync/vellumo/push");
    if (!pushes.empty()) world->lastPush = pushes.back().body;
  }
}
BENCHMARK(BM_EditToOtherClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(edits());

// The same record, in the body the engine sent, by the bare library.
void BM_EditToOtherClient_Bare(benchmark::State& state) {
  QNetworkAccessManager http;
  const QString base = world->service.baseUrl();
  for (auto _ : state) {
    nlohmann::json body = nlohmann::json::parse(world->lastPush.toStdString());
    body["batch_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const QByteArray sent = QByteArray::fromStdString(body.dump());
    const std::string uid = body["changes"].at(0).value("uid", "");
    const std::int64_t since = world->service.currentSeq("vellumo");
    const auto start = Steady::now();
    waitFor(http.post(bareRequest(base + "/v1/sync/vellumo/push", kJson, "token-1"), sent));
    bool found = false;
    while (!found) {
      const QByteArray page = waitFor(http.get(bareRequest(
          base + "/v1/sync/vellumo/pull?since=" + QString::number(since) + "&limit=500", {}, "token-2")));
      const auto changes = nlohmann::json::parse(page.toStdString()).value("changes", nlohmann::json::array());
      found = std::any_of(changes.begin(), changes.end(),
                          [&](const nlohmann::json& change) { return change.value("uid", "") == uid; });
    }
    const auto elapsed = Steady::now() - start;
    world->bare.add(elapsed);
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
}
BENCHMARK(BM_EditToOtherClient_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(edits());

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\n%zu edits, loopback, both computers in this process:\n", w.engine.ms.size());
    std::printf("  saved edit -> other computer's database (2 s outbox timer included): p50 %.0f ms, p95 %.0f ms\n",
                w.engine.percentile(0.5), w.engine.percentile(0.95));
    std::printf("  keystroke -> other computer (+ the editor's %.0f ms save delay): p50 %.0f ms, p95 %.0f ms\n",
                kEditorSaveDelayMs, w.engine.percentile(0.5) + kEditorSaveDelayMs,
                w.engine.percentile(0.95) + kEditorSaveDelayMs);
    std::printf("  bare push + pull of the same record: p50 %.2f ms, p95 %.2f ms\n", w.bare.percentile(0.5),
                w.bare.percentile(0.95));
    std::printf("  engine minus the 2 s timer, against bare: p50 %.0f ms vs %.2f ms\n",
                w.engine.percentile(0.5) - 2000.0, w.bare.percentile(0.5));
  });
}
