// The views around the map: the filter bar, the preview card, the map
// inspector following the shown map, the inspector's local map, and the
// map screen's panels and list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QTest>

#include <map>

#include "graph/graph_controller.h"
#include "graph/graph_layout_service.h"
#include "graph/graph_source_service.h"
#include "graph/ui/active_map.h"
#include "graph/ui/inspector_local_map.h"
#include "graph/ui/map_filter_bar.h"
#include "graph/ui/map_side_panel.h"
#include "graph/ui/map_list_model.h"
#include "graph/ui/map_list_view.h"
#include "graph/ui/map_preview_card.h"
#include "graph/ui/map_screen.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "support/manual_time.h"
#include "support/settle_events.h"
#include "../wait_for.h"

namespace vellumo {
namespace {

using testing::ManualClock;
using testing::ManualTimerSource;
using testing::settleEvents;
using testing::waitFor;

// Runs the filter bar, preview card, inspector, local map and map screen, mostly on controllers
// fed by a fixed in-memory source. A click or a sent event goes to the controller, which loads and
// lays out a graph, and the new state comes back to the widget. Loading and layout finish later,
// so tests wait for a state such as ready or layoutDone before they look. Smaller parts are driven
// directly, with callbacks that record what they receive.
GraphPage pageOf(const std::string& uid, const std::string& title) {
  GraphPage page;
  page.uid = uid;
  page.title = title;
  return page;
}

// A graph of named pages with links between them.
SharedGraphData linkedGraph(std::vector<std::string> uids, std::vector<std::pair<int, int>> links,
                        std::optional<int> focus = std::nullopt) {
  auto data = std::make_shared<GraphData>();
  // Titles are "Page " plus the uid; the list tests rely on this for the sort order and for the
  // names read aloud.
  for (const std::string& uid : uids) data->nodes.push_back({pageOf(uid, "Page " + uid), 0, 0});
  // Links are pairs of indexes into uids, and both ends gain a degree. The focus is such an index
  // too.
  for (auto [a, b] : links) {
    data->edges.push_back({a, b, GraphEdgeKind::link});
    ++data->nodes[std::size_t(a)].degree;
    ++data->nodes[std::size_t(b)].degree;
  }
  data->focusIndex = focus;
  return data;
}

// Answers every load at once from fixed graphs: the local map of each page
// and the whole map.
class FixedGraphSource final : public GraphSourceService {
 public:
  // The base class needs a way to obtain its source and gets one that yields an empty one; the
  // overrides below answer without it.
  explicit FixedGraphSource(const Clock& clock)
      : GraphSourceService([]() -> QCoro::Task<GraphSource> { co_return GraphSource{}; }, clock) {}
  QCoro::Task<std::vector<GraphPage>> collections() override {
    // Answers are copies, so the caller can take the result over while the fixture keeps its own
    // for the next load.
    std::vector<GraphPage> copy = collectionList;
    co_return copy;
  }
  QCoro::Task<GraphData> local(std::string focusUid, int depth, MapFilters) override {
    // Records the depth that really arrives, so a test can check what was asked for and not just
    // what the state says. A uid without a graph gets an empty one.
    depths.push_back(depth);
    GraphData copy = locals.contains(focusUid) ? *locals.at(focusUid) : GraphData{};
    co_return copy;
  }
  QCoro::Task<GraphData> whole(MapFilters filters) override {
    // Any filter that is not at its default empties the map. This is how tests reach the state in
    // which the filters hide everything.
    GraphData copy = filters.isDefault() ? *wholeMap : GraphData{};
    co_return copy;
  }
  std::map<std::string, SharedGraphData> locals;
  // Starts as an empty graph and not as null, because whole() dereferences it without a check.
  SharedGraphData wholeMap = std::make_shared<GraphData>();
  std::vector<GraphPage> collectionList;
  std::vector<int> depths;
};

class NoVisits final : public VisitedPages {
 public:
  QCoro::Task<std::optional<std::string>> lastVisitedUid() override { co_return std::nullopt; }
};

class MapViewsTest : public ::testing::Test {
 protected:
  // No focus means the whole map, a uid the local map of that page. Controllers made in one test
  // share the source, the layout service and the visits.
  std::shared_ptr<GraphController> controllerFor(std::optional<std::string> focus) {
    return std::make_shared<GraphController>(std::move(focus), source, layout, visits);
  }
  // Stays first, because the timer source and the graph source below are built from it.
  ManualClock clock;
  ManualTimerSource timers{clock};
  FixedGraphSource source{clock};
  GraphLayoutService layout;
  NoVisits visits;
};

// --- The filter bar ---

TEST_F(MapViewsTest, TheFilterBarOfTheWholeMapSendsEachChange) {
  std::vector<MapFilters> sent;
  // The last argument tells the two forms apart: false for the whole map, true for a local one.
  MapFilterBar bar([&](MapFilters f) { sent.push_back(std::move(f)); }, false);
  for (const char* name : {"entries", "relations", "hierarchy", "unconnected"}) {
    ASSERT_NE(bar.switchFor(QString::fromLatin1(name)), nullptr) << name;
  }
  // No collections: no collection picker.
  EXPECT_FALSE(bar.collectionPicker()->parentWidget()->isVisibleTo(&bar));
  EXPECT_FALSE(!bar.clearButton()->states().disabled);

  QTest::mouseClick(bar.switchFor("relations"), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].relations);
  EXPECT_FALSE(sent[0].entries);

