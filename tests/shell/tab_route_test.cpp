/*
 * Pins down how tab routes are read from JSON, written and normalized, how a tab's history moves
 * through them, and how a tab is built from one route or from a split. The route tests run tables
 * of stored text, while the history tests build a history by pushes and steps back and compare it
 * as short text. Histories are values here: push, back and pruneForSplit return a new one, so a
 * result has to be assigned or chained.
 */
#include "model/tab_route.h"

#include <gtest/gtest.h>

#include "shell/tab_history.h"
#include "shell/workspace_tab.h"

namespace vellumo {
namespace {

using nlohmann::json;

// An unknown type, a different letter case, a missing or empty page uid, or anything but an object
// gives nullopt. A bad optional field costs that field alone: a view of 3 is dropped, a depth of 3
// or "2" becomes 1, and an empty map uid counts as no centre.
TEST(TabRoute, ReadsEveryStoredFormAndDropsWhatItDoesNotKnow) {
  struct Case {
    const char* stored;
    std::optional<TabRoute> expected;
  };
  const std::vector<Case> cases = {
      {R"({"type":"page","uid":"a"})", TabRoute::page("a")},
      {R"({"type":"page","uid":""})", std::nullopt},
      {R"({"type":"page"})", std::nullopt},
      {R"({"type":"Page","uid":"a"})", std::nullopt},
      {R"({"type":"collection","uid":7})", std::nullopt},
      {R"({"type":"collection","uid":"c","view":"v"})", TabRoute::collection("c", "v")},
      {R"({"type":"collection","uid":"c","view":""})", TabRoute::collection("c", "")},
      {R"({"type":"collection","uid":"c","view":3})", TabRoute::collection("c")},
      {R"({"type":"map"})", TabRoute::map()},
      {R"({"type":"map","uid":"","depth":2})", TabRoute::map(std::nullopt, 2)},
      {R"({"type":"map","uid":"m","depth":3})", TabRoute::map("m", 1)},
      {R"({"type":"map","uid":"m","depth":"2"})", TabRoute::map("m", 1)},
      {R"({"type":"trash","extra":[1]})", TabRoute::trash()},
      {R"({"type":"archive"})", TabRoute::archive()},
      {R"({"type":"recent"})", TabRoute::recent()},
      {R"({"type":"new_tab"})", TabRoute::newTab()},
      {R"({"type":"newTab"})", std::nullopt},
      {R"([{"type":"trash"}])", std::nullopt},
      {R"("trash")", std::nullopt},
      {R"(12)", std::nullopt},
      {R"({"uid":"a"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TabRoute::fromJson(json::parse(c.stored)), c.expected) << c.stored;
}

TEST(TabRoute, WritesOnlyTheKeysOfItsKindInOrder) {
  struct Case {
    TabRoute route;
    const char* written;
  };
  const std::vector<Case> cases = {
      {TabRoute::page("a", "b1", TextRange{2, 5}, true), R"({"type":"page","uid":"a"})"},
      {TabRoute::collection("c"), R"({"type":"collection","uid":"c"})"},
      {TabRoute::collection("c", "v"), R"({"type":"collection","uid":"c","view":"v"})"},
      {TabRoute::map(), R"({"type":"map"})"},
      {TabRoute::map("m"), R"({"type":"map","uid":"m"})"},
      {TabRoute::map("m", 2), R"({"type":"map","uid":"m","depth":2})"},
      {TabRoute::trash(), R"({"type":"trash"})"},
      {TabRoute::archive(), R"({"type":"archive"})"},
      {TabRoute::recent(), R"({"type":"recent"})"},
      {TabRoute::newTab(), R"({"type":"new_tab"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.route.toJson().dump(), c.written);
    // Read back, a route is its normalized form except that collections
    // keep their view and maps their depth.
    const auto back = TabRoute::fromJson(json::parse(c.written));
    ASSERT_TRUE(back) << c.written;
    EXPECT_EQ(back->normalized(), c.route.normalized()) << c.written;
  }
  // The block is not written, so the page read back differs from the one it came from, while a map
  // keeps its depth of 2.
  const TabRoute withBlock = TabRoute::page("a", "b1", TextRange{2, 5});
  EXPECT_NE(*TabRoute::fromJson(json::parse(withBlock.toJson().dump())), withBlock);
  EXPECT_EQ(*TabRoute::fromJson(json::parse(TabRoute::map("m", 2).toJson().dump())), TabRoute::map("m", 2));
}

// uid() is empty for a map while watchedUid() gives its centre, so code that follows page records
// has to ask for watchedUid(): for map m they are nullopt and m.
TEST(TabRoute, DerivedValuesFollowTheKind) {
  EXPECT_EQ(TabRoute::page("a", "b").uid(), "a");
  EXPECT_EQ(TabRoute::collection("c", "v").watchedUid(), "c");
  EXPECT_EQ(TabRoute::map("m", 2).uid(), std::nullopt);
  EXPECT_EQ(TabRoute::map("m", 2).watchedUid(), "m");
  EXPECT_EQ(TabRoute::trash().watchedUid(), std::nullopt);

  EXPECT_EQ(TabRoute::page("a", "b", TextRange{1, 2}, true).normalized(), TabRoute::page("a"));
  EXPECT_EQ(TabRoute::collection("c", "v").normalized(), TabRoute::collection("c"));
  EXPECT_EQ(TabRoute::map("m", 2).normalized(), TabRoute::map("m"));
  for (const auto& route : {TabRoute::trash(), TabRoute::archive(), TabRoute::recent(), TabRoute::newTab()}) {
    EXPECT_EQ(route.normalized(), route);
    EXPECT_TRUE(route.isNormalized());
  }
  // Equality covers block and depth too, so two routes to one place compare equal only after
  // normalizing.
  EXPECT_NE(TabRoute::page("a", "b"), TabRoute::page("a"));
  EXPECT_NE(TabRoute::map("m", 2), TabRoute::map("m"));
  EXPECT_EQ(std::hash<TabRoute>{}(TabRoute::page("a")), std::hash<TabRoute>{}(TabRoute::page("a", "b").normalized()));
}

std::vector<std::string> entries(const TabHistory& history) {
  std::vector<std::string> out;
  for (const auto& route : history.routes()) out.push_back(describe(route));
  return out;
}

// Pushes the routes in turn, then steps back until index is current. The list must not be empty,
// as front() is read, and neighbours must be different places, or push replaces an entry instead
// of adding one. An index past the end leaves the last entry current.
TabHistory historyOf(const std::vector<TabRoute>& routes, std::size_t index) {
  TabHistory history = TabHistory::start(routes.front());
  for (std::size_t i = 1; i < routes.size(); ++i) history = history.push(routes[i]);
  while (history.index() > index) history = history.back();
  return history;
}

// Page a pushed over a#b1 is the same place, so one entry remains. From index 3 of ten entries a
// push drops entries 4 to 9 and lands on index 4.
TEST(TabHistory, PushReplacesTheSamePlaceDropsForwardEntriesAndKeepsTheNewestFifty) {
  const TabHistory onBlock = TabHistory::start(TabRoute::page("a", "b1"));
  const TabHistory replaced = onBlock.push(TabRoute::page("a"));
  EXPECT_EQ(entries(replaced), (std::vector<std::string>{"page:a"}));

  std::vector<TabRoute> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(TabRoute::page("p" + std::to_string(i)));
  const TabHistory pushedMidway = historyOf(ten, 3).push(TabRoute::trash());
  EXPECT_EQ(entries(pushedMidway), (std::vector<std::string>{"page:p0", "page:p1", "page:p2", "page:p3", "trash"}));
  EXPECT_EQ(pushedMidway.index(), 4u);

  std::vector<TabRoute> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(TabRoute::page("p" + std::to_string(i)));
  // The fifty-first entry pushes out the oldest, p0, so the index stays at 49 instead of growing
  // to 50.
  const TabHistory full = historyOf(fifty, 49).push(TabRoute::recent());
  EXPECT_EQ(full.routes().size(), 50u);
  EXPECT_EQ(describe(full.routes().front()), "page:p1");
  EXPECT_EQ(full.index(), 49u);
  EXPECT_EQ(full.current(), TabRoute::recent());
}

TEST(TabHistory, BackAndForwardStopAtTheEnds) {
  const TabHistory two = TabHistory::start(TabRoute::page("a")).push(TabRoute::page("b"));
  EXPECT_EQ(two.forward(), two);
  EXPECT_EQ(two.back().current(), TabRoute::page("a"));
  EXPECT_EQ(two.back().back(), two.back());
  EXPECT_EQ(two.back().forward(), two);
}

// Trash, map and recent entries go unless current, and neighbours of one place collapse into the
// later one: in the first case a and a#b1 leave a#b1, and the index falls from 4 to 1. In the last
// case c and c/v both stay, because page a stands between them.
TEST(TabHistory, PruneForSplitKeepsPagesCollectionsAndTheCurrentEntry) {
  struct Case {
    std::vector<TabRoute> routes;
    std::size_t index;
    std::vector<std::string> kept;
    std::size_t keptIndex;
  };
  const std::vector<Case> cases = {
      {{TabRoute::trash(), TabRoute::page("a"), TabRoute::page("a", "b1"), TabRoute::map(), TabRoute::page("b")},
       4,
       {"page:a#b1", "page:b"},
       1},
      {{TabRoute::page("a"), TabRoute::trash()}, 1, {"page:a", "trash"}, 1},
      {{TabRoute::collection("c"), TabRoute::page("a"), TabRoute::recent(), TabRoute::collection("c", "v")},
       1,
       {"collection:c", "page:a", "collection:c/v"},
       1},
  };
  for (const auto& c : cases) {
    // Built by replacing entries, so that neighbours of one place survive.
    TabHistory history = TabHistory::start(c.routes.front());
    for (std::size_t i = 1; i < c.routes.size(); ++i) {
      // No case uses the new-tab route, so this push adds an entry for replaceCurrent to
      // overwrite.
      history = history.push(TabRoute::newTab()).replaceCurrent(c.routes[i]);
    }
    while (history.index() > c.index) history = history.back();
    const TabHistory pruned = history.pruneForSplit();
    EXPECT_EQ(entries(pruned), c.kept);
    EXPECT_EQ(pruned.index(), c.keptIndex);
  }
}

TEST(WorkspaceTab, DerivedValuesAndSplitConstruction) {
  const WorkspaceTab single = WorkspaceTab::single("t", TabRoute::page("a", "b"), true);
  EXPECT_EQ(single.activePaneId(), "t");
  EXPECT_EQ(single.panes().front().id, "t");
  EXPECT_TRUE(single.preview());
  EXPECT_EQ(single.splitLayout(), std::nullopt);
  // The pane shows a#b, yet the plain route finds it: the block does not count when looking for a
  // pane.
  EXPECT_EQ(single.paneShowing(TabRoute::page("a")), 0u);
  // An id that no pane has falls back to an existing pane, so activePane() still has something to
  // return.
  EXPECT_EQ(single.copyWith({.activePaneId = "nobody"}).activePane().id, "t");

  // The active index is clamped to the panes there are: 5 with two panes becomes 1, which is p2,
  // and -3 becomes 0, which is p1.
  SplitLayout split{{{"p1", TabRoute::page("a")}, {"p2", TabRoute::collection("c")}}, 5, std::vector<double>{1, 2}};
  const WorkspaceTab beyond = WorkspaceTab::fromSplit("t", split);
  EXPECT_EQ(beyond.activePaneId(), "p2");
  EXPECT_FALSE(beyond.preview());
  EXPECT_EQ(beyond.splitLayout()->active, 1);
  EXPECT_EQ(beyond.splitLayout()->weights, split.weights);
  split.active = -3;
  EXPECT_EQ(WorkspaceTab::fromSplit("t", split).activePaneId(), "p1");
  // With true as the last argument the panes get new ids of 32 characters, and the active pane id
  // has to be one of the new ones, not the stored p1.
  const WorkspaceTab fresh = WorkspaceTab::fromSplit("t", split, true);
  EXPECT_NE(fresh.panes()[0].id, "p1");
  EXPECT_EQ(fresh.panes()[0].id.size(), 32u);
  EXPECT_EQ(fresh.activePaneId(), fresh.panes()[0].id);
}

}  // namespace
}  // namespace vellumo
