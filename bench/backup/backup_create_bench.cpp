// Making a backup of a whole workspace, against a bare baseline doing the
// same work in the same run:
// - engine: BackupService::createBackup of a workspace of about 1 GB (a real
//   database of VELLUMO_BENCH_DB_MB megabytes, 300 by default, and
//   VELLUMO_BENCH_ATTACHMENTS pictures of 1 MiB, 700 by default): the copy
//   on a second connection, the counts, and the archive, which hashes the
//   database and every attachment for the manifest;
// - bare: "VACUUM INTO" through the sqlite3 API (the scratch copy unsynced,
//   as the engine's), then libzip alone writing the copy (deflated, level 6)
//   and the same files (stored), no hashes.
//   The engine's figure includes the hashing the bare one does not do.
// Beside them: the peak resident memory above the start during each, and
// how long block saves wait while a backup is made and moved into the
// user's folder, synced there (a save every 5 ms through the database's own
// worker, each timed from its start to its commit; the worst, p99 and p50),
// against the same saves with nothing else running.
// The workspace is synced to the disk before the first run. Each save run
// also says how much the other programs wrote to the same disk meanwhile:
// on a shared machine they make saves wait too, with or without a backup.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QCoroTask>

#include "backup/backup_destination.h"
#include "backup/backup_service.h"
#include "backup/file_hash.h"
#include "platform/clock.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"

#include "../store/bench_support.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::atol(line.c_str() + std::string_view(field).size());
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Bytes written to the disk that holds `path` so far, by every process: the
// other programs' share of it during a run says how busy the disk was.
double diskWrittenMiB(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  std::ifstream stats("/proc/diskstats");
  unsigned major = 0, minor = 0;
  std::string name;
  for (std::string rest; stats >> major >> minor >> name && std::getline(stats, rest);) {
    if (major != ::major(info.st_dev) || minor != ::minor(info.st_dev)) continue;
    std::istringstream fields(rest);
    std::uint64_t value = 0, sectorsWritten = 0;
    // reads, merged, sectors read, ms reading, writes, merged, sectors written
    for (int i = 0; i < 7 && fields >> value; ++i) sectorsWritten = value;
    return double(sectorsWritten) * 512 / (1 << 20);
  }
  return 0;
}
// What this process has given the disk to write so far, less what it
// removed before the disk wrote it.
double ownWrittenMiB() {
  std::ifstream io("/proc/self/io");
  double bytes = 0;
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    io >> value;
    if (key == "write_bytes:") bytes += double(value);
    if (key == "cancelled_write_bytes:") bytes -= double(value);
  }
  return bytes / (1 << 20);
}

void writeRandom(const fs::path& path, long bytes, std::uint64_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> chunk(bytes / 8);
  for (auto& word : chunk) word = random();
  out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 8));
}

struct World {
  fs::path root = bench::runFolder("vellumo-backup-create-bench");
  fs::path support = root / "support";
  fs::path database = support / AppDatabase::kFileName;
  std::unique_ptr<AppDatabase> db;
  std::vector<fs::path> attachmentFiles;
  std::int64_t workspaceBytes = 0;
  std::map<std::string, double> seconds;
  std::map<std::string, double> peakMiB;
  // Each save's wait, sorted, and what the other programs wrote to the disk
  // meanwhile, for the saves alone and during each kind of backup.
  struct Saves {
    std::vector<double> waitsMs;
    double othersWroteMiB = 0;
    double seconds = 0;
  };
  std::map<std::string, Saves> saves;

