// The block save against the same block rows written with bare prepared
// statements in one transaction, in a database of many blocks with their
// search index and links: one edited block, 50 blocks, a 1,000-block paste
// and the deletion of a 5,000-block page.
//
// VELLUMO_BENCH_BLOCKS (default 300000) sets the size of the database: 20000
// gives a quick run. The ratios engine / bare are printed at the end.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/clock.h"
#include "store/app_database.h"
#include "store/save_blocks.h"
#include "store/stamp_clock.h"
#include "store/store_context.h"
#include "store/sync_change_sink.h"
#include "store/unit_of_work.h"

namespace {

using namespace vellumo;
using Elapsed = std::chrono::duration<double, std::milli>;

constexpr int kBlocksPerPage = 500;
constexpr int kFillBatch = 1000;

int databaseBlocks() {
  const char* text = std::getenv("VELLUMO_BENCH_BLOCKS");
  return text ? std::max(kFillBatch, std::atoi(text)) : 300000;
}

std::string name(const char* prefix, long i) {
  std::string text(prefix);
  text += std::to_string(i);
  return text;
}

template <typename T>
T finish(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  auto runner = [&]() -> QCoro::Task<void> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      result = true;
    } else {
      result = co_await std::move(task);
    }
    loop.quit();
  };
  auto running = runner();
  if (!result) loop.exec();
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Reports go nowhere; stamps are real.
class NullSink final : public SyncChangeSink {
 public:
  void enqueue(SqlSession&, const std::string&, const std::vector<std::string>&) override {}
  std::string nextStamp() override { return stamps_.next(); }

 private:
  StampClock stamps_{SystemClock::instance(), "0123456789abcdef0123456789abcdef"};
};

Block makeBlock(const std::string& uid, const std::string& pageUid, long n) {
  Block block;
  block.uid = uid;
  block.pageUid = pageUid;
  block.sortKey = name("a", n);
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::parse(
      R"([{"t":"Ärger und Freude im Absatz )" + std::to_string(n) + R"( "},{"p":"page)" + std::to_string(n % 97) + R"("}])"));
  block.createdAt = Block::Time(std::chrono::milliseconds(1768478400000));
  return block;
}

// The database, its engine and the bare connection, built once.
struct World {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vellumo-bench-save-blocks";
  std::unique_ptr<AppDatabase> db;
  NullSink sink;
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
  sqlite3* bare = nullptr;
  sqlite3_stmt* bareUpsert = nullptr;
  long nextUid = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = AppDatabase::openInBackground(folder / "db.sqlite");
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    const int total = databaseBlocks();
    const int pages = total / kBlocksPerPage + 2;
    finish(db->transaction([pages](SqlSession& s) {
      std::vector<SqlArgs> rows;
      for (int p = 0; p < pages; ++p) rows.push_back({name("page", p), name("Seite ", p)});
      s.executeBatch("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                     "VALUES (?, 'page', ?, 'a0', 1, 1, 1, 'h')",
                     rows);
    }));
    for (long done = 0; done < total; done += kFillBatch) finish(saver->call(changes(done / kBlocksPerPage, kFillBatch)));
    sqlite3_open((folder / "db.sqlite").string().c_str(), &bare);
    sqlite3_exec(bare, "PRAGMA busy_timeout = 5000; PRAGMA secure_delete = ON;", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(bare,
                       "INSERT OR REPLACE INTO blocks (uid, page_uid, sort_key, depth, type, text, props, plain, "
                       "created_at, updated_at, hlc, base_hlc, local_edit) VALUES (?, ?, ?, 0, ?, ?, '{}', ?, ?, ?, ?, "
                       "NULL, 1)",
                       -1, &bareUpsert, nullptr);
  }
  ~World() {
    sqlite3_finalize(bareUpsert);
    sqlite3_close(bare);
    finish(db->closeQuietly());
    std::filesystem::remove_all(folder);
  }

  // `count` new blocks on page `page`.
  BlockChanges changes(long page, int count) {
    BlockChanges c{name("page", page), {}, {}};
    for (int i = 0; i < count; ++i, ++nextUid) c.upserted.push_back(makeBlock(name("blk", nextUid), c.pageUid, nextUid));
    return c;
  }

