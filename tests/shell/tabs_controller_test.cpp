/*
 * Drives a TabsController with events and checks the tab strip, histories, pane weights, closed
 * tabs and page watches that come out. A scenario is a list of steps, and a step builds its event
 * from the state at the moment it is sent, so it can name a tab by position although ids are made
 * at run time. The state is then rendered as short text and compared with the expected line. Fakes
 * take the place of the preference store and the page records, and a subscription counts what the
 * controller publishes.
 */
#include "shell/tabs_controller.h"

#include <functional>

#include <gtest/gtest.h>

#include "fake_page_records.h"
#include "shell/tabs_prefs.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace TabsEvents;

// A tab as "*~a | >b": "*" active, "~" preview, panes left to right with
// ">" on the focused one of a split, each by its current route.
std::string describeTab(const TabsState& state, const WorkspaceTab& tab) {
  std::string text;
  if (state.activeTabId == tab.id()) text += "*";
  if (tab.preview()) text += "~";
  for (std::size_t i = 0; i < tab.panes().size(); ++i) {
    if (i) text += " | ";
    if (tab.panes().size() > 1 && i == tab.activePaneIndex()) text += ">";
    text += describe(tab.panes()[i].history.current());
  }
  return text;
}

std::string describeState(const TabsState& state) {
  std::string text;
  // Two spaces part the tabs, so they stand out from the " | " between panes; an empty text so far
  // means the first tab, which gets no separator.
  for (const auto& tab : state.tabs) text += (text.empty() ? "" : "  ") + describeTab(state, tab);
  return text;
}

// Puts a whole history on one line, oldest entry first, with ">" on the current one: after a step
// back from b to a it reads "new_tab >page:a page:b".
std::string describeHistory(const TabHistory& history) {
  std::string text;
  for (std::size_t i = 0; i < history.routes().size(); ++i) {
    text += (i ? " " : "") + std::string(i == history.index() ? ">" : "") + describe(history.routes()[i]);
  }
  return text;
}

// A step of a scenario: an event made from the state it is sent to, so that
// steps can name tabs and panes by position.
using Step = std::function<TabsEvent(const TabsState&)>;

// Wraps an event that needs nothing from the state. The event is captured by value, so the step
// can outlive the expression that made it.
Step ev(TabsEvent event) {
  return [event](const TabsState&) { return event; };
}
// The flags after the route stand, in this order, for opening in a new tab, activating it, opening
// in place, and keeping the tab from being a preview. The default here is a plain click-like open:
// not a new tab, activated, not in place, and a preview.
Step open(const std::string& uid, bool keep = false) { return ev(OpenRoute{TabRoute::page(uid), false, true, false, keep}); }
Step openRoute(TabRoute route, bool keep = false) { return ev(OpenRoute{std::move(route), false, true, false, keep}); }
Step openInNewTab(const std::string& uid, bool activate) {
  return ev(OpenRoute{TabRoute::page(uid), true, activate, false, false});
}
Step split(const std::string& uid) { return ev(OpenInSplit{TabRoute::page(uid)}); }
// The position is looked up when the step runs, not when the scenario is written, and must exist
// by then because the vector is indexed unchecked. The pane steps below work the same way on the
// active tab, so they need one.
Step activate(std::size_t tab) {
  return [tab](const TabsState& s) { return TabsEvent(ActivateTab{s.tabs[tab].id()}); };
}
Step focusPane(std::size_t pane) {
  return [pane](const TabsState& s) { return TabsEvent(FocusPane{s.activeTab()->panes()[pane].id}); };
}
Step closePane(std::size_t pane) {
  return [pane](const TabsState& s) { return TabsEvent(ClosePane{s.activeTab()->panes()[pane].id}); };
}
Step closeTab(std::size_t tab) {
  return [tab](const TabsState& s) { return TabsEvent(CloseTab{s.tabs[tab].id()}); };
}

