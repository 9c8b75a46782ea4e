// The workspace export against bare passes over the same data in the same
// run:
// - the whole export (engine: WorkspaceExportWriter::write: the live pages,
//   names and folders, every page's blocks read when its turn comes,
//   rendered as Markdown with front matter and deflated into the zip; bare:
//   one ordered scan of the same blocks with the bare SQLite library, each
//   page's stored texts written as one file of its own, with no rendering,
//   no names and no zip: the least any export of these pages writes);
// - names for equal titles (engine: ExportTree::assignPaths for that many
//   pages titled "Untitled" in one folder; bare: the same numbered names
//   put into a std::unordered_set with a running number, without the
//   lower-casing, the file-name rules and the records);
// - peak memory: the rise of the process's peak resident set during one
//   export and during one bare scan, at two workspace sizes whose largest
//   page is the same, so that the growth per page of each shows; the
//   figure of the main run beside the text of its whole workspace and of
//   its largest page;
// - the size of the export's zip, which the deflate level of its texts
//   trades against the time.
// Beside each mean time per run stands the processor time the process
// spent per run (user and system, all threads): on a shared machine other
// programs lengthen the times but hardly the processor time.
//
// VELLUMO_BENCH_EXPORT_PAGES (20,000), VELLUMO_BENCH_EXPORT_BLOCKS (400,000)
// and VELLUMO_BENCH_EQUAL_TITLES (10,000) set the sizes;
// VELLUMO_BENCH_MEMORY_PAGES (10,000) and four times as many pages are the
// two sizes of the memory runs, each with 20 blocks a page beside a largest
// page of 10,000 blocks.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <unordered_set>

#include "export/export_tree.h"
#include "export/markdown_csv_exporter.h"
#include "export/read_snapshot.h"
#include "export/workspace_export_records.h"
#include "export/workspace_export_writer.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"

#include "../store/bench_support.h"

namespace {

using namespace vellumo;

constexpr const char* kBareScan = "SELECT page_uid, text FROM blocks ORDER BY page_uid, sort_key";

// Kilobytes of the process's peak resident set since the last reset.
long peakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Milliseconds of processor time the process has spent, user and system.
double processorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Sets the peak back to the present resident set, after giving the memory
// freed so far back to the system: a run that reused memory an earlier run
// had freed would not raise the peak by what it takes.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

class Workspace {
 public:
  Workspace()
      : Workspace(bench::sizeFromEnv("VELLUMO_BENCH_EXPORT_PAGES", 20000, 10),
                  bench::sizeFromEnv("VELLUMO_BENCH_EXPORT_BLOCKS", 400000, 100), std::nullopt) {
    equalTitles = bench::sizeFromEnv("VELLUMO_BENCH_EQUAL_TITLES", 10000, 10);
  }
  // The first page is the largest: `largest` blocks, or by default a
  // twentieth of them (at most 20,000); the rest share the others evenly.
  Workspace(int pageCount, int blockCount, std::optional<int> largest)
      : pages(pageCount),
        blocks(blockCount),
        largestBlocks(largest.value_or(std::min(blockCount / 20, 20000))),
        folder_(bench::runFolder("vellumo-export-bench-" + std::to_string(pageCount) + "-" + std::to_string(blockCount))) {
    std::filesystem::create_directories(folder_ / "attachments");
    db = AppDatabase::openInBackground(file());
    fill();
  }
  ~Workspace() {
    bench::finish(db->closeQuietly());
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path file() const { return folder_ / "export.sqlite"; }
  std::filesystem::path folder() const { return folder_; }

  std::unique_ptr<AppDatabase> db;
  int pages = 0;
  int blocks = 0;
  int largestBlocks = 0;
  int equalTitles = 0;
  std::int64_t textBytes = 0;
  std::int64_t largestPageBytes = 0;

 private:
  void fill() {
    const int pageCount = pages;
    const int blockCount = blocks;
    const int largest = largestBlocks;
    const auto sizes = bench::finish(db->transaction([pageCount, blockCount, largest](SqlSession& s) {
      std::vector<SqlArgs> rows;
      for (int i = 0; i < pageCount; ++i) {
        // One page in ten is the child of the page before its run; one in
        // five is untitled.
        const std::string uid = bench::numbered("page-", i);
        const SqlValue parent = i % 10 == 0 || i < 10 ? SqlValue() : SqlValue(bench::numbered("page-", i - i % 10));
        rows.push_back({uid, parent, i % 5 == 0 ? std::string() : "Notes on " + std::to_string(i % 997) + ": part",
                        bench::numbered("a", 100000 + i)});
      }
      s.executeBatch("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                     "VALUES (?, ?, 'page', ?, ?, 1709285400000, 1709285400000, 1709285400000, 'h')",
                     rows);
      rows.clear();
      const int perPage = std::max(1, (blockCount - largest) / std::max(1, pageCount - 1));
      const char* const types[] = {"paragraph", "bulleted", "numbered", "todo", "heading2", "quote"};
      for (int b = 0; b < blockCount; ++b) {
        const int page = b < largest ? 0 : std::min(pageCount - 1, 1 + (b - largest) / perPage);
        const std::string n = std::to_string(b);
        const std::string text = R"([{"t":"Block )" + n + R"( holds "},{"t":"bold words","m":["bold"]},)"
                                 R"({"t":", a_snake_name and 1. things "},{"p":"page-)" + std::to_string(b % pageCount) +
                                 R"("},{"t":" ==to escape== and more words to read."}])";
        rows.push_back({bench::numbered("block-", b), bench::numbered("page-", page), bench::numbered("a", 1000000 + b),
                        b % 7 == 3 ? 1 : 0, types[b % 6], text});
        if (rows.size() == 5000 || b + 1 == blockCount) {
          s.executeBatch("INSERT INTO blocks (uid, page_uid, sort_key, depth, type, text, created_at, updated_at, hlc) "
                         "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 'h')",
                         rows);
          rows.clear();
        }
      }
      const SqlRows total = s.select("SELECT sum(length(text)) AS n FROM blocks");
      const SqlRows most = s.select("SELECT max(n) AS n FROM (SELECT sum(length(text)) AS n FROM blocks GROUP BY page_uid)");
      return std::pair<std::int64_t, std::int64_t>(total.at(0).integer("n"), most.at(0).integer("n"));
    }));
    textBytes = sizes.first;
    largestPageBytes = sizes.second;
  }

  std::filesystem::path folder_;
};