  void bareWrite(const std::vector<Block>& blocks) {
    sqlite3_exec(bare, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Block& b : blocks) {
      const std::string text = b.text.toJsonText();
      const std::string plain = "plain";
      sqlite3_bind_text(bareUpsert, 1, b.uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bareUpsert, 2, b.pageUid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bareUpsert, 3, b.sortKey.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bareUpsert, 4, b.type.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bareUpsert, 5, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(bareUpsert, 6, plain.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(bareUpsert, 7, 1);
      sqlite3_bind_int64(bareUpsert, 8, 2);
      sqlite3_bind_text(bareUpsert, 9, "h", -1, SQLITE_STATIC);
      sqlite3_step(bareUpsert);
      sqlite3_reset(bareUpsert);
    }
    sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
  }
  void bareDeletePage(const std::string& pageUid) {
    sqlite3_exec(bare, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(bare, "DELETE FROM blocks WHERE page_uid = ?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, pageUid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
  }
};

// Made in main and dropped there, while the event loop's application lives.
std::unique_ptr<World> theWorld;
World& world() { return *theWorld; }

struct Mean {
  Elapsed sum{};
  int count = 0;
  double value() const { return sum.count() / count; }
};
std::map<std::string, std::map<bool, Mean>> totals;

void record(benchmark::State& state, const std::string& work, bool engine, Elapsed elapsed) {
  state.SetIterationTime(elapsed.count() / 1000.0);
  Mean& mean = totals[work][engine];
  mean.sum += elapsed;
  ++mean.count;
}

// Saves `count` blocks of one page: new ones for a paste, else the same
// ones edited again.
void saveBlocks(benchmark::State& state, const std::string& work, int count, bool fresh) {
  World& w = world();
  const bool engine = state.range(0) == 1;
  BlockChanges edited = w.changes(1, count);
  finish(w.saver->call(edited));
  for (auto _ : state) {
    BlockChanges changes = fresh ? w.changes(2, count) : edited;
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      finish(w.saver->call(std::move(changes)));
    } else {
      w.bareWrite(changes.upserted);
    }
    record(state, work, engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

void BM_SaveOneBlock(benchmark::State& state) { saveBlocks(state, "save 1 block", 1, false); }
void BM_SaveFiftyBlocks(benchmark::State& state) { saveBlocks(state, "save 50 blocks", 50, false); }
void BM_PasteThousandBlocks(benchmark::State& state) { saveBlocks(state, "paste 1000 blocks", 1000, true); }

void BM_DeletePage(benchmark::State& state) {
  constexpr int kPageBlocks = 5000;
  World& w = world();
  const bool engine = state.range(0) == 1;
  long page = 0;
  for (auto _ : state) {
    BlockChanges filled{name("doomed", page++), {}, {}};
    for (int i = 0; i < kPageBlocks; i += kFillBatch) {
      BlockChanges part = w.changes(0, kFillBatch);
      for (Block& b : part.upserted) b.pageUid = filled.pageUid;
      filled.upserted.insert(filled.upserted.end(), part.upserted.begin(), part.upserted.end());
    }
    finish(w.saver->call(filled));
    BlockChanges removal{filled.pageUid, {}, {}};
    for (const Block& b : filled.upserted) removal.removed.insert(b.uid);
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      finish(w.saver->call(std::move(removal)));
    } else {
      w.bareDeletePage(filled.pageUid);
    }
    record(state, "delete 5000-block page", engine, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(engine ? "engine" : "bare");
}

BENCHMARK(BM_SaveOneBlock)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveFiftyBlocks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PasteThousandBlocks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeletePage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  theWorld = std::make_unique<World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  theWorld.reset();
  std::printf("database of %d blocks; engine / bare of the same run:\n", databaseBlocks());
  for (const auto& [work, byKind] : totals) {
    if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
    std::printf("  %-24s engine %8.3f ms  bare %8.3f ms  ratio %.2f\n", work.c_str(), byKind.at(true).value(),
                byKind.at(false).value(), byKind.at(true).value() / byKind.at(false).value());
  }
  return 0;
}
