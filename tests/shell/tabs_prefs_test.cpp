/*
 * Checks that open, active and closed tabs come back from a preference store, and that damaged
 * values or store failures fall back to something usable. Most tests put hand-built JSON into a
 * fake store, load a controller over it and compare the restored tabs; one lets a first controller
 * save and loads a second from what it wrote. The order of overlapping saves is tested apart, with
 * a store whose writes finish only when the event loop runs.
 */
#include "shell/tabs_prefs.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "fake_page_records.h"
#include "shell/tabs_controller.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace TabsEvents;
using nlohmann::json;

// Tab ids of 32 characters whose first digits differ, because that digit is all that
// describeRestored shows of an id.
const std::string T1(32, '1'), T2(32, '2'), T3(32, '3');

// "*~id:route | >id:route" per tab, tab ids shortened to their first digit.
std::string describeRestored(const TabsState& state) {
  std::string text;
  for (const auto& tab : state.tabs) {
    if (!text.empty()) text += "  ";
    if (state.activeTabId == tab.id()) text += "*";
    if (tab.preview()) text += "~";
    text += tab.id().substr(0, 1) + "=";
    for (std::size_t i = 0; i < tab.panes().size(); ++i) {
      if (i) text += " | ";
      if (tab.panes().size() > 1 && i == tab.activePaneIndex()) text += ">";
      text += describe(tab.panes()[i].history.current());
    }
  }
  return text;
}

struct TabsPrefsFixture : ::testing::Test {
  testing::FakePreferenceStore prefs;
  testing::FakePageRecords records;
  TabsPrefs tabsPrefs{prefs};

  // Replaces everything stored, then loads. Tests read the state as soon as this returns, so the
  // fake store has to answer without waiting for the event loop.
  std::unique_ptr<TabsController> load(std::map<std::string, std::string> values) {
    prefs.values = std::move(values);
    auto controller = std::make_unique<TabsController>(tabsPrefs, records);
    controller->send(LoadTabs{});
    return controller;
  }
};

// The text in extra is pasted right after the location, so it must be empty or start with its own
// comma, as the result of splitOf does.
std::string tab(const std::string& id, const std::string& location, const std::string& extra = "") {
  return R"({"id":")" + id + R"(","location":)" + location + extra + "}";
}
const std::string pageA = R"({"type":"page","uid":"a"})";
const std::string pageB = R"({"type":"page","uid":"b"})";
const std::string collC = R"({"type":"collection","uid":"c"})";

// Takes the panes as a comma-joined list without brackets; rest follows the closing bracket, so it
// too brings its own leading comma.
std::string splitOf(const std::string& panes, const std::string& rest) { return R"(,"split":{"panes":[)" + panes + "]" + rest + "}"; }
std::string pane(const std::string& id, const std::string& location) {
  return R"({"id":")" + id + R"(","location":)" + location + "}";
}

// The tab made for an empty store gets a new id, so the expected JSON is put together from the
// state. Loading by itself already writes the three keys, with the closed tabs as an empty list.
TEST_F(TabsPrefsFixture, NothingStoredOpensOneNewTabAndSavesIt) {
  const auto controller = load({});
  const TabsState& state = controller->state();
  ASSERT_TRUE(state.loaded);
  ASSERT_EQ(state.tabs.size(), 1u);
  EXPECT_EQ(state.activeTabId, state.tabs[0].id());
  EXPECT_TRUE(state.closed.empty());
  EXPECT_EQ(prefs.values.at("desktop_open_tabs"),
            R"([{"id":")" + state.tabs[0].id() + R"(","location":{"type":"new_tab"}}])");
  EXPECT_EQ(prefs.values.at("desktop_active_tab"), state.tabs[0].id());
  EXPECT_EQ(prefs.values.at("desktop_closed_tabs"), "[]");
}

