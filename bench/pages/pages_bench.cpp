// The page tree's heavy operations in a database of many pages and blocks:
// archiving, trashing and moving a 5,000-page subtree against a bare UPDATE
// of the same rows, purging 1,200 trashed pages with their blocks and search
// rows, the cycle breakers over 50,000 pages and the statistics of a
// 5,000-block page.
//
// VELLUMO_BENCH_PAGES (default 20000) and VELLUMO_BENCH_BLOCKS (default
// 300000) set the size of the database. The ratios of each subtree operation
// to the bare UPDATE of the same run are printed at the end.
#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "model/blocks/inline_content.h"
#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/pages/archive_pages.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "store/engine/chunked.h"
#include "store/pages/collection_schema_purge.h"
#include "store/pages/compute_page_stats.h"
#include "store/pages/move_page.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_trash.h"
#include "store/pages/page_tree.h"
#include "store/pages/purge_trash.h"
#include "store/engine/hlc_clock.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"
#include "page_store_world.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::NullSink;
using bench::NoSweep;
using bench::numbered;

constexpr int kSubtreePages = 5000;
constexpr int kPurgedPages = 1200;
// Page i of the subtree hangs under page (i - 1) / 4, so pages 1 to 4 lie under page 0 and page 5
// under page 1. 5,000 pages then make seven levels, the root included.
constexpr int kFanOut = 4;

int databasePages() { return bench::sizeFromEnv("VELLUMO_BENCH_PAGES", 20000, 1000); }
int databaseBlocks() { return bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", 300000, 1000); }

// Purging reaches this through its interface and does nothing here, so the measured purge holds no
// schema work.
class NoSchemas final : public CollectionSchemaPurge {
 public:
  void purgeCollectionSchema(SqlSession&, const std::vector<std::string>&) const override {}
};

constexpr const char* kInsertPage =
    "INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
    "VALUES (?, ?, 'page', ?, ?, 1, 1, 1, 'h')";
constexpr const char* kInsertBlock =
    "INSERT INTO blocks (uid, page_uid, sort_key, type, text, plain, created_at, updated_at, hlc) "
    "VALUES (?, ?, ?, 'paragraph', '[]', ?, 1, 1, 'h')";
constexpr const char* kInsertSearchRow = "INSERT INTO search_rows (kind, ref, page_uid) VALUES ('b', ?, ?)";
// Takes its rowid from last_insert_rowid(), so it must run straight after kInsertSearchRow on the
// same connection; any other insert between them would tie the words to the wrong row.
constexpr const char* kInsertWords = "INSERT INTO search_words (rowid, title, body) VALUES (last_insert_rowid(), '', ?)";
// Finds its row by the highest id instead, so it does not depend on what the words insert left in
// last_insert_rowid(). It still needs the search row of the same block to be the newest one.
constexpr const char* kInsertGrams =
    "INSERT INTO search_grams (rowid, body) SELECT id, ? FROM search_rows WHERE rowid = (SELECT MAX(id) FROM search_rows)";

// Pages with `blocksPerPage` indexed blocks each, in one transaction.
void fill(SqlSession& s, const std::vector<std::pair<std::string, std::optional<std::string>>>& pages,
          int blocksPerPage, long& nextBlock) {
  std::vector<SqlArgs> pageRows;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pageRows.push_back({pages[i].first, sqlValue(pages[i].second), "Seite " + pages[i].first, numbered("a", long(i))});
  }
  // The pages go in as one batch before any block, so every page_uid written below names a row
  // that exists.
  s.executeBatch(kInsertPage, pageRows);
  for (const auto& [uid, parent] : pages) {
    // nextBlock belongs to the caller and runs on across pages and calls, which keeps block uids
    // unique when later trash groups are filled. The sort key uses b and starts again on each
    // page.
    for (int b = 0; b < blocksPerPage; ++b, ++nextBlock) {
      const std::string blockUid = numbered("blk", nextBlock);
      const std::string text = "Ärger und Freude im Absatz " + std::to_string(nextBlock);
      s.execute(kInsertBlock, {blockUid, uid, numbered("a", b), text});
      s.execute(kInsertSearchRow, {"b:" + blockUid, uid});
      s.execute(kInsertWords, {text});
      s.execute(kInsertGrams, {text});
    }
  }
}

struct World : bench::PageStoreWorld {
  // Built on the base's context. As a member of the derived struct it is destroyed before the base
  // destructor resets that context.
  std::unique_ptr<AttachmentStore> attachments;
  NoSchemas schemas;
  std::shared_ptr<NoSweep> sweep = std::make_shared<NoSweep>();
  std::vector<std::string> subtree;  // the subtree root first
  int blocksPerPage = 1;
  long nextBlock = 0;
  // Counts the trash groups made so far, so that no two share a root uid.
  long nextPurge = 0;

