// Attachment benchmarks, each against a bare baseline of the same run:
// importing a 100 MiB file (against sha256sum plus cp of the same file),
// the thumbnail of a 4000 x 3000 JPEG (against a full decode scaled
// afterwards), and the sweep of 10,000 files against 12,000 rows (against
// a plain listing, one SELECT and unlink).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <time.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>

#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/image_files.h"
#include "log/app_folders.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"

#include "../store/bench_support.h"

namespace vellumo {
namespace {

using bench::finish;
namespace fs = std::filesystem;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Times three attachment operations, each registered twice: argument 1 runs the engine's own code
// and argument 0 a plain equivalent. main builds one World holding the test files, the database
// and the stores, and the benchmark functions reach it through theWorld. The import hands the
// library its own measured times and also reports the CPU time of the calling thread; the other
// two rely on the library's timer. The sweep lays down its own files and rows before its loop and
// puts the deleted files back before each pass.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Pads the number to 64 hex digits, the length of a SHA-256 in hex: 255 becomes 62 zeros and then
// ff. The buffer has one more byte for the closing zero.
std::string hexName(long i) {
  char text[65];
  std::snprintf(text, sizeof text, "%064lx", i);
  return text;
}

struct World {
  fs::path root = bench::runFolder("vellumo-attach-bench");
  std::unique_ptr<AppFolders> folders;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<AttachmentFiles> files;
  std::unique_ptr<AttachmentFileStore> store;
  fs::path big;
  fs::path jpeg;