  GraphState state;
  state.filters.relations = true;
  state.filters.collectionUid = "c1";
  state.filters.editedWithinDays = 30;
  state.collections = {pageOf("c1", "Books"), pageOf("c2", "")};
  // Showing a state must not send it back as a change, or bar and controller would answer each
  // other. The count of 2 after the next choice confirms it: one click, one menu choice, nothing
  // from here.
  bar.setState(state);
  EXPECT_TRUE(bar.switchFor("relations")->value());
  EXPECT_TRUE(bar.collectionPicker()->parentWidget()->isVisibleTo(&bar));
  // Entry 0 is "All", so the first collection is entry 1. The days picker likewise begins with
  // "Any time".
  EXPECT_EQ(bar.collectionPicker()->chosenIndex(), 1);
  EXPECT_EQ(bar.daysPicker()->chosenIndex(), 2);
  EXPECT_TRUE(!bar.clearButton()->states().disabled);

  // "All" and "Any time" set none.
  bar.collectionPicker()->toggle();
  bar.collectionPicker()->menu()->activate(0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].collectionUid, std::nullopt);
  // A change carries the complete filters, so dropping the collection keeps the 30 days.
  EXPECT_EQ(sent[1].editedWithinDays, std::optional<int>(30));
  bar.daysPicker()->toggle();
  bar.daysPicker()->menu()->activate(0);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].editedWithinDays, std::nullopt);
  // The collection is back although the previous change dropped it. The bar builds a change from
  // the last state it was given, not from what it last sent, and no new state came in between.
  EXPECT_EQ(sent[2].collectionUid, std::optional<std::string>("c1"));

  QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(sent[3].isDefault());
  // The button follows the state: it is checked as disabled once the default filters have come
  // back, not on the click.
  bar.setState(GraphState{});
  EXPECT_FALSE(!bar.clearButton()->states().disabled);
}

TEST_F(MapViewsTest, TheFilterBarOfALocalMapHoldsOnlyTheHierarchySwitch) {
  MapFilterBar bar([](MapFilters) {}, true);
  // Controls that a local map lacks are null and not merely hidden, so callers have to check
  // before they use them.
  EXPECT_NE(bar.switchFor("hierarchy"), nullptr);
  EXPECT_EQ(bar.switchFor("entries"), nullptr);
  EXPECT_EQ(bar.switchFor("relations"), nullptr);
  EXPECT_EQ(bar.switchFor("unconnected"), nullptr);
  EXPECT_EQ(bar.collectionPicker(), nullptr);
  EXPECT_EQ(bar.daysPicker(), nullptr);
  EXPECT_NE(bar.clearButton(), nullptr);
}

TEST_F(MapViewsTest, AFilterChangeReachesTheStateThroughTheController) {
  auto controller = controllerFor(std::nullopt);
  MapFilterBar bar([&](MapFilters f) { controller->send(MapFiltersChanged{std::move(f)}); }, false);
  auto subscription = controller->subscribe([&](const GraphState& s) { bar.setState(s); });
  // No load is requested here; the filter change alone starts one. The source answers a changed
  // filter with an empty graph, and that still counts as ready.
  QTest::mouseClick(bar.switchFor("hierarchy"), Qt::LeftButton);
  waitFor([&] { return controller->state().status == MapStatus::ready; });
  EXPECT_TRUE(controller->state().filters.hierarchy);
  EXPECT_TRUE(bar.switchFor("hierarchy")->value());
  EXPECT_TRUE(!bar.clearButton()->states().disabled);
}

