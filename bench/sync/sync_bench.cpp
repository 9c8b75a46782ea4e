// The sync foundation against bare baselines in the same run:
// - stamps per second from the clock, against a bare locked counter
//   formatted the same way;
// - the next unsent rows of a large outbox (VELLUMO_BENCH_OUTBOX rows,
//   default 350000) through the sync store, with the outbox index and
//   without it, against the bare statement on the indexed table;
// - a 1,000-block save through the real change sink and through a sink that
//   queues nothing, taking turns; enqueueAll of 1,000 uids alone (its share
//   of the save) against the same upserts through a bare statement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "model/blocks/block.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"
#include "store/sync/outbox_change_sink.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_store.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::numbered;
using Steady = std::chrono::steady_clock;

constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
constexpr int kSaveBlocks = 1000;
constexpr const char* kDropIndex = "DROP INDEX IF EXISTS sync_outbox_unsent";
constexpr const char* kBareNextUnsent =
    "SELECT entity, uid, enqueued_at, batch_id FROM sync_outbox WHERE batch_id IS NULL "
    "ORDER BY enqueued_at, entity, uid LIMIT 500";

int outboxRows() { return bench::sizeFromEnv("VELLUMO_BENCH_OUTBOX", 350000, 1000); }

// Queues nothing: the save's own cost, for the share of the outbox rows.
class QuietSink final : public SyncChangeSink {
 public:
  explicit QuietSink(HlcClock& clock) : clock_(clock) {}
  void enqueue(SqlSession&, const std::string&, const std::vector<std::string>&) override {}
  std::string nextStamp() override { return clock_.nextStamp(); }

 private:
  HlcClock& clock_;
};

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-sync");
  std::unique_ptr<AppDatabase> db;
  SyncStore store;
  HlcClock clock{SystemClock::instance(), std::string(kDevice)};
  OutboxReader outbox{store, SystemClock::instance()};
  OutboxChangeSink realSink{outbox, store, clock};
  QuietSink quietSink{clock};
  std::unique_ptr<StoreContext> realContext;
  std::unique_ptr<StoreContext> quietContext;
  std::unique_ptr<UnitOfWork> unitOfWork;
  std::unique_ptr<HlcSource> realStamps;
  std::unique_ptr<HlcSource> quietStamps;
  std::unique_ptr<bench::BareConnection> bare;
  std::string pageUid = "page0";
  bench::EngineBareTotals totals;
  bench::Mean realSave;
  bench::Mean quietSave;
  long nextBlock = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    realContext = std::make_unique<StoreContext>(*db, realSink, SystemClock::instance());
    quietContext = std::make_unique<StoreContext>(*db, quietSink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    realStamps = std::make_unique<HlcSource>(realSink);
    quietStamps = std::make_unique<HlcSource>(quietSink);
    const int rows = outboxRows();
    finish(db->transaction([this, rows](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Bench', 'a0', 1, 1, 1, ?)",
                {pageUid, clock.nextStamp()});
      // A first sign-in queues every record at once: many rows per
      // millisecond, over several entities.
      static const char* const kEntities[] = {"block", "page", "property_value"};
      constexpr int kChunk = 5000;
      for (int start = 0; start < rows; start += kChunk) {
        for (const char* entity : kEntities) {
          std::vector<std::string> uids;
          for (int i = start; i < std::min(rows, start + kChunk); ++i) {
            if (kEntities[i % 3] == entity) uids.push_back(numbered("u", i));
          }
          store.enqueueMany(s, entity, uids, 1768478400000 + start / 50);
        }
      }
    }));
    bare = std::make_unique<bench::BareConnection>(folder / "db.sqlite");
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() {
    bare.reset();
    unitOfWork.reset();
    quietContext.reset();
    realContext.reset();
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  std::vector<Block> blocks() {
    std::vector<Block> list;
    list.reserve(kSaveBlocks);
    for (int i = 0; i < kSaveBlocks; ++i) {
      Block block;
      block.uid = numbered("b", nextBlock++);
      block.pageUid = pageUid;
      block.sortKey = numbered("a", nextBlock);
      block.type = "paragraph";
      block.text = BlockText::decodeStored(R"([{"t":"A paragraph of an ordinary length for a pasted page"}])");
      list.push_back(std::move(block));
    }
    return list;
  }
};

std::unique_ptr<World> world;

void BM_Stamps_Clock(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(world->clock.nextStamp());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Stamps_Clock);