  World() {
    fs::create_directories(support / "attachments");
    db = AppDatabase::openInBackground(database);
    const long rows = long(bench::sizeFromEnv("VELLUMO_BENCH_DB_MB", 300, 1)) * 1000;
    bench::finish(db->run([rows](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES ('p1', 'page', 'Bench', 'a0', 1, 1, 1, 'h')");
      // About 1 KB a block: text that compresses like notes do, with some
      // random bytes in it.
      s.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO blocks (uid, page_uid, sort_key, type, plain, created_at, updated_at, hlc) "
                "SELECT printf('b%09d', i), 'p1', printf('a%09d', i), 'paragraph', "
                "printf('%s %s', hex(randomblob(120)), substr(printf('%0700d', i), 1, 700)), 1, 1, 'h' FROM n",
                {std::int64_t{rows}});
    }));
    const int attachments = bench::sizeFromEnv("VELLUMO_BENCH_ATTACHMENTS", 700, 1);
    for (int i = 0; i < attachments; ++i) {
      const fs::path made = root / "made.bin";
      writeRandom(made, 1 << 20, 300 + static_cast<std::uint64_t>(i));
      const std::string sha = FileHash::sha256(made);
      const fs::path file = support / "attachments" / (sha + ".png");
      fs::rename(made, file);
      attachmentFiles.push_back(file);
      bench::finish(db->run([sha, i](SqlSession& s) {
        s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
                  "VALUES (?, 'p1', ?, 'png', 'a.png', 'image/png', 1048576, 1, 'h')",
                  {bench::numbered("a", i), sha});
      }));
      workspaceBytes += 1 << 20;
    }
    bench::finish(db->run([](SqlSession& s) { s.execute("PRAGMA wal_checkpoint(TRUNCATE)"); }));
    workspaceBytes += std::int64_t(fs::file_size(database));
    // A user's workspace is on the disk already: without this the kernel
    // writes the pictures just made back during the first runs.
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(folder);
    ::close(folder);
  }
  ~World() {
    bench::finish(db->closeQuietly());
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // VELLUMO_BENCH_TMP puts the work folders elsewhere (another volume, a
  // memory file system) to tell the disk's share in the saves' waits.
  BackupService service() {
    const char* tmp = std::getenv("VELLUMO_BENCH_TMP");
    return BackupService({database, support / "attachments", tmp ? fs::path(tmp) : support / "tmp",
                          &SystemClock::instance()});
  }
};

std::unique_ptr<World> theWorld;
// The backup's progress when each slow save ended, to tell which phase it
// waited in.
double lastFraction = 0;
// Past the backup's own progress: the finished file moves into the user's
// folder.
constexpr double kMovingIntoPlace = 2;
constexpr const char* kAloneRun = "alone";
constexpr const char* kPlainRun = "during a plain backup";
constexpr const char* kSealedRun = "during a backup with a password";
const char* currentRun = "";
struct SlowSave {
  double ms;
  double beforeWorkerMs;  // until the worker began it: the rest is the statement, its commit and the way back
  double fraction;
  const char* run;
};
std::vector<SlowSave> slowSaves;

// The bare baseline: a VACUUM INTO copy and libzip writing it and the files.
void bareBackup(World& w, const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path copy = folder / "copy.sqlite";
  sqlite3* connection = nullptr;
  sqlite3_open_v2(w.database.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
  // Like the engine's, the scratch copy is not synced.
  sqlite3_exec(connection, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt* vacuum = nullptr;
  sqlite3_prepare_v2(connection, "VACUUM INTO ?", -1, &vacuum, nullptr);
  sqlite3_bind_text(vacuum, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(vacuum) != SQLITE_DONE) std::abort();
  sqlite3_finalize(vacuum);
  sqlite3_close(connection);
  int error = 0;
  zip_t* archive = zip_open((folder / "bare.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  auto add = [&](const std::string& name, const fs::path& path, zip_int32_t method) {
    const zip_int64_t at = zip_file_add(archive, name.c_str(), zip_source_file(archive, path.c_str(), 0, -1),
                                        ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(at), method, method == ZIP_CM_DEFLATE ? 6 : 0);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(at), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
  };
  add("vellumo.sqlite", copy, ZIP_CM_DEFLATE);
  for (const fs::path& file : w.attachmentFiles) add("attachments/" + file.filename().string(), file, ZIP_CM_STORE);
  if (zip_close(archive) != 0) std::abort();
  fs::remove(copy);
}

void BM_Backup(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  double total = 0;
  double peak = 0;
  for (auto _ : state) {
    const long before = statusKiB("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      BackupService service = w.service();
      const BackupResult result = bench::finish(service.createBackup(nullptr, {}, {}));
      benchmark::DoNotOptimize(result);
      const Seconds elapsed = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(elapsed.count());
      total += elapsed.count();
      fs::remove_all(result.path.parent_path());
    } else {
      bareBackup(w, w.root / "bare");
      const Seconds elapsed = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(elapsed.count());
      total += elapsed.count();
      fs::remove_all(w.root / "bare");
    }
    peak = std::max(peak, double(statusKiB("VmHWM:") - before) / 1024.0);
  }
  const std::string name = engine ? "engine" : "bare";
  w.seconds[name] = total / double(state.iterations());
  w.peakMiB[name] = peak;
  state.counters["peak_rss_above_start_mib"] = peak;
  state.SetBytesProcessed(state.iterations() * w.workspaceBytes);
  state.SetLabel(engine ? "engine: BackupService::createBackup" : "bare: VACUUM INTO + libzip");
}

// The wait that `share` of the sorted waits do not exceed.
double percentile(const std::vector<double>& sorted, double share) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(double(sorted.size()) * share))];
}