// --- The preview card ---

Page storedPage(const std::string& uid, const std::string& title) {
  Page page;
  page.uid = uid;
  page.title = title;
  return page;
}

TEST_F(MapViewsTest, WhatThePreviewCardSays) {
  PagePreview top{.uid = "a", .page = storedPage("a", ""), .ancestors = {}, .texts = {}, .linking = 0, .linked = 2};
  MapPreviewLines lines = MapPreviewLines::of(top, nullptr);
  EXPECT_EQ(lines.title, "Untitled");
  EXPECT_EQ(lines.breadcrumb, "At the top level, in Pages");
  EXPECT_EQ(lines.status, "");
  // linking becomes the mentions and linked the links. Zero is written as "No", and 1 takes the
  // singular, as the second preview shows.
  EXPECT_EQ(lines.counts, QString::fromUtf8("No mentions \u00b7 2 links"));
  EXPECT_EQ(lines.emptyText, "No text on this page yet.");

  PagePreview deep{.uid = "c",
                   .page = storedPage("c", "Leaf"),
                   .ancestors = {storedPage("a", "Root"), storedPage("b", "")},
                   .texts = {"one", "two", "three"},
                   .linking = 1,
                   .linked = 0};
  // Both marks are set to show which one wins: the Trash hides the archived state, which appears
  // once trashedAt is reset.
  deep.page->trashedAt = Page::Time(std::chrono::milliseconds(5));
  deep.page->archivedAt = Page::Time(std::chrono::milliseconds(5));
  lines = MapPreviewLines::of(deep, nullptr);
  // Ancestors read from the outermost inwards, and a blank title among them becomes "Untitled" as
  // well.
  EXPECT_EQ(lines.breadcrumb, QString::fromUtf8("Root \u203a Untitled"));
  EXPECT_EQ(lines.status, "In the Trash");
  EXPECT_EQ(lines.texts.size(), 3u);
  EXPECT_EQ(lines.counts, QString::fromUtf8("1 mention \u00b7 No links"));
  deep.page->trashedAt.reset();
  EXPECT_EQ(MapPreviewLines::of(deep, nullptr).status, "Archived");

  // A preview with a uid but no page is how a deleted page arrives.
  const MapPreviewLines missing = MapPreviewLines::of(PagePreview{.uid = "gone"}, nullptr);
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.missingText, "This page no longer exists.");
}

TEST_F(MapViewsTest, ThePreviewCardAsksOnceAndOpensInThisOrANewTab) {
  int asked = 0;
  std::vector<std::pair<std::string, bool>> opened;
  MapPreviewCard card(
      "p1",
      [&](std::string uid) -> QCoro::Task<PagePreview> {
        ++asked;
        co_return PagePreview{.uid = uid, .page = storedPage(uid, "Garden"), .texts = {"Roses"}, .linking = 3};
      },
      [&](const std::string& uid, bool newTab) { opened.emplace_back(uid, newTab); });
  // The card asks for its preview on its own, and its buttons are looked up only after the answer
  // has arrived.
  waitFor([&] { return card.arrived(); });
  EXPECT_EQ(asked, 1);
  auto* open = card.findChild<kits::TyButton*>("map-preview-open");
  auto* newTab = card.findChild<kits::TyButton*>("map-preview-open-new-tab");
  ASSERT_TRUE(open && newTab);
  QTest::mouseClick(open, Qt::LeftButton);
  QTest::mouseClick(newTab, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"p1", false}, {"p1", true}}));
  EXPECT_NE(card.findChild<QWidget*>("map-preview-line-0"), nullptr);
  auto* title = card.findChild<QWidget*>("map-preview-heading");
  ASSERT_NE(title, nullptr);
  QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->role(), QAccessible::Heading);
  EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Garden"));
}

