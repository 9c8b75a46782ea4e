// The cost of keeping the workspace's tabs: every change of 30 tabs (every
// third one split in two panes, ten recently closed tabs) publishes a new
// state, builds the snapshot and its JSON and writes three preference keys;
// start-up reads and restores them once.
//
// Baselines in the same run: the same three texts written, and read, bare
// through the same preference store (the real cached store over the
// platform's settings file in a temporary folder), so the difference is
// the shell's own work.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

#include "../store/bench_support.h"
#include "platform/platform_preferences.h"
#include "settings/settings_prefs.h"
#include "shell/page_records.h"
#include "shell/tabs_controller.h"
#include "shell/tabs_prefs.h"

namespace {

using namespace vellumo;
using namespace vellumo::TabsEvents;

constexpr int kTabs = 30;

// No page records: the watches deliver nothing, as with a store that has
// not answered yet.
class NoPageRecords final : public PageRecords {
 public:
  QCoro::Task<std::optional<Page>> byUid(std::string) override { co_return std::nullopt; }
  std::unique_ptr<PageRecordWatch> watch(const std::string&, std::function<void(std::optional<Page>)>,
                                         std::function<void(std::exception_ptr)>) override {
    return std::make_unique<PageRecordWatch>();
  }
};

struct World {
  QTemporaryDir folder;
  SettingsPrefs prefs{std::make_shared<QSettingsPreferences>(folder.filePath("prefs.ini"))};
  TabsPrefs tabsPrefs{prefs};
  NoPageRecords records;
  std::unique_ptr<TabsController> tabs = std::make_unique<TabsController>(tabsPrefs, records);
  std::string openTabs, activeTab, closedTabs;

  World() {
    tabs->send(LoadTabs{});
    // The preference store reads its file on a worker: wait for the load.
    while (!tabs->state().loaded) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    settle();
    for (int i = 0; i < kTabs + 10; ++i) {
      const std::string uid = std::string(30, 'a') + std::to_string(10 + i);
      tabs->send(OpenRoute{TabRoute::page(uid, "block"), true, true});
      if (i % 3 == 0) tabs->send(OpenInSplit{TabRoute::collection(std::string(30, 'c') + std::to_string(10 + i))});
      if (i % 6 == 0) tabs->send(SetPaneWeights{{1.0, 2.0}});
    }
    // The empty first tab goes unremembered; ten more fill the closed list.
    for (int i = 0; i < 11; ++i) tabs->send(CloseTab{tabs->state().tabs[0].id()});
    settle();
    const TabsSnapshot snapshot = TabsSnapshot::of(tabs->state());
    openTabs = TabsPrefs::openTabsText(snapshot);
    activeTab = *snapshot.activeTabId;
    closedTabs = TabsPrefs::closedTabsText(snapshot);
  }
  void settle() {
    while (tabsPrefs.saving()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
};

std::unique_ptr<World> world;

void BM_BareThreeWrites(benchmark::State& state) {
  for (auto _ : state) {
    bench::finish(world->prefs.write(TabsPrefs::kOpenTabsKey, world->openTabs));
    bench::finish(world->prefs.write(TabsPrefs::kActiveTabKey, world->activeTab));
    bench::finish(world->prefs.write(TabsPrefs::kClosedTabsKey, world->closedTabs));
  }
  state.SetLabel(std::to_string(world->openTabs.size() + world->closedTabs.size()) + " bytes of JSON");
}
BENCHMARK(BM_BareThreeWrites)->Unit(benchmark::kMicrosecond);

// One tab event (the next tab activated): new state, watches, snapshot,
// JSON and the three writes.
void BM_TabEventSaved(benchmark::State& state) {
  for (auto _ : state) {
    world->tabs->send(CycleTab{1});
    world->settle();
  }
}
BENCHMARK(BM_TabEventSaved)->Unit(benchmark::kMicrosecond);

// The shell's work alone: the snapshot and its two JSON texts.
void BM_SnapshotJson(benchmark::State& state) {
  for (auto _ : state) {
    const TabsSnapshot snapshot = TabsSnapshot::of(world->tabs->state());
    benchmark::DoNotOptimize(TabsPrefs::openTabsText(snapshot));
    benchmark::DoNotOptimize(TabsPrefs::closedTabsText(snapshot));
  }
}
BENCHMARK(BM_SnapshotJson)->Unit(benchmark::kMicrosecond);

void BM_BareThreeReads(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::finish(world->prefs.read(TabsPrefs::kOpenTabsKey)));
    benchmark::DoNotOptimize(bench::finish(world->prefs.read(TabsPrefs::kActiveTabKey)));
    benchmark::DoNotOptimize(bench::finish(world->prefs.read(TabsPrefs::kClosedTabsKey)));
  }
}
BENCHMARK(BM_BareThreeReads)->Unit(benchmark::kMicrosecond);

// Start-up: a new controller loads and restores the 30 tabs (and saves the
// restored arrangement once, as the load does).
void BM_LoadAtStart(benchmark::State& state) {
  world->settle();
  for (auto _ : state) {
    TabsController fresh(world->tabsPrefs, world->records);
    fresh.send(LoadTabs{});
    while (!fresh.state().loaded) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    world->settle();
    if (fresh.state().tabs.size() != std::size_t(kTabs)) state.SkipWithError("the tabs did not come back");
  }
}
BENCHMARK(BM_LoadAtStart)->Unit(benchmark::kMicrosecond);

// The restore alone: parsing the stored texts and building the tabs.
void BM_ParseAndRestore(benchmark::State& state) {
  for (auto _ : state) {
    const TabsSnapshot snapshot = TabsPrefs::parse(world->openTabs, world->activeTab, world->closedTabs);
    benchmark::DoNotOptimize(RestoredTabs::from(snapshot));
  }
}
BENCHMARK(BM_ParseAndRestore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return vellumo::bench::runWithWorld(argc, argv, world, [](const World&) {}); }