std::unique_ptr<Workspace> world;
std::map<std::string, std::map<bool, double>> meanMs;  // work -> engine? -> mean ms per run
std::map<bool, double> exportProcessorMs;              // engine? -> processor ms per run
long exportPeakRiseKb = 0;
std::int64_t exportZipBytes = 0;

void record(const std::string& work, bool engine, double totalMs, long runs) {
  meanMs[work][engine] = totalMs / static_cast<double>(std::max(1L, runs));
}

// One export of the workspace into `out`: the engine's zip, or the bare
// scan's file per page.
void exportOnce(const Workspace& w, bool engine, const std::filesystem::path& out) {
  std::filesystem::remove_all(out);
  if (engine) {
    const WorkspaceExportJob job{w.file(), w.folder() / "attachments", out, "export.zip",
                                 {"Untitled", "Name", "_Archived", "_Templates"}, true};
    exportZipBytes = static_cast<std::int64_t>(std::filesystem::file_size(WorkspaceExportWriter::write(job, {}, {})));
    return;
  }
  std::filesystem::create_directories(out);
  sqlite3* db = nullptr;
  sqlite3_open_v2(w.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db, kBareScan, -1, &scan, nullptr);
  std::string page;
  std::string text;
  const auto flush = [&] {
    if (page.empty()) return;
    std::FILE* f = std::fopen((out / (page + ".md")).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.clear();
  };
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const auto* uid = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
    if (page != uid) {
      flush();
      page = uid;
    }
    text.append(reinterpret_cast<const char*>(sqlite3_column_text(scan, 1)),
                static_cast<std::size_t>(sqlite3_column_bytes(scan, 1)));
    text += '\n';
  }
  flush();
  sqlite3_finalize(scan);
  sqlite3_close(db);
}

void BM_WorkspaceExport(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  Workspace& w = *world;
  double total = 0;
  double processor = 0;
  long runs = 0;
  for (auto _ : state) {
    const std::filesystem::path out = w.folder() / "out";
    std::filesystem::remove_all(out);
    resetPeak();
    const long before = peakKilobytes();
    const double processorBefore = processorMs();
    const auto start = std::chrono::steady_clock::now();
    exportOnce(w, engine, out);
    const bench::Elapsed elapsed = std::chrono::steady_clock::now() - start;
    processor += processorMs() - processorBefore;
    if (engine) exportPeakRiseKb = std::max(exportPeakRiseKb, peakKilobytes() - before);
    state.SetIterationTime(elapsed.count() / 1000);
    total += elapsed.count();
    ++runs;
  }
  record("export of " + std::to_string(w.pages) + " pages, " + std::to_string(w.blocks) + " blocks", engine, total, runs);
  exportProcessorMs[engine] = processor / static_cast<double>(std::max(1L, runs));
}
BENCHMARK(BM_WorkspaceExport)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The two workspaces of the memory runs, made when first asked for.
constexpr int kMemoryBlocksPerPage = 20;
constexpr int kMemoryLargestBlocks = 10000;
std::map<int, std::unique_ptr<Workspace>> memoryWorlds;  // by size: 0 small, 1 large
std::map<int, std::map<bool, long>> peakRiseKb;         // size -> engine? -> the largest rise of a run