TEST_F(MapViewsTest, AFailedPreviewLeavesTheCardEmpty) {
  MapPreviewCard card(
      "p1", [](std::string) -> QCoro::Task<PagePreview> { throw std::runtime_error("disk"); },
      [](const std::string&, bool) {});
  // A failed load leaves no state to wait for, so the events are simply run through. The exception
  // must not get out of the card.
  settleEvents();
  EXPECT_FALSE(card.arrived());
  EXPECT_EQ(card.findChild<kits::TyButton*>("map-preview-open"), nullptr);
}

// --- The map inspector ---

TEST_F(MapViewsTest, TheMapInspectorFollowsTheShownMapAndItsSelection) {
  source.wholeMap = linkedGraph({"a", "b"}, {{0, 1}});
  auto active = std::make_shared<ActiveMapNotifier>();
  auto controller = controllerFor(std::nullopt);
  MapSidePanel inspector(active, MapSidePanel::kPreviewTab,
                         {.loadPreview = [](std::string uid) -> QCoro::Task<PagePreview> {
                           co_return PagePreview{.uid = uid, .page = storedPage(uid, "T")};
                         }});
  active->attach(controller.get());
  controller->send(GraphLoadRequested{false});
  // Two things must come together: the inspector learns of the attached map only in a later turn
  // of the event loop, and the layout has to finish.
  waitFor([&] { return inspector.controller() == controller.get() && controller->state().layoutDone; });
  EXPECT_EQ(inspector.content()->objectName(), "map-preview-empty");
  controller->send(MapNodeSelected{1});
  // Index 1 is page "b". There is no wait, so the content has to change while the event is being
  // sent.
  EXPECT_EQ(inspector.content()->objectName(), "map-preview-b");
  QWidget* first = inspector.content();
  controller->send(MapNodeSelected{0});
  EXPECT_EQ(inspector.content()->objectName(), "map-preview-a");
  // Another page gets a new card; the old one is not refilled.
  EXPECT_NE(inspector.content(), first);
  controller->send(MapNodeSelected{std::nullopt});
  EXPECT_EQ(inspector.content()->objectName(), "map-preview-empty");
  inspector.setTab(MapSidePanel::kFiltersTab);
  EXPECT_NE(dynamic_cast<MapFilterBar*>(inspector.content()), nullptr);
  active->detach(controller.get());
  waitFor([&] { return inspector.controller() == nullptr; });
}

TEST_F(MapViewsTest, AttachAndDetachInOneTurnTellTheListenersOnce) {
  ActiveMapNotifier active;
  int told = 0;
  active.listen([&] { ++told; });
  auto one = controllerFor(std::nullopt), two = controllerFor(std::nullopt);
  active.attach(one.get());
  active.attach(two.get());
  active.detach(one.get());  // not the current one
  // Listeners are told later, not from within attach or detach, so three calls in one turn end in
  // one notice.
  EXPECT_EQ(told, 0);
  settleEvents();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(active.controller(), two.get());
  // Letting go of a controller that is not the current one changes nothing, so no second notice
  // follows.
  active.detach(one.get());
  settleEvents();
  EXPECT_EQ(told, 1);
}

// --- The inspector's local map ---

TEST_F(MapViewsTest, TheLocalMapFollowsTheInspectedPage) {
  source.locals["a"] = linkedGraph({"a", "b", "c"}, {{0, 1}, {0, 2}}, 0);
  source.locals["b"] = linkedGraph({"b", "a"}, {{1, 0}}, 0);
  std::vector<std::string> opened;
  for (const std::string page : {"a", "b"}) {
    // Each round builds a new map on its own controller; the recorded pages must not carry over
    // from the round before.
    opened.clear();
    InspectorLocalMap map(page, {.controller = controllerFor(page), .timers = &timers,
                                 .openPage = [&](const std::string& uid) { opened.push_back(uid); },
                                 .reducedMotion = [] { return false; }});
    map.resize(300, 400);
    map.show();
    // The canvas may not exist yet while the map loads, so the wait asks for it before the layout.
    waitFor([&] { return map.canvas() && map.controller().state().layoutDone; });
    const GraphState& state = map.controller().state();
    EXPECT_EQ(state.data->nodes[std::size_t(*state.focusIndex)].page.uid, page);
    EXPECT_EQ(map.mapArea()->objectName(), "inspector-local-map");
    // The map in the inspector can be tapped but is not interactive.
    EXPECT_FALSE(map.canvas()->inputs().interactive);
    settleEvents();
    // The focus node does nothing; a neighbour opens.
    for (std::size_t i = 0; i < state.data->nodes.size(); ++i) {
      // Calls the callback directly for the focus node too, so the comparison below also shows
      // that it opened nothing.
      map.canvas()->inputs().onNodeTap(int(i));
    }
    std::vector<std::string> neighbours;
    for (const GraphNode& node : state.data->nodes) {
      if (node.page.uid != page) neighbours.push_back(node.page.uid);
    }
    // For "a" these are b and c, for "b" only a, in the order of the nodes.
    EXPECT_EQ(opened, neighbours) << page;
  }
}