// Saves of one block every 5 ms through the database's worker for as long
// as `running` says; gives each save's wait in milliseconds.
std::vector<double> timedSaves(World& w, const std::function<bool()>& running) {
  std::vector<double> waits;
  QEventLoop loop;
  int serial = 0;
  bool inFlight = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (!running()) {
      if (!inFlight) loop.quit();
      return;
    }
    if (inFlight) return;
    inFlight = true;
    const auto start = std::chrono::steady_clock::now();
    [](World& world, int n, std::chrono::steady_clock::time_point from, std::vector<double>& into,
       bool& flag) -> QCoro::Task<void> {
      auto saving = world.db->transaction([n](SqlSession& s) {
        const auto began = std::chrono::steady_clock::now();
        s.execute("UPDATE blocks SET plain = ?, updated_at = ? WHERE uid = 'b000000001'",
                  {bench::numbered("edit ", n), std::int64_t{n}});
        return began;
      });
      const auto began = co_await std::move(saving);
      const auto ms = [](auto span) { return std::chrono::duration<double, std::milli>(span).count(); };
      into.push_back(ms(std::chrono::steady_clock::now() - from));
      if (into.back() > 50) slowSaves.push_back({into.back(), ms(began - from), lastFraction, currentRun});
      flag = false;
    }(w, ++serial, start, waits, inFlight);
  });
  tick.start(5);
  loop.exec();
  return waits;
}