  World() : PageStoreWorld("vellumo-bench-pages") {
    attachments = std::make_unique<AttachmentStore>(*context);
    const int total = databasePages();
    // Integer division: the defaults give 300000 / 20000 = 15 blocks on each page. With fewer
    // blocks than pages the result would be 0, and max raises it to 1.
    blocksPerPage = std::max(1, databaseBlocks() / total);
    std::vector<std::pair<std::string, std::optional<std::string>>> rows;
    for (int i = 0; i < kSubtreePages; ++i) {
      subtree.push_back(numbered("sub", i));
      rows.emplace_back(subtree.back(), i == 0 ? std::nullopt : std::optional(numbered("sub", (i - 1) / kFanOut)));
    }
    // The shelf takes the place of page number 5,000, which is why the loop below starts at 5,001
    // and the rows add up to total when total is larger than the subtree.
    rows.emplace_back("shelf", std::nullopt);
    for (int i = kSubtreePages + 1; i < total; ++i) {
      rows.emplace_back(numbered("page", i), i % 10 == 0 ? std::nullopt : std::optional(numbered("page", i - i % 10)));
    }
    // Every tenth page is a top-level page; the others are its children.
    for (auto& [uid, parent] : rows) {
      // Pages 5,001 to 5,009 would point to page 5,000, which is never inserted, so they become
      // top-level here. From 5,010 on the parent is in the list: 5,011 keeps 5,010. Parents named
      // "sub" are left alone.
      if (parent && parent->starts_with("page") && std::atoi(parent->c_str() + 4) <= kSubtreePages) parent.reset();
    }
    finish(db->transaction([&](SqlSession& s) { fill(s, rows, blocksPerPage, nextBlock); }));
    // BM_MoveSubtreeIntoArchive needs an archived target. resetSubtree touches only uids of the
    // subtree, so the shelf stays archived for the whole run.
    finish(ArchivePages(*pages, *unitOfWork).archive("shelf"));
  }
  // Undoes what archiving, trashing or moving did to the subtree, so that each iteration starts
  // from live pages. updated_at and hlc keep their last values.
  void resetSubtree() {
    const std::vector<std::string> uids = subtree;
    finish(db->transaction([uids](SqlSession& s) {
      for (const auto slice : chunked(uids)) {
        s.execute("UPDATE pages SET archived_at = NULL, archive_root_uid = NULL, trashed_at = NULL, "
                  "trash_root_uid = NULL WHERE uid IN (" + placeholders(slice.size()) + ")",
                  SqlArgs(slice.begin(), slice.end()));
      }
      // Only the root needs its parent cleared: the move benchmark hangs the root under the shelf
      // and names no other page, so the inner links still describe the same tree.
      s.execute("UPDATE pages SET parent_uid = NULL WHERE uid = ?", {uids.front()});
    }));
  }
  // A trash group of kPurgedPages pages with their blocks; answers its root.
  std::string trashedGroup() {
    const std::string root = numbered("doomed", nextPurge++);
    std::vector<std::pair<std::string, std::optional<std::string>>> rows{{root, std::nullopt}};
    // The group is flat, with 1,199 pages directly under the root. The UPDATE below relies on
    // that: it marks the root and its direct children and would miss anything deeper.
    for (int i = 1; i < kPurgedPages; ++i) rows.emplace_back(root + "-" + std::to_string(i), root);
    finish(db->transaction([&](SqlSession& s) {
      fill(s, rows, blocksPerPage, nextBlock);
      s.execute("UPDATE pages SET trashed_at = 5, trash_root_uid = ? WHERE uid = ? OR parent_uid = ?", {root, root, root});
    }));
    return root;
  }
};

// Null until main's runner has set it; the benchmarks that use the database dereference it without
// a check.
std::unique_ptr<World> theWorld;
World& world() { return *theWorld; }

// Keyed by the label given to record. printSummary looks up the same strings, so a label changed
// in one place must change in the other.
std::map<std::string, bench::Mean> means;

void record(benchmark::State& state, const std::string& work, Elapsed elapsed) { means[work].record(state, elapsed); }

// Runs the operation once per iteration on a freshly reset subtree. The reset comes before the
// clock starts and so stays out of the recorded time.
template <typename F>
void timed(benchmark::State& state, const std::string& work, F&& operation) {
  World& w = world();
  for (auto _ : state) {
    w.resetSubtree();
    const auto start = std::chrono::steady_clock::now();
    operation(w);
    record(state, work, std::chrono::steady_clock::now() - start);
  }
}

// The same 5,000 rows marked as archiving marks them, with one UPDATE per
// 500 uids in one transaction: the floor any subtree operation stands on.
void BM_BareUpdateOfSubtree(benchmark::State& state) {
  timed(state, "bare update", [](World& w) {
    const std::vector<std::string> uids = w.subtree;
    finish(w.db->transaction([&w, uids](SqlSession& s) {
      for (const auto slice : chunked(uids)) {
        // The order follows the placeholders: archived_at, archive_root_uid, updated_at, hlc, then
        // the uids of the slice. Each slice takes one new stamp, so 5,000 rows use ten.
        SqlArgs args{std::int64_t{7}, uids.front(), std::int64_t{8}, w.sink.nextStamp()};
        args.insert(args.end(), slice.begin(), slice.end());
        s.execute("UPDATE pages SET archived_at = ?, archive_root_uid = ?, updated_at = ?, hlc = ? WHERE uid IN (" +
                      placeholders(slice.size()) + ")",
                  args);
      }
    }));
  });
}