TEST_F(MapViewsTest, ALocalMapWithoutLinksSaysSo) {
  source.locals["lonely"] = linkedGraph({"lonely"}, {}, 0);
  InspectorLocalMap map("lonely", {.controller = controllerFor("lonely"), .timers = &timers});
  // One page without links still loads as ready; what changes is the widget shown in place of the
  // map.
  waitFor([&] { return map.controller().state().status == MapStatus::ready; });
  EXPECT_EQ(map.mapArea()->objectName(), "inspector-local-map-empty");
}

// --- The map screen ---

TEST_F(MapViewsTest, TheMapScreenShowsTheCanvasAndSelectsAndOpensNodes) {
  source.wholeMap = linkedGraph({"a", "b", "c"}, {{0, 1}, {1, 2}});
  std::vector<int> tabs;
  std::vector<std::pair<std::string, bool>> opened;
  MapScreenDeps deps{.controller = controllerFor(std::nullopt),
                     .timers = &timers,
                     .openPage = [&](const std::string& uid, bool newTab) { opened.emplace_back(uid, newTab); },
                     .showInspectorTab = [&](int tab) { tabs.push_back(tab); },
                     .reducedMotion = [] { return false; }};
  MapScreen screen(std::move(deps), std::nullopt, 1, PaneToolbar{});
  screen.resize(800, 600);
  screen.show();
  waitFor([&] { return screen.controller().state().layoutDone; });
  // An unnamed body is the one with the canvas; the message shown for an empty map has a name of
  // its own.
  EXPECT_EQ(screen.body()->objectName(), QString());
  ASSERT_TRUE(screen.canvas()->isVisible());
  // A tap both selects the node and asks for the preview tab, hence the two checks that follow.
  screen.canvas()->inputs().onNodeTap(2);
  EXPECT_EQ(screen.controller().state().selected, std::optional<int>(2));
  EXPECT_EQ(tabs, (std::vector<int>{MapScreen::kPreviewTab}));
  screen.canvas()->inputs().onNodeDoubleTap(2);
  // Node 2 is page "c", and false means the current tab.
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"c", false}}));
  screen.canvas()->inputs().onBackgroundTap();
  EXPECT_EQ(screen.controller().state().selected, std::nullopt);
  QTest::mouseClick(screen.filtersButton(), Qt::LeftButton);
  EXPECT_EQ(tabs.back(), MapScreen::kFiltersTab);
  EXPECT_FALSE(screen.organizing());
}

TEST_F(MapViewsTest, TheListToggleSwapsTheCanvasForTheListAndBack) {
  source.wholeMap = linkedGraph({"a", "b"}, {{0, 1}});
  MapScreen screen({.controller = controllerFor(std::nullopt), .timers = &timers}, std::nullopt, 1, PaneToolbar{});
  screen.resize(800, 600);
  screen.show();
  waitFor([&] { return screen.controller().state().status == MapStatus::ready; });
  auto* centre = screen.header()->findChild<QWidget*>("map-center");
  ASSERT_NE(centre, nullptr);
  QTest::mouseClick(screen.header()->findChild<QWidget*>("map-list-toggle"), Qt::LeftButton);
  // The casts give both sides the same pointer type, so that the comparison is one of widgets.
  EXPECT_EQ(screen.body(), static_cast<QWidget*>(screen.list()));
  EXPECT_FALSE(centre->isVisible());
  // A new toolbar (the pane sent back or shown again) keeps the header whole.
  screen.setToolbar(PaneToolbar{});
  QTest::mouseClick(screen.header()->findChild<QWidget*>("map-list-toggle"), Qt::LeftButton);
  // The button must be the very same object after the new toolbar, not a copy made for it.
  EXPECT_EQ(screen.header()->findChild<QWidget*>("map-center"), centre);
  EXPECT_TRUE(centre->isVisible());
  EXPECT_NE(screen.body(), static_cast<QWidget*>(screen.list()));
  EXPECT_EQ(screen.controller().state().selected, std::nullopt);
}