TEST_F(TabsPrefsFixture, MalformedStoredValuesAreDroppedPieceByPiece) {
  struct Case {
    const char* what;
    std::string openTabs;
    std::string activeTab;
    const char* expected;
    std::optional<std::vector<double>> weights = std::nullopt;  // of the first tab
  };
  // The second of these panes repeats page a, so p1 and p3 remain. Stored positions are
  // translated: an active index of 2 means p3, now at 1, and weights 1, 1, 2 lose the middle one
  // and become 1, 2. An active index of 1 points at the dropped pane and gives the first instead.
  const std::string threePanes =
      pane("p1", pageA) + "," + pane("p2", R"({"type":"page","uid":"a"})") + "," + pane("p3", collC);
  const std::vector<Case> cases = {
      {"an unknown active tab gives the first", "[" + tab(T1, pageA) + "," + tab(T2, pageB) + "]", T3,
       "*1=page:a  2=page:b"},
      {"the stored active tab", "[" + tab(T1, pageA) + "," + tab(T2, pageB) + "]", T2, "1=page:a  *2=page:b"},
      {"a repeated tab id keeps the first", "[" + tab(T1, pageA) + "," + tab(T1, pageB) + "]", T1, "*1=page:a"},
      {"a repeated tab id keeps the first with its own split and none of the later one's",
       "[" + tab(T1, pageA) + "," + tab(T1, pageB, splitOf(pane("p1", pageB) + "," + pane("p2", collC), "")) + "]", T1,
       "*1=page:a"},
      {"elements without a usable id or location are skipped",
       "[" + tab("", pageA) + "," + tab(T1, R"({"type":"page"})") + R"(,{"id":7,"location":{"type":"trash"}},3,)" +
           tab(T2, R"({"type":"trash"})") + "]",
       T2, "*2=trash"},
      {"a split with one page pane opens as its location",
       "[" + tab(T1, collC, splitOf(pane("p1", pageA) + "," + pane("p2", R"({"type":"map"})"), R"(,"active":1)")) + "]",
       T1, "*1=collection:c"},
      {"a repeated place is dropped and the active index follows the stored position",
       "[" + tab(T1, pageA, splitOf(threePanes, R"(,"active":2,"weights":[1,1,2])")) + "]", T1,
       "*1=page:a | >collection:c", std::vector<double>{1.0, 2.0}},
      {"a non-positive weight gives equal widths",
       "[" + tab(T1, pageA, splitOf(threePanes, R"(,"active":2,"weights":[1,0,2])")) + "]", T1,
       "*1=page:a | >collection:c"},
      {"weights of the wrong count give equal widths",
       "[" + tab(T1, pageA, splitOf(threePanes, R"(,"active":2,"weights":[1,2])")) + "]", T1,
       "*1=page:a | >collection:c"},
      {"an active index of a dropped pane gives the first",
       "[" + tab(T1, pageA, splitOf(threePanes, R"(,"active":1)")) + "]", T1, "*1=>page:a | collection:c"},
      {"an active index that is no integer gives the first",
       "[" + tab(T1, pageA, splitOf(threePanes, R"(,"active":"2")")) + "]", T1, "*1=>page:a | collection:c"},
      {"a repeated pane id is dropped even when its place is new",
       "[" + tab(T1, pageA, splitOf(pane("p1", pageA) + "," + pane("p1", pageB) + "," + pane("p2", collC), "")) + "]",
       T1, "*1=>page:a | collection:c"},
      {"a split tab stored as a preview is a normal split",
       "[" + tab(T1, pageA, R"(,"preview":true)" + splitOf(pane("p1", pageA) + "," + pane("p2", pageB), "")) + "]", T1,
       "*1=>page:a | page:b"},
      {"only the first preview tab stays a preview",
       "[" + tab(T1, pageA, R"(,"preview":true)") + "," + tab(T2, pageB, R"(,"preview":true)") + "]", T1,
       "*~1=page:a  2=page:b"},
      {"a preview that is not exactly true is none", "[" + tab(T1, pageA, R"(,"preview":"true")") + "]", T1,
       "*1=page:a"},
  };
  for (const auto& c : cases) {
    const auto controller = load({{"desktop_open_tabs", c.openTabs}, {"desktop_active_tab", c.activeTab}});
    EXPECT_EQ(describeRestored(controller->state()), c.expected) << c.what;
    // A case that names no weights expects none, so a bad list that slipped through would fail
    // here.
    EXPECT_EQ(controller->state().tabs.front().weights(), c.weights) << c.what;
  }

  // An object in place of the list, text that does not parse and null count as nothing stored,
  // without a log entry; nesting that is too deep, tested further down, does leave a warning.
  for (const std::string stored : {R"({"id":"x"})", "not json", "", "null"}) {
    testing::LogCapture log;
    const auto controller = load({{"desktop_open_tabs", stored}});
    ASSERT_EQ(controller->state().tabs.size(), 1u) << stored;
    EXPECT_EQ(controller->state().tabs[0].currentRoute(), TabRoute::newTab()) << stored;
    EXPECT_TRUE(log.entries().empty()) << stored;
  }
}