// The order of the members matters: tabsPrefs is built on prefs, and the controller on tabsPrefs
// and records. Destruction runs the other way, so the subscription goes before the controller it
// came from.
struct TabsFixture : ::testing::Test {
  testing::FakePreferenceStore prefs;
  testing::FakePageRecords records;
  TabsPrefs tabsPrefs{prefs};
  std::unique_ptr<TabsController> controller = std::make_unique<TabsController>(tabsPrefs, records);
  int published = 0;
  Subscription watch;

  void SetUp() override {
    watch = controller->subscribe([this](const TabsState&) { ++published; });
  }
  const TabsState& state() const { return controller->state(); }
  // A new controller over an empty store.
  void reset() {
    // Nothing subscribes to the new controller, so published is of use only in a test that has not
    // called reset().
    prefs.values.clear();
    controller = std::make_unique<TabsController>(tabsPrefs, records);
  }
  // Reads the state anew for each step, so a step sees what the earlier ones left: closeTab(0)
  // twice closes two different tabs.
  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) controller->send(step(state()));
  }
  // Loads an empty store (one new tab), then runs the steps.
  std::string after(const std::vector<Step>& steps) {
    controller->send(LoadTabs{});
    run(steps);
    return describeState(state());
  }
};

// A scenario starts from a single new tab, so its first open fills that tab instead of adding one.
// Background opens keep a running place: b, c and d opened from a give a b c d and not a d c b,
// but once c is activated the next one goes right after c. The preview mark "~" belongs to pages
// opened without keep; the trash and map cases end without it.
TEST_F(TabsFixture, OpenRulesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a single open reuses the new tab as the preview", {open("a")}, "*~page:a"},
      {"a repeated open keeps the preview", {open("a"), open("a", true)}, "*page:a"},
      {"a normal tab with no preview gets a preview tab after it",
       {open("a", true), ev(NewTab{}), open("z", true), activate(0), open("b")},
       "page:a  *~page:b  page:z"},
      {"the preview tab elsewhere is reused and brought to the front",
       {open("a", true), open("q"), activate(0), open("p")},
       "page:a  *~page:p"},
      {"a page shown in another tab is brought to the front",
       {open("a", true), ev(NewTab{}), open("b", true), open("a")},
       "*page:a  page:b"},
      {"a shown page opened with keep stops being a preview", {open("a"), ev(NewTab{}), open("a", true)},
       "*page:a  new_tab"},
      {"a shown page opened again with a block reveals it in place",
       {open("a", true), ev(NewTab{}), openRoute(TabRoute::page("a", "b7"))},
       "*page:a#b7  new_tab"},
      {"a new-tab open inserts after the active tab and activates it",
       {open("a", true), ev(NewTab{}), activate(0), openInNewTab("b", true)},
       "page:a  *page:b  new_tab"},
      {"background opens line up after their tab in the order made",
       {open("a", true), openInNewTab("b", false), openInNewTab("c", false), openInNewTab("d", false)},
       "*page:a  page:b  page:c  page:d"},
      {"after another tab is activated, background opens go right after it",
       {open("a", true), openInNewTab("b", false), openInNewTab("c", false), activate(2), openInNewTab("d", false)},
       "page:a  page:b  *page:c  page:d"},
      {"in-place opens push even when shown elsewhere",
       {open("a", true), ev(NewTab{}), open("b", true), ev(OpenRoute{TabRoute::page("a"), false, true, true, false})},
       "page:a  *page:a"},
      {"the trash already shown is focused", {openRoute(TabRoute::trash()), ev(NewTab{}), open("b", true),
                                              openRoute(TabRoute::trash())},
       "*trash  page:b"},
      {"the trash in a tab showing a page opens a tab after it", {open("a", true), openRoute(TabRoute::trash())},
       "page:a  *trash"},
      {"a map of the same centre is focused and takes the new depth",
       {openRoute(TabRoute::map("m")), ev(NewTab{}), openRoute(TabRoute::map("m", 2))},
       "*map:m:2  new_tab"},
      {"the map goes into the new-tab page", {openRoute(TabRoute::map())}, "*map"},
      {"a split navigates its focused pane even when another tab shows the page",
       {open("c", true), ev(NewTab{}), open("a", true), split("b"), focusPane(0), open("c")},
       "page:c  *>page:c | page:b"},
      {"a split focuses the pane that shows the page", {open("a", true), split("b"), open("a")},
       "*>page:a | page:b"},
      {"open beside a page splits and focuses the new pane", {open("a", true), split("b")}, "*page:a | >page:b"},
      {"open beside a shown page focuses its pane", {open("a", true), split("b"), split("a")},
       "*>page:a | page:b"},
      {"open beside from the new-tab page opens there", {split("b")}, "*page:b"},
      {"open beside from the trash opens a tab", {openRoute(TabRoute::trash()), split("b")}, "trash  *page:b"},
      {"closing the last of three active panes focuses the new last",
       {open("a", true), split("b"), split("c"), closePane(2)},
       "*page:a | >page:b"},
      {"moving a pane past the end puts it last", {open("a", true), split("b"), split("c"), focusPane(0),
                                                    ev(MovePane{0, 10})},
       "*page:b | page:c | >page:a"},
      {"closing the only tab leaves a new tab", {open("a", true), closeTab(0)}, "*new_tab"},
      {"closing the active middle tab activates the next",
       {open("a", true), openInNewTab("b", true), openInNewTab("c", true), activate(1), closeTab(1)},
       "page:a  *page:c"},
      {"closing the active last tab activates the new last",
       {open("a", true), openInNewTab("b", true), openInNewTab("c", true), closeTab(2)},
       "page:a  *page:b"},
      {"closing other tabs with an unknown id leaves one new tab",
       {open("a", true), openInNewTab("b", true), ev(CloseOtherTabs{"nobody"})},
       "*new_tab"},
      {"closing tabs to the right of a tab activates it when the active one goes",
       {open("a", true), openInNewTab("b", true), openInNewTab("c", true),
        [](const TabsState& s) { return TabsEvent(CloseTabsToRight{s.tabs[0].id()}); }},
       "*page:a"},
      {"reopening brings the newest closed tab back at the end",
       {open("a", true), openInNewTab("b", true), openInNewTab("c", true), closeTab(0), closeTab(0),
        ev(ReopenClosedTab{})},
       "page:c  *page:b"},
      {"cycling forward from the last tab wraps to the first",
       {open("a", true), openInNewTab("b", true), ev(CycleTab{1})},
       "*page:a  page:b"},
      {"cycling back from the first tab wraps to the last",
       {open("a", true), openInNewTab("b", true), activate(0), ev(CycleTab{-1})},
       "page:a  *page:b"},
      {"the last-tab key activates the last tab",
       {open("a", true), openInNewTab("b", true), openInNewTab("c", true), activate(0), ev(ActivateTabAt{0, true})},
       "page:a  page:b  *page:c"},
      {"a tab position beyond the strip changes nothing",
       {open("a", true), openInNewTab("b", true), ev(ActivateTabAt{8, false})},
       "page:a  *page:b"},
      {"moving a tab keeps the active tab",
       {open("a", true), openInNewTab("b", true), ev(MoveTab{1, 0})},
       "*page:b  page:a"},
      {"keeping a preview tab makes it normal",
       {open("a"), [](const TabsState& s) { return TabsEvent(KeepTab{s.tabs[0].id()}); }},
       "*page:a"},
  };
  for (const auto& c : cases) {
    // A fresh controller for each case keeps its strip and closed tabs away from the next one.
    reset();
    EXPECT_EQ(after(c.steps), c.expected) << c.what;
  }
}