TEST_F(MapViewsTest, TheMapShownLastIsTheOneTheInspectorActsOn) {
  auto active = std::make_shared<ActiveMapNotifier>();
  MapScreen first({.controller = controllerFor(std::nullopt), .activeMap = active, .timers = &timers}, std::nullopt,
                  1, PaneToolbar{});
  MapScreen second({.controller = controllerFor(std::nullopt), .activeMap = active, .timers = &timers}, std::nullopt,
                   1, PaneToolbar{});
  // Neither screen has been shown yet. Creating a screen already makes its map the active one, so
  // the last one made wins.
  EXPECT_EQ(active->controller(), &second.controller());
  second.hide();
  first.show();
  EXPECT_EQ(active->controller(), &first.controller());
  // A map going away lets go only of its own controller.
  {
    MapScreen third({.controller = controllerFor(std::nullopt), .activeMap = active, .timers = &timers}, std::nullopt,
                    1, PaneToolbar{});
  }
  // The third screen took over when it was made, and letting go leaves no active map: the notifier
  // does not fall back to the first.
  EXPECT_EQ(active->controller(), nullptr);
  // Hiding comes first so that the next show is a real change of visibility, which attaches the
  // map again.
  first.hide();
  first.show();
  EXPECT_EQ(active->controller(), &first.controller());
}

TEST_F(MapViewsTest, TheMapScreenOffersClearFiltersWhenTheFiltersHideEverything) {
  source.wholeMap = linkedGraph({"a", "b"}, {{0, 1}});
  MapScreen screen({.controller = controllerFor(std::nullopt), .timers = &timers}, std::nullopt, 1, PaneToolbar{});
  MapFilters filters;
  // Any filter away from its default would do, since the source then answers with an empty graph.
  filters.unconnected = true;
  screen.controller().send(MapFiltersChanged{filters});
  waitFor([&] { return screen.controller().state().status == MapStatus::ready; });
  ASSERT_EQ(screen.body()->objectName(), "map-empty");
  auto* clear = screen.body()->findChild<kits::TyButton*>("map-clear-filters");
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  // Waits for nodes and not for ready, because the filtered load had already reached that status.
  waitFor([&] { return !screen.controller().state().data->nodes.empty(); });
  EXPECT_TRUE(screen.controller().state().filters.isDefault());
}

TEST_F(MapViewsTest, ALocalRouteClampsItsDepth) {
  source.locals["a"] = linkedGraph({"a", "b"}, {{0, 1}}, 0);
  MapScreen screen({.controller = controllerFor("a"), .timers = &timers}, std::string("a"), 5, PaneToolbar{});
  waitFor([&] { return screen.controller().state().status == MapStatus::ready; });
  // The route asks for 5 and gets 2, and the last check makes sure that the source was asked for 2
  // as well.
  EXPECT_EQ(screen.controller().state().depth, 2);
  ASSERT_NE(screen.depthMenu(), nullptr);
  EXPECT_EQ(source.depths.back(), 2);
}