TEST_F(TabsPrefsFixture, ClosedTabsReadEachElementAndKeepTheNewestTen) {
  std::string closed = "[";
  // Twelve pages, one element of unknown type and one split make thirteen readable entries, so p0
  // to p2 fall out and p3 comes first. Were the unknown element counted against the ten, p4 would
  // be first.
  for (int i = 0; i < 12; ++i) closed += R"({"type":"page","uid":"p)" + std::to_string(i) + R"("},)";
  closed += R"({"type":"nothing"},)";
  closed += R"({"type":"page","uid":"s")" + splitOf(pane("p1", pageA) + "," + pane("p2", pageB), R"(,"active":1)") + "}]";
  const auto controller = load({{"desktop_closed_tabs", closed}});
  const auto& kept = controller->state().closed;
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(describe(kept.front().route), "page:p3");
  EXPECT_EQ(describe(kept.back().route), "page:s");
  ASSERT_TRUE(kept.back().split);
  EXPECT_EQ(kept.back().split->active, 1);
  EXPECT_FALSE(kept.front().split);
}

TEST_F(TabsPrefsFixture, ThirtyTabsWithSplitsSurviveARestart) {
  const auto first = load({});
  // Mixes pages with a block, collections with a view, splits, weights and a focus on the left
  // pane. Multiples of 6 and 9 are multiples of 3 as well, so weights and focus are sent only to a
  // tab that has just been split; two weights do not fit a tab with one pane.
  for (int i = 0; i < 30; ++i) {
    const std::string uid = "page" + std::to_string(i);
    first->send(OpenRoute{i % 4 == 3 ? TabRoute::collection(uid, "view") : TabRoute::page(uid, "block"), true, true});
    if (i % 3 == 0) first->send(OpenInSplit{TabRoute::page("beside" + std::to_string(i))});
    if (i % 6 == 0) first->send(SetPaneWeights{{1.5, 2.5}});
    if (i % 9 == 0) first->send(FocusPane{first->state().activeTab()->panes()[0].id});
  }
  first->send(OpenRoute{TabRoute::map("centre", 2)});
  first->send(CloseTab{first->state().tabs[1].id()});
  first->send(OpenRoute{TabRoute::page("preview")});
  // Moves the activation away from the preview just opened, so the stored active id is not simply
  // that of the newest tab.
  first->send(ActivateTabAt{7});
  const TabsState saved = first->state();

  for (const auto& key : {"desktop_open_tabs", "desktop_closed_tabs"}) {
    EXPECT_TRUE(json::parse(prefs.values.at(key)).is_array()) << key;
  }
  // The values are passed as a copy, so the second controller starts from exactly what the first
  // one wrote.
  const auto second = load(prefs.values);
  const TabsState& restored = second->state();
  ASSERT_EQ(restored.tabs.size(), saved.tabs.size());
  EXPECT_EQ(restored.activeTabId, saved.activeTabId);
  EXPECT_EQ(restored.closed, saved.closed);
  for (std::size_t i = 0; i < saved.tabs.size(); ++i) {
    const WorkspaceTab& before = saved.tabs[i];
    const WorkspaceTab& after = restored.tabs[i];
    EXPECT_EQ(after.id(), before.id());
    EXPECT_EQ(after.preview(), before.preview()) << i;
    EXPECT_EQ(after.splitLayout(), before.splitLayout()) << i;
    // An open tab is stored by its normalized route, so the block of a page, the view of a
    // collection and the depth of a map do not come back.
    EXPECT_EQ(after.currentRoute(), before.currentRoute().normalized()) << i;
    EXPECT_EQ(after.activeHistory().routes().size(), 1u) << "histories are not kept";
  }
  EXPECT_EQ(TabsSnapshot::of(restored), TabsSnapshot::of(saved));
}

// Writes wait for the event loop, so that saves overlap.
class SlowPreferenceStore final : public PreferenceStore {
 public:
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;  // key=value in the order they completed

  QCoro::Task<std::optional<std::string>> read(std::string key) override {
    const auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional(it->second);
  }
  QCoro::Task<void> write(std::string key, std::string value) override {
    // A timer of zero fires on a later pass of the event loop, so the write suspends here although
    // it has nothing to wait for. Recording after the co_await gives the order in which writes
    // finish, not the order in which they were asked for.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    writes.push_back(key + "=" + value);
    values[key] = value;
  }
  QCoro::Task<void> remove(std::string key) override {
    values.erase(key);
    co_return;
  }
};