// Arguments: 0 the saves alone, 1 while a plain backup runs, 2 while a
// backup with a password runs (its container is written and synced too).
void BM_SaveWaitWhileBackingUp(benchmark::State& state) {
  World& w = *theWorld;
  const bool duringBackup = state.range(0) != 0;
  const bool sealed = state.range(0) == 2;
  currentRun = sealed ? kSealedRun : duringBackup ? kPlainRun : kAloneRun;
  lastFraction = 0;
  for (auto _ : state) {
    std::vector<double> waits;
    const double diskBefore = diskWrittenMiB(w.root);
    const double ownBefore = ownWrittenMiB();
    const auto startedAt = std::chrono::steady_clock::now();
    if (duringBackup) {
      // The user's whole backup: made, then moved into the folder the user
      // keeps backups in (synced there, as the data tools do).
      std::optional<fs::path> made;
      BackupService service = w.service();
      BackupService::Options options;
      if (sealed) options.password = BackupPassword("correct horse battery staple");
      const fs::path kept = w.root / "kept";
      fs::create_directories(kept);
      // A coroutine of its own parameters: a lambda's captures would go with
      // the lambda at the end of this statement.
      auto backingUp = [](BackupService& maker, BackupService::Options with, fs::path keptIn,
                          std::optional<fs::path>& into) -> QCoro::Task<void> {
        auto making = maker.createBackup(nullptr, [](double p) { lastFraction = p; }, std::move(with));
        const BackupResult result = co_await std::move(making);
        lastFraction = kMovingIntoPlace;
        const fs::path destination = keptIn / result.path.filename();
        auto moving = runInBackground([result, destination] {
          BackupDestination::move(result.path, destination, {});
          std::error_code ignored;
          fs::remove_all(result.path.parent_path(), ignored);
        });
        co_await std::move(moving);
        into = destination;
      }(service, std::move(options), kept, made);
      waits = timedSaves(w, [&] { return !made; });
      // Removed once the saves stopped: the result is the user's to keep,
      // and its removal here is no part of the backup.
      fs::remove_all(kept);
    } else {
      QElapsedTimer clock;
      clock.start();
      const double span = std::max(1.0, theWorld->seconds["engine"]) * 1000;
      waits = timedSaves(w, [&] { return clock.elapsed() < span; });
    }
    World::Saves& figures = w.saves[currentRun];
    figures.seconds = Seconds(std::chrono::steady_clock::now() - startedAt).count();
    figures.othersWroteMiB =
        std::max(0.0, (diskWrittenMiB(w.root) - diskBefore) - (ownWrittenMiB() - ownBefore));
    std::sort(waits.begin(), waits.end());
    figures.waitsMs = waits;
    state.SetIterationTime(percentile(waits, 1.0) / 1000.0);
    state.counters["saves"] = double(waits.size());
    state.counters["worst_ms"] = percentile(waits, 1.0);
    state.counters["p99_ms"] = percentile(waits, 0.99);
    state.counters["p50_ms"] = percentile(waits, 0.5);
  }
  state.SetLabel(sealed         ? "saves while a backup with a password runs"
                 : duringBackup ? "saves while a backup runs"
                                : "the same saves alone");
}

BENCHMARK(BM_Backup)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveWaitWhileBackingUp)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void report(const World& w) {
  const auto time = [&](const char* name) {
    const auto found = w.seconds.find(name);
    return found == w.seconds.end() ? 0.0 : found->second;
  };
  std::printf("workspace %.0f MB: backup engine %.2f s, bare %.2f s, engine/bare %.2f (target <= 1.5)\n",
              double(w.workspaceBytes) / 1e6, time("engine"), time("bare"),
              time("bare") > 0 ? time("engine") / time("bare") : 0.0);
  for (const auto& [name, mib] : w.peakMiB) std::printf("peak resident above start, %s: %.0f MiB\n", name.c_str(), mib);
  for (const char* run : {kAloneRun, kPlainRun, kSealedRun}) {
    const auto found = w.saves.find(run);
    if (found == w.saves.end()) continue;
    const World::Saves& figures = found->second;
    std::printf("block saves %s: worst %.1f ms, p99 %.1f ms, p50 %.1f ms over %zu saves in %.1f s; other programs "
                "wrote %.0f MiB to the disk meanwhile\n",
                run, percentile(figures.waitsMs, 1.0), percentile(figures.waitsMs, 0.99),
                percentile(figures.waitsMs, 0.5), figures.waitsMs.size(), figures.seconds, figures.othersWroteMiB);
  }
  std::printf("(target: no save waits more than 100 ms while a backup runs)\n");
  for (const auto& slow : slowSaves)
    if (slow.fraction == kMovingIntoPlace)
      std::printf("  a save waited %.0f ms (%.0f ms of it before the worker began it) while the backup moved into "
                  "place (%s)\n",
                  slow.ms, slow.beforeWorkerMs, slow.run);
    else
      std::printf("  a save waited %.0f ms (%.0f ms of it before the worker began it) at backup progress %.3f (%s)\n",
                  slow.ms, slow.beforeWorkerMs, slow.fraction, slow.run);
}

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  return vellumo::bench::runWithWorld(argc, argv, vellumo::theWorld, vellumo::report);
}