// A step back passes over entries that the pane beside already shows. With x r y in the left pane
// and r on the right, going back from y lands on x; with just r y there is nowhere to go and y
// stays current. The split itself has already pruned the leading new_tab entry, which is why it is
// missing from those histories.
TEST_F(TabsFixture, HistoriesFollowOpensAndSkipPlacesTheOtherPaneShows) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* expectedHistory;  // of the active pane
  };
  const std::vector<Case> cases = {
      {"a preview keeps what it showed one step back", {open("q"), open("p")}, "new_tab page:q >page:p"},
      {"a revealed block replaces the shown entry", {open("a"), openRoute(TabRoute::page("a", "b1"))},
       "new_tab >page:a#b1"},
      {"back steps once",
       {open("a", true), ev(OpenRoute{TabRoute::page("b"), false, true, true, false}), ev(HistoryBack{})},
       "new_tab >page:a page:b"},
      {"back skips the page the other pane shows",
       {open("x", true), ev(OpenRoute{TabRoute::page("r"), false, true, true, false}),
        ev(OpenRoute{TabRoute::page("y"), false, true, true, false}), split("r"), focusPane(0), ev(HistoryBack{})},
       ">page:x page:r page:y"},
      {"back gives up when every earlier entry is shown beside",
       {open("r", true), ev(OpenRoute{TabRoute::page("y"), false, true, true, false}), split("r"), focusPane(0),
        ev(HistoryBack{})},
       "page:r >page:y"},
      {"splitting keeps only the pages and collections of the pane",
       {openRoute(TabRoute::trash()), ev(OpenRoute{TabRoute::page("a"), false, true, true, false}),
        ev(OpenRoute{TabRoute::map(), false, true, true, false}),
        ev(OpenRoute{TabRoute::page("b"), false, true, true, false}), split("c"), focusPane(0)},
       "page:a >page:b"},
  };
  for (const auto& c : cases) {
    reset();
    after(c.steps);
    // Just the active pane is rendered, so the scenarios with a split focus the left pane, the one
    // whose history they are about.
    EXPECT_EQ(describeHistory(state().activeTab()->activeHistory()), c.expectedHistory) << c.what;
  }
}