  World() {
    fs::create_directories(root);
    folders = std::make_unique<AppFolders>(root / "support");
    db = AppDatabase::openInBackground(root / "db.sqlite");
    files = std::make_unique<AttachmentFiles>(*db, *folders);
    store = std::make_unique<AttachmentFileStore>(*folders, *files);
    big = root / "big.bin";
    {
      // The stream has a scope of its own so that it is flushed and closed before the file is
      // used. A chunk is 131,072 words of 8 bytes, or 1 MiB, written 100 times; the fixed seed
      // gives the same bytes on every run.
      std::ofstream out(big, std::ios::binary);
      std::mt19937_64 random(7);
      std::vector<std::uint64_t> chunk(1 << 17);
      for (int i = 0; i < 100; ++i) {
        for (auto& word : chunk) word = random();
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * 8));
      }
    }
    jpeg = root / "photo.jpg";
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    // The remainders keep every rectangle inside the picture: the right edge reaches at most 3899
    // + 80 = 3979 and the bottom edge at most 2899 + 60 = 2959.
    for (int i = 0; i < 400; ++i) painter.fillRect((i * 97) % 3900, (i * 61) % 2900, 80, 60, QColor::fromHsv(i % 360, 200, 220));
    painter.end();
    image.save(QString::fromStdString(jpeg.string()), "JPEG", 90);
  }
  ~World() {
    // Waits for the database to close before its folder is deleted below.
    finish(db->closeQuietly());
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

std::unique_ptr<World> theWorld;

void BM_ImportHundredMebibytes(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  const fs::path copy = w.root / "copy.bin";
  // Overwritten by each iteration, so the counter shows the last import, not a mean.
  double uiMs = 0;
  for (auto _ : state) {
    // The UI thread's own time: what copyIn does on it before and after
    // the worker's copy (finish's event loop sleeps meanwhile).
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      const double cpuBefore = threadCpuMs();
      CopiedFile copied = finish(w.store->copyIn(w.big, "big.bin"));
      uiMs = threadCpuMs() - cpuBefore;
      const Milliseconds elapsed = std::chrono::steady_clock::now() - start;
      // The time is taken before the copy is removed, which keeps the clean-up out of the figure.
      // The library expects seconds, so 250 ms goes in as 0.25.
      state.SetIterationTime(elapsed.count() / 1e3);
      fs::remove(copied.path);
    } else {
      const std::string command = "sha256sum '" + w.big.string() + "' > /dev/null && cp '" + w.big.string() + "' '" +
                                  copy.string() + "'";
      if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum or cp failed");
      const Milliseconds elapsed = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(elapsed.count() / 1e3);
      fs::remove(copy);
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(w.big)));
  if (engine) state.counters["ui_thread_cpu_ms"] = uiMs;
  state.SetLabel(engine ? "engine: copyIn" : "bare: sha256sum + cp");
}

void BM_Thumbnail4000x3000Jpeg(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  for (auto _ : state) {
    QByteArray png;
    if (engine) {
      png = ImageFiles::thumbnailPng(w.jpeg);
    } else {
      const QImage full(QString::fromStdString(w.jpeg.string()));
      // Keeps the 4:3 shape, giving 1080 x 810, but only after all 12 million pixels have been
      // decoded.
      const QImage scaled = full.scaledToWidth(1080, Qt::SmoothTransformation);
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter(&buffer, "png").write(scaled);
    }
    benchmark::DoNotOptimize(png.size());
  }
  state.SetLabel(engine ? "engine: decode at target size" : "bare: full decode then scale");
}

constexpr int kFiles = 10000;
constexpr int kRows = 12000;
// Goes with the 9,000 files that get a row in fillSweepWorld (10,000 - 1,000). Change them
// together, or restoreOrphans no longer writes exactly the files without a row.
constexpr int kOrphans = 1000;

void fillSweepWorld(World& w) {
  const fs::path folder = w.folders->subfolder(AttachmentFiles::kFolder);
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < kFiles; ++i) std::ofstream(folder / (hexName(i) + ".png")) << "x";
  finish(w.db->run([](SqlSession& s) {
    s.execute("DELETE FROM attachments");
    std::vector<SqlArgs> rows;
    for (int i = 0; i < kRows; ++i) {
      // Rows name the first 9,000 files (several rows each) and 3,000
      // files that are not there; the last 1,000 files are orphans.
      const long file = i < 9000 ? i : 20000 + i;
      // Row 8999 names file 8999 and row 9000 names file 29000, past the last file on disk, 9999.
      // The uid comes from i itself, so it stays unique.
      rows.push_back({hexName(i), "page", hexName(file), "png", "n.png", "image/png", 1, 1, "h"});
    }
    s.executeBatch("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   rows);
  }));
}

// Writes files 9000 to 9999 again. On the first pass they still exist and are overwritten with the
// same content.
void restoreOrphans(World& w) {
  const fs::path folder = w.folders->subfolder(AttachmentFiles::kFolder);
  for (int i = kFiles - kOrphans; i < kFiles; ++i) std::ofstream(folder / (hexName(i) + ".png")) << "x";
}

// Collects every name the table knows over a read-only connection of its own, then deletes each
// file in the folder whose name is not among them. Returns how many files were really removed.
int bareSweep(World& w) {
  sqlite3* connection = nullptr;
  sqlite3_open_v2((w.root / "db.sqlite").c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(connection, "SELECT DISTINCT sha256 || '.' || ext FROM attachments", -1, &statement, nullptr);
  std::set<std::string> names;
  while (sqlite3_step(statement) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  // Finalized before the close, since sqlite3_close refuses a connection that still has an open
  // statement.
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  int deleted = 0;
  for (const auto& entry : fs::directory_iterator(w.folders->subfolder(AttachmentFiles::kFolder))) {
    if (!names.contains(entry.path().filename().string())) deleted += fs::remove(entry.path()) ? 1 : 0;
  }
  return deleted;
}

void BM_SweepTenThousandFiles(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  fillSweepWorld(w);
  int deleted = 0;
  for (auto _ : state) {
    // Rewriting 1,000 files would otherwise be counted as part of the sweep.
    state.PauseTiming();
    restoreOrphans(w);
    state.ResumeTiming();
    deleted = engine ? finish(w.files->sweep()) : bareSweep(w);
  }
  state.counters["deleted"] = deleted;
  state.SetLabel(engine ? "engine: AttachmentFiles::sweep" : "bare: listing + SELECT + unlink");
}

// UseManualTime makes the library take the values given to SetIterationTime in place of its own
// clock.
BENCHMARK(BM_ImportHundredMebibytes)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Thumbnail4000x3000Jpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SweepTenThousandFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Built after the application object and reset before that object goes, because World waits for
  // database work through an event loop.
  vellumo::theWorld = std::make_unique<vellumo::World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vellumo::theWorld.reset();
  return 0;
}
