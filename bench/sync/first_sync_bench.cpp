// The first sync of a workspace on loopback, against bare baselines in the
// same run, both against the fake sync service in this process:
// - BM_FirstSync: a computer signs in with N pages and M blocks
//   (VELLUMO_BENCH_FIRST_SYNC_PAGES, default 100,000, and
//   VELLUMO_BENCH_FIRST_SYNC_BLOCKS, default 1,000,000, spread evenly over
//   the pages) written before: its engine queues every record, pushes them
//   in batches of 100 and pulls; then a fresh second computer signs in and
//   pulls them all into its database (records, search index and links
//   written). Each computer runs in a process of its own
//   (sync_client_process), which reports the high-water mark of its
//   resident memory; the service runs here. The time runs from the first
//   computer's start until the second computer's process has ended with
//   every row.
// - BM_FirstSync_Bare: the same requests and rows by the bare libraries:
//   the push bodies the engine sent, POSTed one after another by a bare
//   QNetworkAccessManager to a fresh service; the pull pages GETted from
//   since 0 to the end; and the rows the second computer ended with (pages,
//   blocks, search rows, both full-text tables, links) written by prepared
//   INSERTs in one transaction into an empty database. Building the bodies
//   and reading the rows happen before the clock starts.
#include <benchmark/benchmark.h>

#include <QtCore/QProcess>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "../../tests/sync/sync_client.h"
#include "platform/clock.h"
#include "platform/timer_source.h"

#include "../store/bench_support.h"
#include "bare_http.h"
#include "wait_until.h"

namespace {

using namespace vellumo;
using Steady = std::chrono::steady_clock;
using bench::waitUntil;
using bench::bareRequest;
using bench::waitFor;
constexpr const char* kJson = "application/json; charset=utf-8";

constexpr const char* kWork = "first sync (push all, pull all)";
constexpr const char* kFirstDevice = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa11";
constexpr const char* kSecondDevice = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb22";
// The synced tables and the index the second computer writes with them;
// the full-text tables are read and written with their rowid.
constexpr const char* kTables[] = {"pages", "blocks", "search_rows", "links"};
constexpr const char* kTextTables[] = {"search_words", "search_grams"};

int pages() { return bench::sizeFromEnv("VELLUMO_BENCH_FIRST_SYNC_PAGES", 100000, 10); }
int blocks() { return bench::sizeFromEnv("VELLUMO_BENCH_FIRST_SYNC_BLOCKS", 1000000, 10); }

// Runs one computer's process until it ends; its peak resident memory in
// kB (-1 when it failed).
long runComputer(const std::filesystem::path& folder, const QString& url, const char* device, const char* token) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(VELLUMO_SYNC_CLIENT_PROCESS),
                {QString::fromStdString(folder.string()), url, device, token, "settle"});
  process.waitForStarted(30000);
  waitUntil([&] { return process.state() == QProcess::NotRunning; });
  const QString output = QString::fromUtf8(process.readAll());
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s ended with %d: %s\n", device, process.exitCode(), output.toStdString().c_str());
    return -1;
  }
  const qsizetype at = output.lastIndexOf("peak_rss_kb ");
  return at < 0 ? -1 : output.mid(at + 12).trimmed().toLong();
}


// One table's rows as sqlite3 values, for the bare INSERTs.
struct TableRows {
  std::string insert;
  std::vector<std::vector<sqlite3_value*>> rows;
};

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-first-sync");
  bench::EngineBareTotals totals;
  std::vector<QByteArray> pushBodies;
  std::filesystem::path filled;  // the second computer's file, once synced
  int run = 0;
  long firstPeakKb = 0;
  long secondPeakKb = 0;

  World() { std::filesystem::remove_all(folder); }
  ~World() { std::filesystem::remove_all(folder); }
};
std::unique_ptr<World> world;

// `pageCount` pages, `blockCount` blocks spread evenly over them, 1,000
// pages a transaction.
void seed(vellumo::testing::SyncClient& client, int pageCount, int blockCount) {
  for (int at = 0; at < pageCount; at += 1000) {
    const int end = std::min(pageCount, at + 1000);
    client.run([pages = &client.pages, blocks = &client.blocks, stamps = &client.stamps, at, end, pageCount,
                blockCount](SqlSession& s) {
      s.transaction([&](SqlSession& t) {
        for (int i = at; i < end; ++i) {
          const std::string page = pages->create(t, NewPage{.title = "Page " + std::to_string(i)}).uid;
          std::vector<Block> written;
          const long first = static_cast<long>(i) * blockCount / pageCount;
          const long last = static_cast<long>(i + 1) * blockCount / pageCount;
          for (long n = first; n < last; ++n) {
            char uid[33];
            std::snprintf(uid, sizeof uid, "%032lx", n + 1);
            char sortKey[24];
            std::snprintf(sortKey, sizeof sortKey, "a%ld", n - first);
            char text[64];
            std::snprintf(text, sizeof text, "Line %ld of page %d", n - first, i);
            Block block = vellumo::testing::textBlock(uid, page, sortKey, text);
            block.hlc = stamps->nextStamp();
            written.push_back(std::move(block));
          }
          blocks->upsertBlocks(t, written, {});
        }
      });
    });
  }
}