TEST_F(MapViewsTest, TheListReadsTheMapWithTheKeyboard) {
  // b has two neighbours, a and c one each.
  MapListModel model;
  // Node 2 is b, linked to c (0) and a (1). The rows become b, a, c, so their order differs from
  // that of the nodes.
  model.setData(linkedGraph({"c", "a", "b"}, {{2, 0}, {2, 1}}));
  ASSERT_EQ(model.rows().size(), 3u);
  EXPECT_EQ(model.rows()[0].node, 2);  // b: most neighbours
  EXPECT_EQ(model.rows()[1].node, 1);  // then by title: Page a
  EXPECT_TRUE(model.press(MapListKey::right));  // expand b, the cursor stays
  EXPECT_EQ(model.cursor(), 0);
  // Three top rows plus b's two neighbours, inserted right below it.
  EXPECT_EQ(model.rows().size(), 5u);
  model.press(MapListKey::right);  // into its first child
  EXPECT_EQ(model.cursor(), 1);
  // The parent is a node index, not a row: b is node 2 but stands in row 0.
  EXPECT_EQ(model.rows()[1].parent, std::optional<int>(2));
  std::optional<int> open;
  model.press(MapListKey::enter, &open);
  // The neighbours are not sorted by title like the top rows: c comes before a here.
  EXPECT_EQ(open, std::optional<int>(0));  // the neighbour's page, not b's
  model.press(MapListKey::left);  // back to b
  EXPECT_EQ(model.cursor(), 0);
  // Left has two steps: from a neighbour it goes to the parent row, and on an expanded row it
  // collapses it.
  model.press(MapListKey::left);  // collapse
  EXPECT_EQ(model.rows().size(), 3u);
  model.press(MapListKey::end);
  EXPECT_EQ(model.cursor(), 2);
  model.press(MapListKey::down);
  // The cursor stops at the last row and does not wrap round to the first.
  EXPECT_EQ(model.cursor(), 2);
  model.press(MapListKey::home);
  EXPECT_EQ(model.cursor(), 0);
  // Scrolling into view: top rows 44 high, the list 8 down.
  EXPECT_EQ(model.rowTop(2), 8 + 44 + 44);
  // The arguments are row top, row height, scroll offset and view height. The row ends at 140, so
  // a view of 100 must start at 40, and 8 more are left below it.
  EXPECT_EQ(MapListModel::scrollToShow(96, 44, 0, 100), 48);
  // A row above the view is brought exactly to its top edge.
  EXPECT_EQ(MapListModel::scrollToShow(8, 44, 50, 100), 8);
  // The row spans 60 to 92 within a view of 50 to 150, so the offset stays.
  EXPECT_EQ(MapListModel::scrollToShow(60, 32, 50, 100), 50);
  // One row: every key passes on.
  model.setData(linkedGraph({"x"}, {}));
  EXPECT_FALSE(model.press(MapListKey::down));
}


TEST_F(MapViewsTest, TheListsRowsAnswerAsButtonsToAssistiveTechnology) {
  std::vector<std::pair<std::string, bool>> opened;
  MapListView list([&](const std::string& uid, bool newTab) { opened.emplace_back(uid, newTab); });
  list.resize(600, 400);
  list.show();
  list.setData(linkedGraph({"c", "a", "b"}, {{2, 0}, {2, 1}}));
  auto* rows = list.findChild<QWidget*>(QStringLiteral("map-list"));
  ASSERT_NE(rows, nullptr);
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(rows);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::List);
  ASSERT_EQ(access->childCount(), 3);
  QAccessibleInterface* top = access->child(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->role(), QAccessible::Button);
  // The name of a top row carries the number of its neighbours, with the singular for one.
  EXPECT_EQ(top->text(QAccessible::Name), QStringLiteral("Page b, 2 connections"));
  EXPECT_EQ(access->indexOfChild(top), 0);
  EXPECT_TRUE(top->state().expandable);
  EXPECT_FALSE(top->state().expanded);
  EXPECT_EQ(access->child(2)->text(QAccessible::Name), QStringLiteral("Page c, 1 connection"));
  // Expanding adds the neighbours as rows of their own, titled only.
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Right);
  // Reads through the interface fetched before the row was expanded, so it has to stay usable
  // while rows are added.
  EXPECT_TRUE(top->state().expanded);
  ASSERT_EQ(access->childCount(), 5);
  EXPECT_EQ(access->child(1)->text(QAccessible::Name), QStringLiteral("Page c"));
  EXPECT_FALSE(access->child(1)->state().expandable);
  // Pressing a row moves the cursor there and opens its page in this tab.
  QAccessibleInterface* last = access->child(4);
  ASSERT_NE(last->actionInterface(), nullptr);
  last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The rows are now b, its neighbours c and a, then a and c. Row 4 is therefore the top row of c,
  // and that page opens.
  EXPECT_EQ(list.model().cursor(), 4);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(std::string("c"), false));
  EXPECT_TRUE(last->state().selected);
  // Rows that went away say so instead of reading past the end.
  list.setData(linkedGraph({"x"}, {}));
  EXPECT_EQ(access->childCount(), 1);
  // The interface for row 4 is still held although one row is left. It has to outlive its row and
  // report itself invalid, because assistive technology may keep it.
  EXPECT_FALSE(last->isValid());
}

}  // namespace
}  // namespace vellumo