// The events name something that does not exist or ask for what already holds: three weights for
// two panes, a tab moved onto itself, a cycle through a strip of one tab, a focus on the pane that
// the split has already focused.
TEST_F(TabsFixture, InapplicableEventsPublishNothing) {
  after({open("a", true), split("b"), ev(SetPaneWeights{{1, 2}})});
  const TabsState before = state();
  const int count = published;
  run({ev(SetPaneWeights{{1, 2, 3}}), ev(ActivateTabAt{5, false}), ev(CycleTab{1}), ev(MoveTab{0, 0}),
       ev(MoveTab{4, 0}), ev(FocusPane{"nobody"}), ev(ClosePane{"nobody"}), ev(KeepTab{"nobody"}),
       ev(CloseTab{"nobody"}), ev(CloseTabsToRight{"nobody"}), ev(ReopenClosedTab{}), ev(HistoryForward{}),
       ev(ActivateTab{"nobody"}), focusPane(1)});
  // Equal state alone would miss a needless publication, which subscribers would still have to
  // handle, so the count is compared too.
  EXPECT_EQ(state(), before);
  EXPECT_EQ(published, count);
  EXPECT_EQ(state().activeTab()->weights(), (std::vector<double>{1, 2}));
}

// Weights travel with their panes. Moving the last of 1, 2, 3 to the front gives 3, 1, 2; closing
// the pane in the middle takes its 1 away and leaves 3, 2 without rescaling. A tab down to one
// pane has no weights, and c remains because its pane was the one moved to the front.
TEST_F(TabsFixture, PaneWeightsFollowClosesAndMoves) {
  after({open("a", true), split("b"), split("c"), ev(SetPaneWeights{{1, 2, 3}}), ev(MovePane{2, 0})});
  EXPECT_EQ(state().activeTab()->weights(), (std::vector<double>{3, 1, 2}));
  run({closePane(1)});
  EXPECT_EQ(state().activeTab()->weights(), (std::vector<double>{3, 2}));
  run({closePane(1)});
  EXPECT_EQ(state().activeTab()->weights(), std::nullopt);
  EXPECT_EQ(describeState(state()), "*page:c");
}