// The bytes of memory the export's index of the workspace takes once
// every page is named: the engine's cache of its database, whatever the
// number of pages.
double indexMemoryBytes(const Workspace& w) {
  ReadSnapshot snapshot(w.file());
  const ExportData schema;
  ExportPageIndex index;
  WorkspaceExportRecords::livePages(snapshot.session(), index);
  MarkdownCsvExporter exporter(std::move(index), schema, {"Untitled", "Name", "_Archived", "_Templates"}, true);
  ExportTree::assignPaths(exporter.lookups());
  exporter.lookups().index().commit();
  return double(exporter.lookups().index().memoryBytes());
}

Workspace& memoryWorld(int size) {
  std::unique_ptr<Workspace>& made = memoryWorlds[size];
  if (!made) {
    const int small = bench::sizeFromEnv("VELLUMO_BENCH_MEMORY_PAGES", 10000, 10);
    const int pages = size == 0 ? small : 4 * small;
    made = std::make_unique<Workspace>(pages, kMemoryLargestBlocks + kMemoryBlocksPerPage * (pages - 1),
                                       kMemoryLargestBlocks);
  }
  return *made;
}

void BM_ExportPeakMemory(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool engine = state.range(1) != 0;
  Workspace& w = memoryWorld(size);
  for (auto _ : state) {
    const std::filesystem::path out = w.folder() / "out";
    std::filesystem::remove_all(out);
    resetPeak();
    const long before = peakKilobytes();
    exportOnce(w, engine, out);
    long& rise = peakRiseKb[size][engine];
    rise = std::max(rise, peakKilobytes() - before);
  }
  std::filesystem::remove_all(w.folder() / "out");
}
BENCHMARK(BM_ExportPeakMemory)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EqualTitles(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const int count = world->equalTitles;
  ExportData data;
  for (int i = 0; i < count; ++i) {
    Page page;
    page.uid = bench::numbered("u", i);
    page.title = "Untitled";
    page.sortKey = "a0";
    data.pages.push_back(page);
  }
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      ExportLookups lookups(data, {"Untitled", "Name", "_Archived", "_Templates"});
      ExportTree::assignPaths(lookups);
      benchmark::DoNotOptimize(lookups.record(data.pages.back().uid));
    } else {
      std::unordered_set<std::string> names;
      int next = 2;
      for (const Page& page : data.pages) {
        std::string name = page.title;
        while (!names.insert(name).second) name = page.title + " (" + std::to_string(next++) + ")";
      }
      benchmark::DoNotOptimize(names.size());
    }
    const bench::Elapsed elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count() / 1000);
    total += elapsed.count();
    ++runs;
  }
  record("names for " + std::to_string(count) + " equal titles", engine, total, runs);
}
BENCHMARK(BM_EqualTitles)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](Workspace& w) {
    std::printf("\nMean per run:\n");
    for (const auto& [work, byKind] : meanMs) {
      if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
      std::printf("  %-44s engine %10.1f ms  bare %9.1f ms  ratio %.2f\n", work.c_str(), byKind.at(true),
                  byKind.at(false), byKind.at(true) / byKind.at(false));
    }
    if (exportProcessorMs.size() == 2) {
      std::printf("Processor time per export run: engine %.1f ms  bare %.1f ms  ratio %.2f\n", exportProcessorMs.at(true),
                  exportProcessorMs.at(false), exportProcessorMs.at(true) / exportProcessorMs.at(false));
    }
    std::printf("Peak memory: the export raised the peak resident set by %.1f MiB; the workspace holds %.1f MiB of "
                "block text, its largest page %.1f MiB\n",
                double(exportPeakRiseKb) / 1024, double(w.textBytes) / (1 << 20), double(w.largestPageBytes) / (1 << 20));
    std::printf("The export's zip holds %.1f MiB\n", double(exportZipBytes) / (1 << 20));
    if (memoryWorlds.size() == 2 && peakRiseKb.size() == 2) {
      std::printf("Peak memory by workspace size (largest page %d blocks, %.1f MiB of text, in both):\n",
                  kMemoryLargestBlocks, double(memoryWorlds.at(0)->largestPageBytes) / (1 << 20));
      for (const auto& [size, made] : memoryWorlds) {
        std::printf("  %6d pages, %7d blocks, %6.1f MiB of text: engine rise %7.1f MiB  bare rise %6.1f MiB  "
                    "(the page index's memory: %.1f MiB)\n",
                    made->pages, made->blocks, double(made->textBytes) / (1 << 20),
                    double(peakRiseKb[size][true]) / 1024, double(peakRiseKb[size][false]) / 1024,
                    indexMemoryBytes(*made) / (1 << 20));
      }
      const double morePages = double(memoryWorlds.at(1)->pages - memoryWorlds.at(0)->pages);
      const auto perPage = [&](bool engine) {
        return double(peakRiseKb[1][engine] - peakRiseKb[0][engine]) * 1024 / morePages;
      };
      std::printf("  growth per page: engine %.0f bytes  bare %.0f bytes\n", perPage(true), perPage(false));
    }
    // Closed while the application that their databases need still runs.
    memoryWorlds.clear();
  });
}