// The same text form from a locked counter: what a stamp costs at least.
void BM_Stamps_Bare(benchmark::State& state) {
  std::mutex mutex;
  std::int64_t last = 0;
  for (auto _ : state) {
    std::int64_t value = 0;
    {
      const std::lock_guard lock(mutex);
      value = ++last;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%013lld-%04x-%s", static_cast<long long>(value), 0u, kDevice);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Stamps_Bare);

void timedNextUnsent(benchmark::State& state, const char* work) {
  for (auto _ : state) {
    const auto start = Steady::now();
    const std::vector<OutboxEntry> rows =
        finish(world->db->run([](SqlSession& s) { return world->store.nextUnsent(s); }));
    world->totals.record(state, work, true, Steady::now() - start);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_NextUnsent_Indexed(benchmark::State& state) { timedNextUnsent(state, "nextUnsent (indexed)"); }
BENCHMARK(BM_NextUnsent_Indexed)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NextUnsent_Bare(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Steady::now();
    world->bare->run(kBareNextUnsent);
    const Elapsed elapsed = Steady::now() - start;
    world->totals.record(state, "nextUnsent (indexed)", false, elapsed);
    world->totals.record(state, "nextUnsent (no index)", false, elapsed);
  }
}
BENCHMARK(BM_NextUnsent_Bare)->UseManualTime()->Unit(benchmark::kMillisecond);

// Last of the outbox benchmarks: it drops the index, as a database made
// before the index existed would be.
void BM_NextUnsent_WithoutIndex(benchmark::State& state) {
  finish(world->db->run([](SqlSession& s) { s.execute(kDropIndex); }));
  timedNextUnsent(state, "nextUnsent (no index)");
  finish(world->db->run([](SqlSession& s) { world->store.ensureTables(s); }));
}
BENCHMARK(BM_NextUnsent_WithoutIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

// Real and quiet saves take turns, so that the growing database and the
// machine's load weigh on both alike.
void BM_SaveBlocks1000_RealAndQuietSink(benchmark::State& state) {
  bool real = true;
  for (auto _ : state) {
    BlockChanges changes{world->pageUid, world->blocks(), {}};
    const StoreContext& context = real ? *world->realContext : *world->quietContext;
    HlcSource& stamps = real ? *world->realStamps : *world->quietStamps;
    SaveBlocks save(context, *world->unitOfWork, stamps);
    const auto start = Steady::now();
    finish(save.call(std::move(changes)));
    (real ? world->realSave : world->quietSave).record(state, Steady::now() - start);
    real = !real;
  }
}
BENCHMARK(BM_SaveBlocks1000_RealAndQuietSink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

std::vector<std::string> enqueuedUids() {
  std::vector<std::string> uids;
  for (int i = 0; i < kSaveBlocks; ++i) uids.push_back(numbered("b", world->nextBlock++));
  return uids;
}

// The outbox part of a 1,000-block save alone, timed on the worker inside
// the save's kind of transaction.
void BM_EnqueueAll1000(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<std::string> uids = enqueuedUids();
    const Elapsed elapsed = finish(world->db->transaction([&uids](SqlSession& s) {
      const auto start = Steady::now();
      world->outbox.enqueueAll(s, "block", uids);
      return Elapsed(Steady::now() - start);
    }));
    world->totals.record(state, "enqueueAll of 1,000 uids", true, elapsed);
  }
}
BENCHMARK(BM_EnqueueAll1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnqueueAll1000_Bare(benchmark::State& state) {
  constexpr const char* kUpsert =
      "INSERT INTO sync_outbox (entity, uid, enqueued_at, batch_id, changed_after_send) VALUES (?, ?, ?, NULL, 0) "
      "ON CONFLICT (entity, uid) DO UPDATE SET enqueued_at = excluded.enqueued_at, "
      "changed_after_send = CASE WHEN sync_outbox.batch_id IS NULL THEN 0 ELSE 1 END";
  for (auto _ : state) {
    const std::vector<std::string> uids = enqueuedUids();
    world->bare->exec("BEGIN");
    const auto start = Steady::now();
    for (const std::string& uid : uids) world->bare->run(kUpsert, {std::string("block"), uid, std::int64_t{1}});
    const Elapsed elapsed = Steady::now() - start;
    world->bare->exec("COMMIT");
    world->totals.record(state, "enqueueAll of 1,000 uids", false, elapsed);
  }
}
BENCHMARK(BM_EnqueueAll1000_Bare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World& w) {
    std::printf("\nOutbox of %d rows; engine = through the sync store and the database worker:\n", outboxRows());
    w.totals.print();
    const double real = w.realSave.value();
    const double quiet = w.quietSave.value();
    const double enqueue = w.totals.mean("enqueueAll of 1,000 uids", true);
    std::printf("  1,000-block save: real sink %.3f ms, quiet sink %.3f ms\n", real, quiet);
    std::printf("  enqueueAll of its 1,000 uids: %.3f ms, %.1f%% of the real save\n", enqueue, 100.0 * enqueue / real);
  });
}