// The first save is under way when the other two arrive, and the third takes the place of the
// waiting second. The three keys of 1 are therefore written in full before those of 3, and the
// store does not end up with a mix of two snapshots.
TEST(TabsPrefsSaving, OverlappingSavesEndWithTheNewestSnapshotInCallOrder) {
  SlowPreferenceStore slow;
  TabsPrefs prefs(slow);
  const auto snapshotOf = [](const std::string& active) {
    TabsSnapshot snapshot;
    snapshot.tabs = {{active, TabRoute::page("p" + active)}};
    snapshot.activeTabId = active;
    return snapshot;
  };
  prefs.save(snapshotOf("1"));
  prefs.save(snapshotOf("2"));
  prefs.save(snapshotOf("3"));
  // Must hold before the event loop runs; otherwise the loop below would end at once and the
  // writes would not have overlapped.
  EXPECT_TRUE(prefs.saving());
  while (prefs.saving()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

  const std::vector<std::string> expected = {
      R"(desktop_open_tabs=[{"id":"1","location":{"type":"page","uid":"p1"}}])",
      "desktop_active_tab=1",
      "desktop_closed_tabs=[]",
      R"(desktop_open_tabs=[{"id":"3","location":{"type":"page","uid":"p3"}}])",
      "desktop_active_tab=3",
      "desktop_closed_tabs=[]",
  };
  EXPECT_EQ(slow.writes, expected) << "the second snapshot was replaced before its turn";
}

// Stored tabs nested far deeper than any real snapshot (damage, or a file
// written to crash the program at every start) read as nothing stored, with
// one warning each; the tabs beside them are not lost to a crash.
TEST_F(TabsPrefsFixture, TabsNestedTooDeeplyReadAsNothingStoredWithAWarning) {
  const std::size_t levels = 300000;
  // The brackets balance, so the text is well-formed JSON and is refused for its depth, not for
  // its syntax.
  const std::string deepList = std::string(levels, '[') + std::string(levels, ']');
  // The deep list sits in one field of an otherwise good tab, yet the whole value is given up: T1
  // does not come back and a new tab opens.
  const std::string deepSplit = "[" + tab(T1, pageA, R"(,"split":)" + deepList) + "]";
  struct Case {
    const char* name;
    std::map<std::string, std::string> values;
    TabRoute restored;
  };
  const std::vector<Case> cases = {
      {"open tabs", {{"desktop_open_tabs", deepList}}, TabRoute::newTab()},
      {"a split of a tab", {{"desktop_open_tabs", deepSplit}}, TabRoute::newTab()},
      {"closed tabs beside good open ones",
       {{"desktop_open_tabs", "[" + tab(T2, pageB) + "]"}, {"desktop_closed_tabs", deepList}}, TabRoute::page("b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = std::make_shared<testing::RecordingLogSink>();
    DiagnosticLog::attachSink(log);
    const auto controller = load(c.values);
    // Detached before the assertions, because a failing ASSERT_EQ returns from the test and would
    // leave the sink attached.
    DiagnosticLog::attachSink(nullptr);
    ASSERT_EQ(controller->state().tabs.size(), 1u);
    EXPECT_EQ(controller->state().tabs.front().currentRoute(), c.restored);
    EXPECT_TRUE(controller->state().closed.empty());
    EXPECT_EQ(log->codes("tabs_prefs"), std::vector<std::string>{"warning json_too_deep"});
  }
}

TEST_F(TabsPrefsFixture, StoreFailuresAreLoggedAndFallBack) {
  {
    testing::LogCapture log;
    // One key that cannot be read gives up the whole load: the stored tab T1 is intact, but a new
    // tab opens in its place.
    prefs.failingReads = {"desktop_closed_tabs"};
    const auto controller = load({{"desktop_open_tabs", "[" + tab(T1, pageA) + "]"}});
    EXPECT_EQ(controller->state().tabs.front().currentRoute(), TabRoute::newTab());
    EXPECT_EQ(log.entries().front().rfind("tabs_prefs/", 0), 0u);
    prefs.failingReads.clear();
  }
  testing::LogCapture log;
  // Keys are written in the order open tabs, active tab, closed tabs, so a failure at the second
  // leaves the first stored and the third untried. Loading saves once and the open below saves
  // again, which makes the two log entries.
  prefs.failingWrites = {"desktop_active_tab"};
  const auto controller = load({});
  controller->send(OpenRoute{TabRoute::page("a")});
  EXPECT_TRUE(prefs.values.count("desktop_open_tabs"));
  EXPECT_FALSE(prefs.values.count("desktop_closed_tabs")) << "the writes after a failed one are skipped";
  EXPECT_EQ(log.entries().size(), 2u);
}

}  // namespace
}  // namespace vellumo
