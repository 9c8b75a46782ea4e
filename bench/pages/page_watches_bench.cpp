// One title keystroke with the watches a full window keeps open: the
// sidebar's sub-page lists, the favourites, the trash, the archive, the
// recent pages and the open pages. The keystroke is one rename; its job on
// the worker includes re-running every watch on the pages table. The bare
// baseline is the same rename with no watch open.
//
// Beside it, the sidebar's favourites and the recent pages view (LIMIT 50)
// from opening their watches to their first results, against the same two
// SELECTs stepped to the end on a bare connection.
//
// VELLUMO_BENCH_PAGES (default 5000) sets the size of the database. The
// summary prints the worker time of a keystroke with and without the 50
// watches and how many results each keystroke delivered, and the first
// results of the two lists against the bare SELECTs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "store/engine/app_database.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_repository.h"
#include "store/pages/rename_page.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"
#include "page_store_world.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::finish;
using bench::NullSink;
using bench::numbered;

constexpr int kWatches = 50;
constexpr int kSidebarLists = 40;  // expanded sidebar rows, each a sub-page list
constexpr int kOpenPages = 6;      // tabs and panes
constexpr int kChildren = 10;      // sub-pages of each page of the sidebar

int databasePages() { return bench::sizeFromEnv("VELLUMO_BENCH_PAGES", 5000, 1000); }

constexpr const char* kInsertPage =
    "INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc, favorite_key) "
    "VALUES (?, ?, 'page', ?, ?, 1, 1, 1, 'h', ?)";
constexpr const char* kInsertVisit = "INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)";
constexpr int kRecentLimit = 50;
constexpr const char* kBareFavorites =
    "SELECT * FROM pages WHERE favorite_key IS NOT NULL AND trashed_at IS NULL AND archived_at IS NULL AND "
    "is_template = 0 ORDER BY favorite_key, uid";
constexpr const char* kBareRecent =
    "SELECT p.*, v.opened_at AS visit_opened_at FROM page_visits v JOIN pages p ON p.uid = v.page_uid WHERE "
    "p.trashed_at IS NULL AND p.archived_at IS NULL AND p.is_template = 0 ORDER BY v.opened_at DESC, p.uid LIMIT ?";

struct World : bench::PageStoreWorld {
  std::unique_ptr<RenamePage> rename;
  std::vector<WatchSubscription> watches;
  std::unique_ptr<bench::BareConnection> bareDb;
  long delivered = 0;
  long keystrokes = 0;
  long nextTitle = 0;
  // The page typed into: a sub-page in the first sidebar list, open in a tab.
  std::string typed = numbered("page", 1);

  World() : PageStoreWorld("vellumo-bench-page-watches") {
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    const int total = databasePages();
    bareDb = std::make_unique<bench::BareConnection>(databaseFile());
    finish(db->transaction([total](SqlSession& s) {
      std::vector<SqlArgs> rows;
      std::vector<SqlArgs> visits;
      for (int i = 0; i < total; ++i) {
        // Page 0, 10, 20, ... are top-level; the nine after each are its children.
        const SqlValue parent = i % kChildren == 0 ? SqlValue() : SqlValue(numbered("page", i - i % kChildren));
        const SqlValue favorite = i % 97 == 0 ? SqlValue(numbered("f", i)) : SqlValue();
        rows.push_back({numbered("page", i), parent, numbered("Seite ", i), numbered("a", i), favorite});
        if (i % 50 == 0) visits.push_back({numbered("page", i), std::int64_t{1000 + i}});
      }
      s.executeBatch(kInsertPage, rows);
      s.executeBatch(kInsertVisit, visits);
    }));
  }
  ~World() { watches.clear(); }

  void openWatches() {
    auto count = [this](const auto&) { ++delivered; };
    for (int i = 0; i < kSidebarLists; ++i) {
      watches.push_back(SidebarQueries::watchChildren(*db, numbered("page", long(i) * kChildren), count));
    }
    watches.push_back(SidebarQueries::watchFavorites(*db, count));
    watches.push_back(TrashQueries::watchGroups(*db, count));
    watches.push_back(ArchiveQueries::watchRoots(*db, count));
    watches.push_back(RecentPages::watch(*db, 20, count));
    for (int i = 0; i < kOpenPages; ++i) {
      watches.push_back(SidebarQueries::watchPage(*db, numbered("page", 1 + long(i) * kChildren), count));
    }
    settle();
    delivered = 0;
  }
  void closeWatches() {
    watches.clear();
    settle();
  }
  // Lets every posted result arrive.
  void settle() {
    finish(db->run([](SqlSession&) {}));
    QCoreApplication::processEvents();
  }
  // Opens the favourites and the recent pages and waits for both first
  // results; answers how many rows came.
  std::size_t firstLists() {
    std::size_t rows = 0;
    int pending = 2;
    auto favorites = SidebarQueries::watchFavorites(*db, [&](const std::vector<Page>& result) {
      rows += result.size();
      --pending;
    });
    auto recent = RecentPages::watch(*db, kRecentLimit, [&](const std::vector<RecentPage>& result) {
      rows += result.size();
      --pending;
    });
    while (pending > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return rows;
  }
  void bareLists() {
    bareDb->run(kBareFavorites);
    bareDb->run(kBareRecent, {std::int64_t{kRecentLimit}});
  }
  Elapsed keystroke() {
    const auto start = std::chrono::steady_clock::now();
    finish(rename->call(numbered("Typed ", ++nextTitle), typed));
    const Elapsed elapsed = std::chrono::steady_clock::now() - start;
    ++keystrokes;
    return elapsed;
  }
};

std::unique_ptr<World> theWorld;
bench::Mean bare;
bench::Mean watched;
double deliveredPerKeystroke = 0;
bench::EngineBareTotals lists;

void BM_KeystrokeWithoutWatches(benchmark::State& state) {
  for (auto _ : state) bare.record(state, theWorld->keystroke());
}

void BM_KeystrokeWithFiftyWatches(benchmark::State& state) {
  theWorld->openWatches();
  static_assert(kSidebarLists + 4 + kOpenPages == kWatches);
  const long before = theWorld->keystrokes;
  for (auto _ : state) {
    watched.record(state, theWorld->keystroke());
    state.PauseTiming();
    theWorld->settle();
    state.ResumeTiming();
  }
  deliveredPerKeystroke = double(theWorld->delivered) / double(theWorld->keystrokes - before);
  state.counters["delivered"] = deliveredPerKeystroke;
  theWorld->closeWatches();
}

void BM_FavoritesAndRecent(benchmark::State& state) {
  const bool engine = state.range(0) == 1;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine) {
      rows = theWorld->firstLists();
    } else {
      theWorld->bareLists();
    }
    lists.record(state, "favourites + recent (50)", engine, std::chrono::steady_clock::now() - start);
  }
  if (engine) state.counters["rows"] = double(rows);
  state.SetLabel(engine ? "engine" : "bare");
}

BENCHMARK(BM_FavoritesAndRecent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KeystrokeWithoutWatches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_KeystrokeWithFiftyWatches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, theWorld, [](const World&) {
    lists.print();
    if (bare.count == 0 || watched.count == 0) return;
    std::printf("keystroke: bare %.3f ms, with %d watches %.3f ms (watches %.3f ms); %.1f results delivered each\n",
                bare.value(), kWatches, watched.value(), watched.value() - bare.value(), deliveredPerKeystroke);
  });
}
