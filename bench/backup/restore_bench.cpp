// Restore benchmark against a bare baseline doing the same work in the same
// run: a backup archive of a database of VELLUMO_BENCH_RESTORE_DB_MB (512)
// and VELLUMO_BENCH_RESTORE_ATTACHMENTS (500) attachments of 1 MiB, about
// 1 GB in all.
// - engine: RestoreService::restore without an undo copy (the undo copy is
//   a backup, measured by the backup benchmark), up to the swap: every
//   file inflated, hashed and checked against the manifest, the database's
//   integrity check, its schema check and the removal of the marks, all on
//   workers awaited from the event loop; the swap's renames are left out;
// - bare: the unzip program extracting the same archive, then
//   PRAGMA integrity_check of the extracted database through SQLite alone.
// Also the engine's peak resident memory above what the process held
// before, which must stay bounded whatever the archive's size.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <QCoroTask>

#include "backup/backup_archive.h"
#include "backup/backup_opener.h"
#include "backup/cancel_token.h"
#include "backup/file_hash.h"
#include "backup/restore_service.h"
#include "log/app_folders.h"
#include "platform/clock.h"

#include "../store/bench_support.h"
#include "bench_files.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

using bench::currentKiB;
using bench::peakKiB;
using bench::resetPeak;
using bench::writeRandom;

void sql(sqlite3* db, const char* text) {
  char* error = nullptr;
  if (sqlite3_exec(db, text, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", error ? error : "sqlite failed");
    std::abort();
  }
}

// A real SQLite file of about `megabytes`: rows of text that deflates as
// notes do, with an index, a meta table and the schema version.
void writeDatabase(const fs::path& path, int megabytes) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sql(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
          "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
          "INSERT INTO meta VALUES ('quick_check_failed', '1');"
          "CREATE TABLE blocks (uid TEXT PRIMARY KEY, body TEXT NOT NULL);");
  const long rows = static_cast<long>(megabytes) * 1000L * 1000L / 3500L;
  const std::string insert =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
      ") INSERT INTO blocks SELECT printf('%032x', i), hex(randomblob(200)) || printf(' note %d of the day ', i) || "
      "replace(printf('%.500c', 'x'), 'x', 'words ') FROM n; PRAGMA user_version = 4;";
  sql(db, insert.c_str());
  sqlite3_close(db);
}

struct World {
  fs::path root = bench::runFolder("vellumo-restore-bench");
  fs::path archive = root / "backup.zip";
  std::int64_t totalBytes = 0;
  std::map<std::string, double> seconds;
  long peakAboveKiB = 0;

  World() {
    fs::create_directories(root / "source" / "attachments");
    BackupArchiveJob job;
    job.databasePath = root / "source" / "vellumo.sqlite";
    writeDatabase(job.databasePath, bench::sizeFromEnv("VELLUMO_BENCH_RESTORE_DB_MB", 512, 1));
    const int attachments = bench::sizeFromEnv("VELLUMO_BENCH_RESTORE_ATTACHMENTS", 500, 0);
    for (int i = 0; i < attachments; ++i) {
      const fs::path made = root / "made.bin";
      writeRandom(made, 1 << 20, 300 + static_cast<std::uint64_t>(i));
      const std::string name = FileHash::sha256(made) + ".bin";
      fs::rename(made, root / "source" / "attachments" / name);
      job.attachmentSources.push_back({name, root / "source" / "attachments" / name});
    }
    job.archivePath = archive;
    job.appVersion = "0.2.0+2";
    job.schemaVersion = 4;
    job.counts = {1, 0, 0, 0, attachments};
    totalBytes = BackupArchive::write(job, [](double) {}).totalBytes();
    fs::remove_all(root / "source");
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

std::unique_ptr<World> theWorld;

// Times each iteration of `work` after an untimed `setUp`, and keeps the
// mean under `name`.
template <typename SetUp, typename Work>
void timeEach(benchmark::State& state, const std::string& name, SetUp setUp, Work work) {
  theWorld->seconds[name] = bench::meanManualTime(state, setUp, work);
}

void engineRestore(World& w) {
  const fs::path support = w.root / "support";
  AppFolders folders(support);
  RestoreService::Collaborators parts;
  // The swap only renames: the extracted files go out of the work folder.
  parts.swapIn = [support](fs::path prepared, std::int64_t, bool) -> QCoro::Task<bool> {
    fs::rename(prepared, support / "restored");
    co_return true;
  };
  parts.makeBackup = [](fs::path, CancelToken&, std::function<void(double)>) -> QCoro::Task<fs::path> {
    co_return fs::path();
  };
  RestoreService service(folders, SystemClock::instance(), parts);
  BackupOpener opener(folders);
  auto run = [&]() -> QCoro::Task<void> {
    auto opening = opener.open(w.archive);
    PreparedBackup prepared = co_await std::move(opening);
    CancelToken cancel;
    auto restoring = service.restore(prepared, cancel, {}, false);
    co_await std::move(restoring);
  };
  const long before = currentKiB();
  resetPeak();
  bench::finish(run());
  w.peakAboveKiB = std::max(w.peakAboveKiB, peakKiB() - before);
}

void bareRestore(World& w) {
  const fs::path out = w.root / "bare";
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QString::fromStdString(w.archive.string()),
                                        QStringLiteral("-d"), QString::fromStdString(out.string())});
  if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0) std::abort();
  sqlite3* db = nullptr;
  sqlite3_open_v2((out / "vellumo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sql(db, "PRAGMA integrity_check");
  sqlite3_close(db);
}

void BM_Restore(benchmark::State& state) {
  World& w = *theWorld;
  if (state.range(0) == 0) {
    timeEach(state, "bare", [&] { fs::remove_all(w.root / "bare"); }, [&] { bareRestore(w); });
  } else {
    timeEach(state, "engine", [&] { fs::remove_all(w.root / "support"); }, [&] { engineRestore(w); });
  }
  state.SetBytesProcessed(state.iterations() * w.totalBytes);
}
BENCHMARK(BM_Restore)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void report(const World& w) {
  const auto bare = w.seconds.find("bare");
  const auto engine = w.seconds.find("engine");
  if (bare != w.seconds.end() && engine != w.seconds.end()) {
    std::printf("restore of %.0f MB: engine/bare time %.2f (target <= 1.50); engine peak memory above start %ld MiB "
                "(target < 150)\n",
                static_cast<double>(w.totalBytes) / 1e6, engine->second / bare->second, w.peakAboveKiB / 1024);
  }
}

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  return vellumo::bench::runWithWorld(argc, argv, vellumo::theWorld, vellumo::report);
}
