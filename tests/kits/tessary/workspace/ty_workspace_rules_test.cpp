// The workspace chrome's rules as tables: side panels, split pane, tab
// strip, settings navigation and dialog size, title-bar double clicks.
#include <gtest/gtest.h>

#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/workspace/ty_open_gesture.h"
#include "kits/tessary/workspace/ty_scroll_reveal.h"
#include "kits/tessary/workspace/ty_settings_navigation.h"
#include "kits/tessary/workspace/ty_side_panel_model.h"
#include "kits/tessary/workspace/ty_split_pane_model.h"
#include "kits/tessary/workspace/ty_tab_strip_model.h"
#include "kits/tessary/workspace/ty_title_bar_clicks.h"
#include "support/manual_time.h"

namespace vellumo::kits {
namespace {

using std::chrono::milliseconds;

// --- Side panels --------------------------------------------------------

TEST(TySidePanelModelTest, PanelsGiveUpWidthInspectorFirst) {
  // In 1200 the content keeps 480 and the two lines take 2, which leaves 718 for the panels. The
  // inspector gives way first, down to its minimum of 280, and the sidebar gets the other 438. In
  // 900 only 418 are left, less than the two minimums of 200 and 280, so both stop there and the
  // content shrinks instead. A hidden panel keeps its width for when it is shown again.
  struct Case {
    const char* name;
    double width, sidebar, inspector, s, i;
    double wantSidebar, wantInspector;
  } cases[] = {
      {"both at 480 in 1200: inspector to 280, sidebar to 438", 1200, 480, 480, 1, 1, 438, 280},
      {"enough room keeps both", 1800, 300, 320, 1, 1, 300, 320},
      {"owner widths clamped to the bounds", 2400, 100, 900, 1, 1, 200, 480},
      {"a hidden inspector takes no room", 1000, 480, 480, 1, 0, 480, 480},
      {"both at their minimum, the content is squeezed", 900, 480, 480, 1, 1, 200, 280},
      {"hidden sidebar and inspector", 600, 300, 300, 0, 0, 300, 300},
  };
  for (const Case& c : cases) {
    const auto w = TySidePanelModel::solve(c.width, c.sidebar, c.inspector, c.s, c.i, 480);
    EXPECT_NEAR(w.sidebar, c.wantSidebar, 1e-9) << c.name;
    EXPECT_NEAR(w.inspector, c.wantInspector, 1e-9) << c.name;
  }
  const auto squeezed = TySidePanelModel::solve(900, 480, 480, 1, 1, 480);
  // The content gets 900 - 200 - 280 - 2 = 418 points, less than the 480 asked for.
  EXPECT_LT(900 - squeezed.sidebarSlot() - squeezed.inspectorSlot() - 2, 480);
}

TEST(TySidePanelModelTest, BreakpointHandlesAndTheTwiceAppliedCurve) {
  // The breakpoint itself already counts as wide.
  EXPECT_FALSE(TySidePanelModel::isWide(1099, 1100));
  EXPECT_TRUE(TySidePanelModel::isWide(1100, 1100));
  const auto shown = TySidePanelModel::solve(1800, 260, 320, 1, 1, 480);
  // This gives 256.5: the half point leads to the middle of the one point line beside the panel,
  // and the 4 steps back to the handle's near edge.
  EXPECT_DOUBLE_EQ(TySidePanelModel::sidebarHandleLeft(shown), 260 + 0.5 - 4);
  EXPECT_DOUBLE_EQ(TySidePanelModel::inspectorHandleRight(shown), 320 + 0.5 - 4);
  // Half-way through the animation the slot follows the curve of the value.
  const auto half = TySidePanelModel::solve(1800, 260, 320, 0.5, 0, 480);
  EXPECT_DOUBLE_EQ(half.s, TySidePanelModel::kCurve.transform(0.5));
  // The solved widths hold the value after the curve, and the slot is the full width times that
  // value. The panel's own width stays 260 during the animation.
  EXPECT_DOUBLE_EQ(half.sidebarSlot(), 260 * TySidePanelModel::kCurve.transform(0.5));
}

// Steps add up from the start width. 260 - 60 = 200 still resizes and 260 - 120 = 140 is below 152
// and collapses; after that every step is ignored, even one back to the right, and the release
// reports nothing. 260 - 108 is exactly 152, so it does not collapse but clamps to 200. For the
// inspector the direction -1 turns a step of -40 into 340, and 300 - 69 = 231 is below 232.
TEST(TyPanelResizeTest, DragResizesCollapsesOnceAndReportsOnRelease) {
  struct Step {
    double dx;
    TyPanelResize::Outcome outcome;
  };
  struct Case {
    const char* name;
    TyPanelBounds bounds;
    int direction;
    double startWidth;
    std::vector<Step> steps;
    std::optional<double> reported;
  };
  using O = TyPanelResize::Outcome;
  const Case cases[] = {
      {"sidebar 260 dragged 120 left collapses (140 < 152)", TySidePanelModel::kSidebar, 1, 260,
       {{-60, O::resized}, {-60, O::collapsed}, {-10, O::ignored}, {+200, O::ignored}}, std::nullopt},
      {"sidebar dragged 300 right reports 480", TySidePanelModel::kSidebar, 1, 260, {{150, O::resized}, {150, O::resized}}, 480},
      {"sidebar just above the margin clamps to 200", TySidePanelModel::kSidebar, 1, 260, {{-108, O::resized}}, 200},
      {"inspector grows leftwards", TySidePanelModel::kInspector, -1, 300, {{-40, O::resized}}, 340},
      {"inspector collapses below 232", TySidePanelModel::kInspector, -1, 300, {{69, O::collapsed}}, std::nullopt},
  };
  for (const Case& c : cases) {
    TyPanelResize drag(c.bounds, c.direction);
    drag.start(c.startWidth);
    for (const Step& s : c.steps) EXPECT_EQ(drag.update(s.dx), s.outcome) << c.name;
    EXPECT_EQ(drag.end(), c.reported) << c.name;
  }
  TyPanelResize kept(TySidePanelModel::kSidebar, 1);
  kept.start(260);
  kept.update(40);
  kept.end();
  // Ending the drag does not clear the width: 260 + 40 = 300 stays in force until dropOverride(),
  // so the panel does not jump back before the owner has taken over the new width.
  EXPECT_EQ(kept.override_(), 300.0) << "the override stays until the owner passes another width";
  kept.dropOverride();
  EXPECT_EQ(kept.override_(), std::nullopt);
}

// --- Split pane ---------------------------------------------------------

TEST(TySplitPaneModelTest, WidthsFromWeightsWithAMinimumPerPane) {
  // Each divider takes one point before the rest is shared. With weights 1, 1, 8 in 1000 the first
  // two would get about 100 each and are fixed at 320, which leaves 998 - 640 = 358. With 1, 5, 6
  // in 1002 the first is fixed at 320, the other 680 give the second only about 309, so it is
  // fixed too and the third gets 360. Fixing therefore has to repeat until no pane falls below the
  // minimum.
  struct Case {
    const char* name;
    double width;
    std::optional<std::vector<double>> weights;
    int count;
    std::vector<double> widths;
  };
  const Case cases[] = {
      {"one pane takes everything", 700, std::vector<double>{5}, 1, {700}},
      {"two panes share 999", 1000, std::nullopt, 2, {499.5, 499.5}},
      {"weights 1, 1, 8 in 1000", 1000, std::vector<double>{1, 1, 8}, 3, {320, 320, 358}},
      {"no room: all at the minimum", 900, std::nullopt, 3, {320, 320, 320}},
      {"wrong length gives equal panes", 1601, std::vector<double>{1, 3}, 3, {533, 533, 533}},
      {"a zero weight gives equal panes", 1601, std::vector<double>{1, 0, 2}, 3, {533, 533, 533}},
      {"a NaN weight gives equal panes", 1601, std::vector<double>{1, std::nan(""), 2}, 3, {533, 533, 533}},
      {"fixing one pane can fix another", 1002, std::vector<double>{1, 5, 6}, 3, {320, 320, 360}},
  };
  for (const Case& c : cases) {
    const auto got = TySplitPaneModel::widths(c.width, TySplitPaneModel::fractions(c.weights, c.count), 320);
    ASSERT_EQ(got.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.widths[i], 1e-9) << c.name << " pane " << i;
  }
  EXPECT_TRUE(TySplitPaneModel::fractions(std::nullopt, 0).empty());
}

// Builds a model whose pane ids are their starting positions as text. layout() comes after
// setPanes() because the widths are worked out from the panes and the row's width together.
TySplitPaneModel modelOf(int count, double width, std::optional<std::vector<double>> weights = std::nullopt) {
  TySplitPaneModel m;
  std::vector<QString> ids;
  for (int i = 0; i < count; ++i) ids.push_back(QString::number(i));
  m.setPanes(ids, weights, true);
  m.layout(width);
  return m;
}

TEST(TySplitPaneModelTest, RowGeometryDividersAndScrolling) {
  auto two = modelOf(2, 1000);
  // Each pane is 499.5 wide, so the divider runs from 499.5 to 500.5. Its middle is 500 and the
  // hit area starts 4 before that; the second pane starts at 500.5.
  EXPECT_DOUBLE_EQ(two.dividerHitLeft(0), 496);
  EXPECT_DOUBLE_EQ(two.start(1), 500.5);
  auto three = modelOf(3, 900);
  // Three panes at the minimum of 320 and two dividers make 962, more than the 900 available, so
  // the row scrolls. A row exactly as wide as its space does not.
  EXPECT_DOUBLE_EQ(three.totalWidth(), 962);
  EXPECT_TRUE(TySplitPaneModel::scrolls(three.totalWidth(), 900));
  EXPECT_FALSE(TySplitPaneModel::scrolls(two.totalWidth(), 1000));
}

TEST(TySplitPaneModelTest, DividerDragMovesTwoNeighboursAndReportsFractions) {
  auto m = modelOf(3, 1600);  // 532.67 each
  const double pane2 = m.sizes()[2];
  m.startResize(0);
  // The drag asks for far more than there is. The right neighbour can give up only 532.67 - 320 =
  // 212.67, and the left pane gains exactly that.
  EXPECT_TRUE(m.updateResize(5000));
  EXPECT_NEAR(m.sizes()[1], 320, 1e-9) << "stops when the right neighbour is at its minimum";
  EXPECT_DOUBLE_EQ(m.sizes()[2], pane2) << "panes further right never change";
  m.layout(1200);  // a width change during the drag does not rescale
  EXPECT_NEAR(m.sizes()[1], 320, 1e-9);
  const auto reported = m.endResize();
  ASSERT_TRUE(reported);
  EXPECT_NEAR((*reported)[0] + (*reported)[1] + (*reported)[2], 1, 1e-12);
  // The panes keep their widths until the owner passes other weights or panes.
  m.layout(1600);
  // The tolerance is wider here because the width is worked out again from the reported fractions.
  EXPECT_NEAR(m.sizes()[1], 320, 1e-6);
  // Passing the same panes without weights drops the dragged widths, and the row goes back to
  // equal shares.
  m.setPanes(m.ids(), std::nullopt, true);
  m.layout(1600);
  EXPECT_NEAR(m.sizes()[1], m.sizes()[0], 1e-9);

  auto tight = modelOf(2, 641);  // 320 + 320
  tight.startResize(0);
  // Both panes are already at their minimum, so nothing moves. The release still reports the
  // unchanged halves.
  tight.updateResize(50);
  EXPECT_DOUBLE_EQ(tight.sizes()[0], 320);
  EXPECT_EQ(tight.endResize(), (std::vector<double>{0.5, 0.5}));

  auto dropped = modelOf(3, 1600);
  dropped.startResize(1);
  dropped.updateResize(30);
  dropped.setPanes({"a", "b"}, std::nullopt, false);
  EXPECT_FALSE(dropped.isResizing()) << "a change of the pane count ends the drag unreported";
  EXPECT_EQ(dropped.endResize(), std::nullopt);
}

TEST(TySplitPaneModelTest, PaneDragDropIndexMarkerAndReorder) {
  struct Case {
    const char* name;
    int dragged;
    double x;
    // The marker is 3 wide. Before pane 2 it is centred on the divider, 1068 - 0.5 - 1.5 = 1066;
    // at the two ends it is kept inside the row, at 0 and at 1601 - 3.
    std::optional<double> marker;
    // The second index counts after the dragged pane has been taken out. Pane 0 dropped at 900
    // lies past the midpoint 800.5 and goes before pane 2, which is index 1 once pane 0 is gone.
    // Dropped at 400 it lands on its own right edge, so nothing is reported.
    std::optional<std::pair<int, int>> reorder;
  };
  // Three panes of 533 in 1601: starts 0, 534, 1068; midpoints 266.5, 800.5, 1334.5.
  const Case cases[] = {
      {"pane 0 onto its own right edge", 0, 400, std::nullopt, std::nullopt},
      {"pane 0 onto its own place", 0, 10, std::nullopt, std::nullopt},
      {"pane 0 to the end", 0, 1500, 1601 - 3, std::pair{0, 2}},
      {"pane 0 before pane 2", 0, 900, 1068 - 0.5 - 1.5, std::pair{0, 1}},
      {"pane 2 to the start", 2, 5, 0, std::pair{2, 0}},
  };
  for (const Case& c : cases) {
    auto m = modelOf(3, 1601);
    m.startPaneDrag(c.dragged);
    m.updatePaneDrag(c.x);
    EXPECT_EQ(m.markerLeft(), c.marker) << c.name;
    EXPECT_EQ(m.endPaneDrag(), c.reorder) << c.name;
  }
  auto escaped = modelOf(3, 1601);
  escaped.startPaneDrag(0);
  escaped.updatePaneDrag(1500);
  EXPECT_TRUE(escaped.cancelPaneDrag());
  EXPECT_EQ(escaped.markerLeft(), std::nullopt);
  EXPECT_EQ(escaped.endPaneDrag(), std::nullopt) << "the release after Escape reports nothing";
  auto single = modelOf(1, 800);
  single.startPaneDrag(0);
  EXPECT_EQ(single.draggedIndex(), std::nullopt) << "one pane cannot be reordered";
}

TEST(TyScrollRevealTest, TargetsAndEdgeJumps) {
  // The view shows 100 to 600. An item at 50 scrolls up to its start; one at 550 ends at 670 and
  // needs 670 - 500 = 170; one at 200 is fully visible and leaves the position alone. An item at
  // 900 would need 520 and is held at the maximum of 400.
  const TyScrollExtent scroll{.pixels = 100, .viewport = 500, .minimum = 0, .maximum = 400};
  EXPECT_DOUBLE_EQ(TyScrollReveal::target(50, 120, scroll), 50);
  EXPECT_DOUBLE_EQ(TyScrollReveal::target(550, 120, scroll), 170);
  EXPECT_DOUBLE_EQ(TyScrollReveal::target(200, 120, scroll), 100);
  EXPECT_DOUBLE_EQ(TyScrollReveal::target(900, 120, scroll), 400);
  EXPECT_EQ(TyScrollReveal::edgeDirection(10, 500, 32), -1);
  EXPECT_EQ(TyScrollReveal::edgeDirection(480, 500, 32), 1);
  EXPECT_EQ(TyScrollReveal::edgeDirection(250, 500, 32), 0);
  EXPECT_EQ(TyScrollReveal::jump(1, 16, scroll), 116.0);
  // The view is already at its start, so there is nothing to jump to. The empty result differs
  // from a jump that ends at 0.
  EXPECT_EQ(TyScrollReveal::jump(-1, 16, {.pixels = 0, .viewport = 500, .maximum = 400}), std::nullopt);
}

// --- Tab strip ----------------------------------------------------------

TEST(TyTabStripModelTest, TabWidthAndOverflow) {
  // Widths are held between 120 and 220. Six tabs at 120 already need 720 in an area of 700, so
  // the strip overflows. Four tabs in 600 get 141 each, 564 in all, so 36 points of the area are
  // not handed out to tabs. No tabs at all gives the largest width and no division by zero.
  struct Case {
    double area;
    int count;
    double width;
    bool overflows;
  } cases[] = {
      {1000, 4, 220, false},
      {700, 6, 120, true},
      {500, 0, 220, false},
      {600, 4, 141, false},
  };
  for (const Case& c : cases) {
    const double w = TyTabStripModel::tabWidth(c.area, c.count, 120, 220);
    EXPECT_DOUBLE_EQ(w, c.width) << c.area << "/" << c.count;
    EXPECT_EQ(TyTabStripModel::overflows(TyTabStripModel::rowWidth(w, c.count), c.area), c.overflows) << c.area;
  }
}

TEST(TyTabStripModelTest, DragTargetShiftsAndReorder) {
  TyTabStripModel m;
  m.startDrag("b", 1);
  // 350 is 1.75 tab widths and rounds to 2, so tab 1 aims at index 3. The tabs it passes, 2 and 3,
  // each move one width left into the gap, while the dragged tab follows the pointer.
  m.dragBy(350, 200, 5);
  EXPECT_DOUBLE_EQ(m.dragOffset(), 350);
  EXPECT_EQ(m.target(200, 5), 3);
  const double shifts[] = {0, 350, -200, -200, 0};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(m.shift(i, 200, 5), shifts[i]) << "tab " << i;
  EXPECT_EQ(m.endDrag(200, 5), (std::pair{1, 3}));

  // Exactly half a width, 100 of 200, already moves the target by one in either direction. The
  // offset is held to the strip, so the first tab stays at 0 when dragged left and the last one
  // when dragged right.
  struct Case {
    const char* name;
    int source;
    double dx;
    double offset;
    int target;
  } cases[] = {
      {"half a tab right moves one", 1, 100, 100, 2},
      {"half a tab left moves one", 2, -100, -100, 1},
      {"first tab cannot go left", 0, -300, 0, 0},
      {"last tab cannot go right", 4, 300, 0, 4},
      {"leftwards shifts the tabs between right", 3, -400, -400, 1},
  };
  for (const Case& c : cases) {
    TyTabStripModel d;
    d.startDrag("x", c.source);
    d.dragBy(c.dx, 200, 5);
    EXPECT_DOUBLE_EQ(d.dragOffset(), c.offset) << c.name;
    EXPECT_EQ(d.target(200, 5), c.target) << c.name;
  }
  TyTabStripModel back;
  back.startDrag("d", 3);
  back.dragBy(-400, 200, 5);
  // Dragged from 3 to 1, the tabs between move right by one width to make room, and tab 0 lies
  // outside the range and stays.
  EXPECT_DOUBLE_EQ(back.shift(1, 200, 5), 200);
  EXPECT_DOUBLE_EQ(back.shift(2, 200, 5), 200);
  EXPECT_DOUBLE_EQ(back.shift(0, 200, 5), 0);
  TyTabStripModel still;
  still.startDrag("a", 2);
  still.dragBy(40, 200, 5);
  EXPECT_EQ(still.endDrag(200, 5), std::nullopt) << "ending where it started reports nothing";
}

TEST(TyTabStripModelTest, DividersAndContextMenu) {
  // Active tab 2 of 5: no line right of tab 1, tab 2 or the last.
  const bool shows[] = {true, false, false, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TyTabStripModel::showsDivider(i, 5, 2), shows[i]) << i;

  const auto& texts = TessaryTexts::english();
  // Flattens the entries to pairs of label and enabled state, with a dash for a separator, so that
  // order, grouping and state are compared in one list.
  auto labels = [](const std::vector<TyMenuEntry>& entries) {
    std::vector<std::pair<QString, bool>> out;
    for (const auto& e : entries) {
      if (const auto* item = std::get_if<TyMenuItem>(&e.kind)) out.emplace_back(item->label, item->enabled);
      else out.emplace_back("-", true);
    }
    return out;
  };
  // reopenClosed is left unset, and the menu then has no entry for it at all. The other entries
  // stay in the menu and are only disabled when they have nothing to act on.
  TyTabStripModel::MenuActions actions{.close = [] {}, .closeOthers = [] {}, .closeToTheRight = [] {}};
  using L = std::vector<std::pair<QString, bool>>;
  // The only tab has no others and none to its right, so both of those entries are disabled.
  EXPECT_EQ(labels(TyTabStripModel::menuEntries(texts, 0, 1, {}, actions)),
            (L{{"Close Tab", true}, {"Close Other Tabs", false}, {"Close Tabs to the Right", false}}));
  actions.reopenClosed = [] {};
  // Extra entries come first and bring a separator with them; the reopen entry comes last after a
  // separator of its own. Tab 1 of 3 has tabs on both sides, so everything is enabled.
  EXPECT_EQ(labels(TyTabStripModel::menuEntries(texts, 1, 3, {TyMenuItem{.label = "Pin"}}, actions)),
            (L{{"Pin", true}, {"-", true}, {"Close Tab", true}, {"Close Other Tabs", true},
               {"Close Tabs to the Right", true}, {"-", true}, {"Reopen Closed Tab", true}}));
  // A vertical wheel scrolls the strip sideways only when there is no horizontal movement; -12
  // wins over the larger 30.
  EXPECT_DOUBLE_EQ(TyTabStripModel::wheelScroll(0, 30), 30);
  EXPECT_DOUBLE_EQ(TyTabStripModel::wheelScroll(-12, 30), -12);
  // Panning moves the content with the fingers, so the sign is reversed. A horizontal part of 4 is
  // used even beside a vertical 10, but 0.4 is too small and the vertical value is taken instead.
  EXPECT_DOUBLE_EQ(TyTabStripModel::panScroll(4, 10), -4);
  EXPECT_DOUBLE_EQ(TyTabStripModel::panScroll(0.4, 10), -10);
}

// --- Settings -----------------------------------------------------------

TEST(TySettingsNavigationTest, RovingStopArrowsAndDialogSize) {
  std::vector<TySettingsSection> sections;
  for (const char* id : {"appearance", "editor", "privacy", "data", "account", "more"}) sections.push_back({id, id});
  // One row takes the keyboard focus: the selected one if it can be reached, otherwise the first.
  // An empty list has no such row.
  EXPECT_EQ(TySettingsNavigation::rovingId(sections, "data"), QString("data"));
  EXPECT_EQ(TySettingsNavigation::rovingId(sections, "nowhere"), QString("appearance"));
  EXPECT_EQ(TySettingsNavigation::rovingId({}, "data"), std::nullopt);

  int focus = 1;
  for (int i = 0; i < 3; ++i) focus = *TySettingsNavigation::move(TySettingsKey::down, focus, 6);
  EXPECT_EQ(focus, 4);
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::end, focus, 6), 5);
  // The ends do not wrap. From -1, a row outside the navigable ones, up enters at the last row and
  // down at the first.
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::down, 5, 6), 5);
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::up, -1, 6), 5) << "from a row that is not navigable";
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::down, -1, 6), 0);
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::home, 3, 6), 0);
  EXPECT_EQ(TySettingsNavigation::move(TySettingsKey::up, 0, 0), std::nullopt);

  sections[1].enabled = false;
  // The result holds positions in the full list, so index 1 is missing and the later ones are not
  // renumbered. A selected section that is disabled gives the focus to the first row.
  EXPECT_EQ(TySettingsNavigation::navigable(sections), (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_EQ(TySettingsNavigation::rovingId(sections, "editor"), QString("appearance"));

  // The screen gives up 48 in each direction: 900 - 48 = 852 and 500 - 48 = 452. A 1000 x 700
  // screen has room for the wanted 880 x 600, and on 40 x 30 the negative result is held at 0.
  struct Case {
    QSizeF screen, size;
  } cases[] = {{{1000, 700}, {880, 600}}, {{900, 500}, {852, 452}}, {{40, 30}, {0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(TySettingsNavigation::dialogSize({880, 600}, c.screen), c.size);
}

TEST(SettingsRules, TabReadsByLinesFromTheTopEachFromLeftToRight) {
  struct Case {
    const char* what;
    std::vector<QRectF> boxes;
    // Holds positions in boxes, in reading order. In the grid, boxes 3 and 2 overlap between 14
    // and 38 and form the first line, with 3 further left; boxes 1 and 0 follow at 200. Under the
    // tall box the third box starts at 400, below its end at 300, and so begins a new line.
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"a grid given bottom-right first",
       {{300, 200, 80, 28}, {10, 200, 80, 28}, {300, 10, 28, 28}, {10, 14, 200, 32}},
       {3, 2, 1, 0}},
      // The close button sits a little higher than the first row beside
      // it; sharing height puts them on one line, left first.
      {"one line of uneven boxes", {{800, 16, 28, 28}, {8, 30, 200, 32}}, {1, 0}},
      {"a column under a tall box", {{10, 0, 100, 300}, {200, 10, 50, 20}, {200, 400, 50, 20}}, {0, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(TySettingsNavigation::readingOrder(c.boxes), c.order) << c.what;
}

// --- Sidebar and title bar ---------------------------------------------

TEST(TyOpenGestureTest, PrimaryModifierAndMiddleClick) {
  EXPECT_TRUE(isPrimaryModifier(Qt::ControlModifier, false));
  EXPECT_FALSE(isPrimaryModifier(Qt::MetaModifier, false));
#ifndef Q_OS_MACOS
  // Qt on macOS by default reports the Command key as ControlModifier, so the mapping of the two
  // modifiers is checked this way only on other systems.
  EXPECT_TRUE(isPrimaryModifier(Qt::MetaModifier, true));
  EXPECT_FALSE(isPrimaryModifier(Qt::ControlModifier, true));
#endif
  TyMiddleClick click;
  // A click needs a middle press followed by its release. Any release uses up the press, and a
  // press of another button does not count.
  click.press(Qt::MiddleButton);
  EXPECT_TRUE(click.release());
  EXPECT_FALSE(click.release()) << "a release clears the flag";
  click.press(Qt::LeftButton);
  EXPECT_FALSE(click.release());
}

TEST(TyTitleBarClicksTest, SecondPressWithinTimeAndDistanceRunsTheAction) {
  struct Case {
    const char* name;
    // The limits are 300 ms and 100 points: 250 ms passes and 350 ms does not, and a distance of
    // exactly 100 still counts.
    milliseconds apart;
    double distance;
    bool doubleClick;
  } cases[] = {
      {"250 ms and 50 points", milliseconds(250), 50, true},
      {"350 ms apart", milliseconds(350), 50, false},
      {"150 points apart", milliseconds(250), 150, false},
      {"exactly 100 points", milliseconds(100), 100, true},
  };
  for (const Case& c : cases) {
    // The timers run on this clock, so advancing them lets the 300 ms pass without real waiting,
    // and the clock has to be created first.
    testing::ManualClock clock;
    testing::ManualTimerSource timers(clock);
    TyTitleBarClicks clicks(timers);
    EXPECT_FALSE(clicks.press({100, 10})) << c.name;
    timers.advance(c.apart);
    EXPECT_EQ(clicks.press({100 + c.distance, 10}), c.doubleClick) << c.name;
  }
  // A press too far away starts a new 300 ms window.
  testing::ManualClock clock;
  testing::ManualTimerSource timers(clock);
  TyTitleBarClicks clicks(timers);
  clicks.press({0, 0});
  timers.advance(milliseconds(100));
  // The press at 100 ms is 150 points away, so it becomes the first press of a new pair. The next
  // one comes at 350 ms, too late for the press at 0 but 250 ms and 10 points from this one, so it
  // completes a double click.
  EXPECT_FALSE(clicks.press({150, 0}));
  timers.advance(milliseconds(250));
  EXPECT_TRUE(clicks.press({160, 0}));
  EXPECT_FALSE(clicks.press({160, 0})) << "a third press starts over";
}

}  // namespace
}  // namespace vellumo::kits