void BM_FirstSync(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path here = world->folder / ("engine-" + std::to_string(++world->run));
    vellumo::testing::FakeSyncService service;
    service.addToken("token-1", "user-1", kFirstDevice);
    service.addToken("token-2", "user-1", kSecondDevice);
    {
      vellumo::testing::SyncClient first(service, here / "first", SystemClock::instance(), QtTimerSource::instance(),
                                         kFirstDevice, "token-1");
      seed(first, pages(), blocks());
    }
    const std::int64_t rows = static_cast<std::int64_t>(pages()) + blocks();
    const auto start = Steady::now();
    world->firstPeakKb = runComputer(here / "first", service.baseUrl(), kFirstDevice, "token-1");
    world->secondPeakKb = runComputer(here / "second", service.baseUrl(), kSecondDevice, "token-2");
    const auto end = Steady::now();
    world->filled = here / "second" / "db.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(world->filled.string().c_str(), &db);
    sqlite3_stmt* counting = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM pages) + (SELECT count(*) FROM blocks)", -1, &counting, nullptr);
    const std::int64_t held = sqlite3_step(counting) == SQLITE_ROW ? sqlite3_column_int64(counting, 0) : -1;
    sqlite3_finalize(counting);
    sqlite3_close(db);
    if (held != rows || world->firstPeakKb < 0 || world->secondPeakKb < 0) {
      state.SkipWithError("the second computer does not hold every row");
      break;
    }
    world->totals.record(state, kWork, true, end - start);
    world->pushBodies.clear();
    for (const auto& request : service.requestsTo("POST", "/v1/sync/vellumo/push")) {
      world->pushBodies.push_back(request.body);
    }
  }
}
BENCHMARK(BM_FirstSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

TableRows readRows(sqlite3* db, const std::string& table, bool withRowid) {
  TableRows result;
  sqlite3_stmt* select = nullptr;
  const std::string sql = withRowid ? "SELECT rowid, * FROM " + table : "SELECT * FROM " + table;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
  const int columns = sqlite3_column_count(select);
  result.insert = "INSERT INTO " + table + " (";
  for (int c = 0; c < columns; ++c) result.insert += std::string(c ? ", " : "") + sqlite3_column_name(select, c);
  result.insert += ") VALUES (";
  for (int c = 0; c < columns; ++c) result.insert += c ? ", ?" : "?";
  result.insert += ")";
  while (sqlite3_step(select) == SQLITE_ROW) {
    std::vector<sqlite3_value*> row;
    for (int c = 0; c < columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(select, c)));
    result.rows.push_back(std::move(row));
  }
  sqlite3_finalize(select);
  return result;
}

void BM_FirstSync_Bare(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path here = world->folder / ("bare-" + std::to_string(++world->run));
    std::filesystem::create_directories(here);
    vellumo::testing::FakeSyncService pushed;
    pushed.addToken("token-1", "user-1", kFirstDevice);
    QNetworkAccessManager bare;
    // The rows the second computer ended with, and an empty file to write
    // them into.
    std::vector<TableRows> tables;
    {
      sqlite3* db = nullptr;
      sqlite3_open(world->filled.string().c_str(), &db);
      for (const char* table : kTables) tables.push_back(readRows(db, table, false));
      for (const char* table : kTextTables) tables.push_back(readRows(db, table, true));
      sqlite3_close(db);
      auto empty = AppDatabase::openInBackground(here / "bare.sqlite");
      vellumo::testing::awaitTask(empty->closeQuietly());
    }
    sqlite3* target = nullptr;
    sqlite3_open((here / "bare.sqlite").string().c_str(), &target);

    const auto start = Steady::now();
    for (const QByteArray& body : world->pushBodies) {
      benchmark::DoNotOptimize(waitFor(bare.post(bareRequest(pushed.baseUrl() + "/v1/sync/vellumo/push", kJson, "token-1"), body)));
    }
    pushed.addToken("token-2", "user-1", kSecondDevice);
    for (std::int64_t since = 0;;) {
      const QString url = pushed.baseUrl() + "/v1/sync/vellumo/pull?since=" + QString::number(since) + "&limit=500";
      const nlohmann::json page = nlohmann::json::parse(waitFor(bare.get(bareRequest(url, kJson, "token-2"))).toStdString());
      since = page["next_cursor"].get<std::int64_t>();
      if (!page["has_more"].get<bool>()) break;
    }
    sqlite3_exec(target, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const TableRows& table : tables) {
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(target, table.insert.c_str(), -1, &insert, nullptr);
      for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(insert, static_cast<int>(c + 1), row[c]);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
    }
    sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr);
    world->totals.record(state, kWork, false, Steady::now() - start);

    sqlite3_close(target);
    for (const TableRows& table : tables) {
      for (const auto& row : table.rows) {
        for (sqlite3_value* value : row) sqlite3_value_free(value);
      }
    }
  }
}
BENCHMARK(BM_FirstSync_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World&) {
    std::printf("\n%d pages and %d blocks; engine = two computers' sync engines, bare = the same requests and rows:\n",
                pages(), blocks());
    world->totals.print();
    std::printf("  peak resident memory: first computer %ld kB, second computer %ld kB\n", world->firstPeakKb,
                world->secondPeakKb);
  });
}