void BM_ArchiveSubtree(benchmark::State& state) {
  timed(state, "archive", [](World& w) { finish(ArchivePages(*w.pages, *w.unitOfWork).archive(w.subtree.front())); });
}

void BM_TrashSubtree(benchmark::State& state) {
  timed(state, "trash", [](World& w) { finish(PageTrash(*w.pages, *w.unitOfWork).moveToTrash(w.subtree.front())); });
}

// Into an archived parent: the whole subtree joins its archive group.
void BM_MoveSubtreeIntoArchive(benchmark::State& state) {
  timed(state, "move into archive", [](World& w) {
    // The reset has made the root top-level and unarchived again, so every iteration is a real
    // move and not one to where the page already is.
    finish(MovePage(*w.pages, *w.unitOfWork)
               .call({.newParentUid = std::string("shelf"), .pageUid = w.subtree.front(), .atEnd = true}));
  });
}

void BM_PurgeTwelveHundredPages(benchmark::State& state) {
  World& w = world();
  PurgeTrash purge(*w.pages, *w.context, *w.attachments, *w.unitOfWork, SystemClock::instance(), w.schemas, w.sweep);
  for (auto _ : state) {
    // A purge uses up its pages, so each iteration needs a new group. It is filled before the
    // clock starts; with 15 blocks per page that is 18,000 blocks.
    const std::string root = w.trashedGroup();
    const auto start = std::chrono::steady_clock::now();
    finish(purge.call({root}));
    record(state, "purge 1200 pages", std::chrono::steady_clock::now() - start);
  }
  state.counters["blocks_per_page"] = w.blocksPerPage;
}

void BM_CycleBreakers(benchmark::State& state) {
  constexpr int kPages = 50000;
  // A fixed seed gives the same forest on every run with the same standard library, so times can
  // be compared.
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::optional<std::string>>> parents;
  for (int i = 0; i < kPages; ++i) {
    std::optional<std::string> parent;
    // The parent always has a lower index than the page, so the random links cannot form a cycle.
    // Every twentieth page stays a root.
    if (i > 0 && i % 20 != 0) parent = numbered("p", std::uniform_int_distribution<int>(0, i - 1)(random));
    parents.emplace_back(numbered("p", i), parent);
  }
  // A hundred cycles of three, as conflicting moves on two devices leave them.
  for (int c = 0; c < 100; ++c) {
    // The starts lie 400 apart, so the cycles share no page: 1, 2, 3, then 401, 402, 403, up to
    // 39,601 to 39,603, within the 50,000. They are the only cycles, as every other link leads to
    // a lower index.
    const int a = c * 400 + 1;
    parents[a].second = numbered("p", a + 1);
    parents[a + 1].second = numbered("p", a + 2);
    parents[a + 2].second = numbered("p", a);
  }
  for (auto _ : state) benchmark::DoNotOptimize(PageTree::cycleBreakers(parents));
  // Called once more outside the loop, so counting the result adds nothing to the measured time.
  state.counters["breakers"] = static_cast<double>(PageTree::cycleBreakers(parents).size());
}

void BM_PageStatistics(benchmark::State& state) {
  std::vector<Block> blocks;
  for (int i = 0; i < 5000; ++i) {
    // Umlauts, digits, Japanese characters and a tab make the count handle more than plain ASCII
    // words. The blocks exist only in memory; the database plays no part.
    blocks.push_back(Block{.text = InlineContent::fromText("Grüße aus dem Absatz " + std::to_string(i) +
                                                           ", mit Wörtern und Zahlen wie 2026 und 日本語.\tEnde")});
  }
  for (auto _ : state) benchmark::DoNotOptimize(ComputePageStats::countText(blocks));
}

// Manual time is needed because the loop also resets or refills rows, which the library's own
// clock would count. The iteration count is fixed, so that untimed work stays bounded.
BENCHMARK(BM_BareUpdateOfSubtree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArchiveSubtree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TrashSubtree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MoveSubtreeIntoArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PurgeTwelveHundredPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// This and the next benchmark do nothing but the measured call in their loops, so the library
// times them and picks the iterations itself.
BENCHMARK(BM_CycleBreakers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStatistics)->Unit(benchmark::kMillisecond);

void printSummary() {
  std::printf("database of %d pages and %d blocks; subtree of %d pages:\n", databasePages(), databaseBlocks(),
              kSubtreePages);
  // A filtered run may have skipped some benchmarks. count is asked first because operator[] would
  // insert an empty mean; without the bare update there is nothing to divide by, and all three
  // ratios are left out.
  if (means.count("bare update")) {
    const double bare = means["bare update"].value();
    for (const char* work : {"archive", "trash", "move into archive"}) {
      if (!means.count(work)) continue;
      std::printf("  %-18s %8.2f ms  bare %8.2f ms  ratio %.2f\n", work, means[work].value(), bare,
                  means[work].value() / bare);
    }
  }
  if (means.count("purge 1200 pages")) std::printf("  purge 1200 pages   %8.2f ms\n", means["purge 1200 pages"].value());
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) { printSummary(); });
}