TEST_F(TabsFixture, ClosedTabsKeepTheTenNewestAndReopenSplitsWithNewPaneIds) {
  after({open("s", true), split("t"), ev(SetPaneWeights{{1, 3}}), focusPane(0)});
  const auto splitPanes = state().activeTab()->panes();
  std::vector<Step> opens;
  // A tab opened this way goes after the active one and becomes active itself, so the strip ends
  // up as the split tab followed by p0 to p11.
  for (int i = 0; i < 12; ++i) opens.push_back(openInNewTab("p" + std::to_string(i), true));
  run(opens);
  run({closeTab(0)});
  // With the close above this makes twelve closes at position 0: the split tab, then p0 to p10.
  // The ten newest are p1 to p10, with the newest at the back, and p11 stays open.
  for (int i = 0; i < 11; ++i) run({closeTab(0)});
  ASSERT_EQ(state().closed.size(), 10u);
  EXPECT_EQ(describe(state().closed.back().route), "page:p10");
  EXPECT_EQ(describe(state().closed.front().route), "page:p1");
  // The split tab, closed first, fell out of the ten.
  run({ev(ReopenClosedTab{})});
  EXPECT_EQ(describeState(state()), "page:p11  *page:p10");

  reset();
  // Here the split tab is the one closed tab, so the reopen takes it out of the list and leaves
  // that empty. It comes back after the new tab with its weights and with the focus still on s.
  after({open("s", true), split("t"), ev(SetPaneWeights{{1, 3}}), focusPane(0), ev(NewTab{}), closeTab(0),
         ev(ReopenClosedTab{})});
  const WorkspaceTab& reopened = *state().activeTab();
  EXPECT_EQ(describeState(state()), "new_tab  *>page:s | page:t");
  EXPECT_EQ(reopened.weights(), (std::vector<double>{1, 3}));
  EXPECT_NE(reopened.panes()[0].id, splitPanes[0].id);
  EXPECT_TRUE(state().closed.empty());
}

TEST_F(TabsFixture, PagesOfShownRoutesAreWatchedAndRecorded) {
  records.pages["a"] = testing::FakePageRecords::page("a", "Alpha");
  // The map contributes its centre, m, to the watched uids. Page b has no record, so its entry in
  // pages is present but holds nullopt, which tells "looked up and not found" from a uid that was
  // not looked up.
  after({open("a", true), openInNewTab("b", true), openRoute(TabRoute::map("m"))});
  EXPECT_EQ(records.watched(), (std::set<std::string>{"a", "b", "m"}));
  EXPECT_EQ(state().pages.at("a")->title, "Alpha");
  EXPECT_EQ(state().pages.at("b"), std::nullopt);

  // Titles are not part of the stored tabs, so a renamed page changes the state without causing a
  // write.
  const int writes = prefs.writeCount;
  records.change(testing::FakePageRecords::page("a", "Renamed"));
  EXPECT_EQ(state().pages.at("a")->title, "Renamed");
  EXPECT_EQ(prefs.writeCount, writes) << "a record change is not saved";

  testing::LogCapture log;
  // A failing watch leaves one log entry and does not take away the record it had delivered: the
  // title stays "Renamed".
  records.fail("a");
  ASSERT_EQ(log.entries().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the entry begins with this prefix.
  EXPECT_EQ(log.entries()[0].rfind("tabs/", 0), 0u);
  EXPECT_EQ(state().pages.at("a")->title, "Renamed");

  // No other tab shows a, so its watch ends with the tab, while b and m are still shown and stay
  // watched.
  run({closeTab(0)});
  EXPECT_EQ(records.watched(), (std::set<std::string>{"b", "m"}));
  EXPECT_TRUE(state().pages.count("a")) << "records stay once shown";
}

}  // namespace
}  // namespace vellumo
