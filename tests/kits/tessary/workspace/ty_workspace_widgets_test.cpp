// The workspace chrome's widgets offscreen, driven with real input events.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <map>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "../kit_test_window.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/workspace/ui/ty_settings_layout.h"
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"
#include "kits/tessary/workspace/ui/ty_sidebar.h"
#include "kits/tessary/workspace/ui/ty_split_pane.h"
#include "kits/tessary/workspace/ui/ty_tab_strip.h"
#include "kits/tessary/workspace/ui/ty_tab_strip_tab.h"

namespace vellumo::kits {
namespace {

using kit_test::settle;
using std::chrono::milliseconds;

// Adds a horizontal drag to the shared window fixture. The tests build on what it provides:
// `place` puts a widget into `window`, `settle` lets pending events run, and `timers.advance`
// moves the kit's clock by hand, so animations run without real waiting.
class WorkspaceWidgetsTest : public kit_test::KitWindowTest {
 protected:
  // Presses at `from`, moves in `steps` equal parts and releases at the full distance. dx * i /
  // steps is integer division, but the last step is exact: 300 in 4 steps gives 75, 150, 225, 300.
  void dragBy(QWidget* w, QPoint from, int dx, int steps = 4) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
      // The moves are built by hand so that they report the left button as held, and sendEvent
      // delivers them to `w` even when the pointer has left it, as a real mouse grab would.
      QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * i / steps, 0)),
                       QPointF(w->mapToGlobal(from + QPoint(dx * i / steps, 0))), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, 0));
  }
};

// --- Side panels --------------------------------------------------------

TEST_F(WorkspaceWidgetsTest, SidePanelsSolveDragCollapseAndBreakpoint) {
  TySidePanelParams params{.sidebarWidth = 480, .inspectorWidth = 480, .sidebarVisible = true, .inspectorVisible = true};
  auto* layout = place(new TySidePanelLayout(new QWidget, new QWidget, new QWidget, params), {0, 0, 1200, 600});
  window.resize(1300, 700);
  settle();
  // Both panels ask for 480, which leaves too little of the 1200 for the content. The inspector
  // gives way first, down to 280, then the sidebar to 438; 1200 - 438 - 280 leaves 482 between
  // them.
  EXPECT_NEAR(layout->widths().sidebar, 438, 1e-9);
  EXPECT_NEAR(layout->widths().inspector, 280, 1e-9);

  std::vector<double> widths;
  std::vector<bool> visible;
  // The handlers record and do not feed the values back, so `params` stays what the test last set.
  // An owner would store the reported value and call setParams.
  layout->setOnSidebarWidthChanged([&](double w) { widths.push_back(w); });
  layout->setOnSidebarVisibleChanged([&](bool v) { visible.push_back(v); });
  params.inspectorVisible = false;
  params.sidebarWidth = 260;
  layout->setParams(params);
  // 400 ms is well past the 180 ms a slide takes, so the panel has reached its end value here.
  timers.advance(milliseconds(400));
  EXPECT_EQ(layout->inspectorValue(), 0);
  EXPECT_FALSE(layout->inspectorHandle()->isVisible());

  TyPaneResizeHandle* handle = layout->sidebarHandle();
  ASSERT_TRUE(handle->isVisible());
  EXPECT_EQ(handle->x(), 257);  // 260 + 0.5 - 4, rounded
  // 260 + 300 would be 560, but the width is capped at 480. The four moves of the drag lead to a
  // single report.
  dragBy(handle, {4, 100}, 300);
  EXPECT_EQ(widths, (std::vector<double>{480}));
  EXPECT_TRUE(visible.empty());

  params.sidebarWidth = 480;
  layout->setParams(params);
  widths.clear();
  // The eight steps bring the width from 480 to 183 by the seventh and to 140 with the last, so
  // just the final move passes the collapse limit of 152.
  dragBy(layout->sidebarHandle(), {4, 100}, -340, 8);
  EXPECT_EQ(visible, (std::vector<bool>{false})) << "140 < 152 collapses once";
  EXPECT_TRUE(widths.empty()) << "a collapsed drag reports no width";

  params.inspectorVisible = true;
  layout->setParams(params);
  timers.advance(milliseconds(400));
  EXPECT_EQ(layout->inspectorValue(), 1);
  // 1100 is the breakpoint and counts as wide; 1099 is the first width below it.
  // `params.inspectorVisible` stays true throughout, so the inspector comes back at 1100 without
  // another setParams.
  layout->resize(1099, 600);
  settle();
  timers.advance(milliseconds(400));
  EXPECT_FALSE(layout->isWide());
  EXPECT_EQ(layout->inspectorValue(), 0) << "below the breakpoint the inspector hides";
  layout->resize(1100, 600);
  settle();
  timers.advance(milliseconds(400));
  EXPECT_EQ(layout->inspectorValue(), 1);
}

// What reaches a widget, in order.
class EventLog final : public QWidget {
 public:
  QStringList seen;

 protected:
  // Notes the event first and then passes it to QWidget, so logging does not change how the widget
  // behaves.
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::Enter: seen << "enter"; break;
      case QEvent::Leave: seen << "leave"; break;
      case QEvent::MouseMove: seen << "move"; break;
      case QEvent::MouseButtonPress: seen << "press"; break;
      case QEvent::MouseButtonRelease:
        // The position is in this widget's own coordinates. Buttons judge a release the same way:
        // one outside the rect does not count as a click.
        seen << (rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()) ? "release inside" : "release outside");
        break;
      case QEvent::Wheel: seen << "wheel"; break;
      default: break;
    }
    return QWidget::event(e);
  }
};

// The handle overlaps the content's edge; what lies beneath it still gets
// the hover, the wheel and a click, but a drag is no click there.
TEST_F(WorkspaceWidgetsTest, ResizeHandleLetsPointerInputThrough) {
  auto* content = new EventLog;
  // Without mouse tracking Qt gives a widget no moves while no button is held, and the plain hover
  // below is such a move.
  content->setMouseTracking(true);
  TySidePanelParams params{.sidebarWidth = 260, .sidebarVisible = true, .inspectorVisible = false};
  auto* layout = place(new TySidePanelLayout(new QWidget, content, new QWidget, params), {0, 0, 1200, 600});
  settle();
  timers.advance(milliseconds(400));
  TyPaneResizeHandle* handle = layout->sidebarHandle();
  ASSERT_TRUE(handle->isVisible());
  const QPoint over(handle->width() - 2, 100);  // right of the divider: over the content
  ASSERT_TRUE(content->rect().contains(content->mapFromGlobal(handle->mapToGlobal(over))));
  // Sends straight to the handle, with `at` in the handle's coordinates. Going through the window
  // instead would leave it to hit testing which widget gets the event.
  const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
    QMouseEvent e(type, QPointF(at), QPointF(handle->mapToGlobal(at)), button, buttons, {});
    QApplication::sendEvent(handle, &e);
  };
  send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, over);
  QWheelEvent wheel(QPointF(over), QPointF(handle->mapToGlobal(over)), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(handle, &wheel);
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, over);
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, over);
  // The test sends the handle no Enter; the one logged ahead of the move is passed to the content
  // because the pointer has come to lie over it.
  EXPECT_EQ(content->seen, (QStringList{"enter", "move", "wheel", "press", "release inside"}));

  content->seen.clear();
  std::vector<double> widths;
  layout->setOnSidebarWidthChanged([&](double w) { widths.push_back(w); });
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, over);
  send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, over + QPoint(40, 0));
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, over + QPoint(40, 0));
  EXPECT_EQ(widths.size(), 1u) << "the handle still resizes";
  // The moves with the button held are kept from the content. The pointer ends 40 further right,
  // which is still over the roughly 940 wide content, so "release outside" is not the pointer's
  // true place: the press below is ended in a way that cannot be taken for a click.
  EXPECT_EQ(content->seen, (QStringList{"press", "release outside"})) << "a drag is no click beneath";

  content->seen.clear();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(handle, &leave);
  EXPECT_EQ(content->seen, (QStringList{"leave"}));
}

TEST_F(WorkspaceWidgetsTest, PanelsSlideOverTheirTimeAndJumpUnderReducedMotion) {
  TySidePanelParams params{.sidebarVisible = false, .inspectorVisible = false};
  auto* layout = place(new TySidePanelLayout(new QWidget, new QWidget, new QWidget, params), {0, 0, 1200, 600});
  settle();
  std::vector<double> values;
  params.sidebarVisible = true;
  layout->setParams(params);
  // 12 frames of 16 ms make 192 ms, just past the slide's 180. values[2] is the state at 48 ms,
  // well inside it.
  for (int i = 0; i < 12; ++i) {
    timers.advance(milliseconds(16));
    values.push_back(layout->sidebarValue());
  }
  EXPECT_GT(values[2], 0);
  EXPECT_LT(values[2], 1) << "frames in between";
  EXPECT_EQ(values.back(), 1) << "shown after 180 ms";

  // The setting is given to the window while the layout is already showing. The checks below do
  // not advance the clock, so the value must be right as soon as setParams returns.
  FwMediaInfo::provide(&window, {.disableAnimations = true});
  params.sidebarVisible = false;
  layout->setParams(params);
  EXPECT_EQ(layout->sidebarValue(), 0) << "reduced motion jumps at once";
  params.sidebarVisible = true;
  layout->setParams(params);
  EXPECT_EQ(layout->sidebarValue(), 1);
}

TEST_F(WorkspaceWidgetsTest, PanelsGivenBeforeTheLayoutShowsAreInPlaceAtItsFirstFrame) {
  // As the workspace is built: empty params first, then the stored ones,
  // all before the window shows.
  auto* layout = new TySidePanelLayout(new QWidget, new QWidget, new QWidget, {.sidebarVisible = false,
                                                                              .inspectorVisible = false});
  layout->setParams({.sidebarWidth = 260, .inspectorWidth = 280, .sidebarVisible = true, .inspectorVisible = true});
  // The clock has not moved since setParams, so these values were set directly and not reached by
  // a slide.
  EXPECT_EQ(layout->sidebarValue(), 1);
  EXPECT_EQ(layout->inspectorValue(), 1);
  place(layout, {0, 0, 1200, 600});
  settle();
  EXPECT_EQ(layout->inspectorValue(), 1);
  EXPECT_NEAR(layout->widths().inspector, 280, 1e-9) << "no frame with the panel on its way";

  layout->setParams({.sidebarWidth = 260, .inspectorWidth = 280, .sidebarVisible = true, .inspectorVisible = false});
  // 48 of 180 ms: far enough for the value to have left 1 and too early for it to be 0.
  timers.advance(milliseconds(48));
  const double midway = layout->inspectorValue();
  EXPECT_GT(midway, 0) << "once shown, a panel still slides";
  EXPECT_LT(midway, 1);
}

TEST_F(WorkspaceWidgetsTest, AnimatedBuilderRunsOnceOnAppear) {
  std::vector<double> seen;
  std::function<void()> replay;
  // Without the appear animation the callback runs from the constructor, once and with the end
  // value 1, before the widget has a parent or is shown.
  auto* still = new TyAnimatedBuilder([&](double v, const std::function<void()>&) { seen.push_back(v); }, false);
  EXPECT_EQ(seen, (std::vector<double>{1}));
  delete still;
  seen.clear();
  auto* appear = place(new TyAnimatedBuilder(
                           [&](double v, const std::function<void()>& r) {
                             seen.push_back(v);
                             // Keeps the function handed to the callback, so that the test can
                             // start the run again from outside further down.
                             replay = r;
                           },
                           true),
                       {0, 0, 10, 10});
  EXPECT_EQ(seen.front(), 0);
  // 260 ms is enough for a whole run; the same wait is used after the second show and after the
  // replay, so the frame counts can be compared.
  timers.advance(milliseconds(260));
  EXPECT_EQ(seen.back(), 1);
  EXPECT_GT(seen.size(), 3u) << "frames in between";
  const std::size_t frames = seen.size();
  appear->hide();
  appear->show();
  timers.advance(milliseconds(260));
  EXPECT_EQ(seen.size(), frames) << "showing again does not restart it";
  replay();
  timers.advance(milliseconds(260));
  EXPECT_GT(seen.size(), frames);
}

// --- Split pane ---------------------------------------------------------

std::vector<TySplitPaneItem> panesOf(std::initializer_list<const char*> ids) {
  // Each call makes new header widgets, even for ids used before. A test that needs the same panes
  // again has to keep the returned items or find the old headers by name.
  std::vector<TySplitPaneItem> out;
  for (const char* id : ids) {
    auto* header = new TyDragRegion(new QLabel(id));
    // The object name is how the tests find a pane's drag region again once the split pane holds
    // it.
    header->setObjectName(QString("header-") + id);
    out.push_back({id, header, id});
  }
  return out;
}

TEST_F(WorkspaceWidgetsTest, SplitPaneResizesReordersAndScrolls) {
  auto* split = place(new TySplitPane, {0, 0, 1000, 400});
  split->setMinPaneWidth(320);
  // Two dividers of 1 leave 998 of the 1000. By weight a and b would get 99.8 each, so both are
  // raised to the minimum of 320 and c takes the rest: 998 - 640 = 358.
  split->setPanes(panesOf({"a", "b", "c"}), std::vector<double>{1, 1, 8});
  settle();
  EXPECT_EQ(split->model().sizes(), (std::vector<double>{320, 320, 358}));
  EXPECT_EQ(split->paneBox(2)->objectName(), "ty-split-pane-c");

  std::vector<std::vector<double>> reported;
  std::vector<std::pair<int, int>> reorders;
  split->setOnWeightsChanged([&](const std::vector<double>& f) { reported.push_back(f); });
  split->setOnReorder([&](int from, int to) { reorders.emplace_back(from, to); });
  // divider(1) lies between b and c. b is already at its minimum of 320, so the drag to the left
  // finds no room, yet its end is still reported once.
  dragBy(split->divider(1), {4, 100}, -200);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(split->model().sizes()[1], 320, 1e-9) << "the left neighbour stops at its minimum";

  // Dragging pane a's header to the far right reorders it to the end.
  auto* header = split->findChild<TyDragRegion*>("header-a");
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(header->canMoveLeft());
  EXPECT_TRUE(header->canMoveRight());
  QTest::mousePress(header, Qt::LeftButton, {}, {10, 5});
  // The points are given in the split pane's coordinates and mapped to the header anew for each
  // move, so they stay right even if the header moves with the drag. The first lies 30 beyond the
  // press, enough to count as a drag and not a click.
  for (int x : {40, 400, 990}) {
    const QPoint at = split->mapToGlobal(QPoint(x, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(header->mapFromGlobal(at)), QPointF(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header, &move);
  }
  EXPECT_TRUE(split->model().markerLeft().has_value());
  QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(split->mapToGlobal(QPoint(990, 5))));
  // The second number is the index the pane ends up at, not the gap it is dropped into: the last
  // of three places is 2, not 3.
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{0, 2}}));

  // Escape ends a pane drag without a report.
  QTest::mousePress(header, Qt::LeftButton, {}, {10, 5});
  // The reorder was only recorded, not applied, so pane a is still first and the same drag can be
  // made again.
  for (int x : {40, 990}) {
    const QPoint at = split->mapToGlobal(QPoint(x, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(header->mapFromGlobal(at)), QPointF(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header, &move);
  }
  // The key goes to the window and not to the header, so cancelling must not depend on the dragged
  // region having the focus. The release that follows must then be ignored, or a second reorder
  // would be reported.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(split->model().draggedIndex().has_value());
  QTest::mouseRelease(header, Qt::LeftButton, {}, {900, 5});
  EXPECT_EQ(reorders.size(), 1u);

  // Three panes in 900 do not fit: each keeps 320 and the row scrolls to the active one.
  split->resize(900, 400);
  split->setActivePaneId("c");
  settle();
  // 3 * 320 + 2 dividers = 962, which is 62 more than the 900 available.
  EXPECT_EQ(split->model().totalWidth(), 962);
  EXPECT_GT(split->scrollArea()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(split->scrollArea()->horizontalScrollBar()->value(), split->scrollArea()->horizontalScrollBar()->maximum());
  // The kit's thin bar shows the position over the panes' bottom edge;
  // Qt's own bar steers it unseen and takes no height from the panes.
  TyScrollbar* thin = nullptr;  // no meta-object of its own: findChild cannot tell it
  for (QObject* o : split->scrollArea()->children())
    if (auto* b = dynamic_cast<TyScrollbar*>(o)) thin = b;
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thin->orientation(), Qt::Horizontal);
  EXPECT_TRUE(thin->isVisible());
  EXPECT_TRUE(thin->thumbRect().has_value());
  EXPECT_EQ(thin->thumbOpacity(), 1) << "it shows while the row scrolls";
  EXPECT_FALSE(split->scrollArea()->horizontalScrollBar()->isVisible());
  // The full 400: had Qt's own scroll bar taken up space, the panes would be lower than the split
  // pane.
  EXPECT_EQ(split->paneBox(0)->height(), 400);

  split->setPanes(panesOf({"solo"}), std::nullopt);
  settle();
  EXPECT_EQ(split->divider(0), nullptr) << "one pane has no divider";
  EXPECT_FALSE(split->findChild<TyDragRegion*>("header-solo")->canMoveRight());
}

// Paint events that reach a widget.
class PaintCount final : public QObject {
 public:
  // The filter acts on this one widget, not on its children. Qt drops a destroyed filter by
  // itself, so the counter may live on the test's stack.
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning true would swallow the event, and the widget would no longer be painted.
    return false;
  }
};

// The dividers and the overlay lie under and over every pane: drawing them
// again draws the whole row, so a layout that leaves them as they were (the
// same panes given again) draws nothing, and one that moves them does. The
// overlay, with no dragged pane to veil and no drop marker, is not drawn
// at all: not when something inside a pane is drawn again (a key typed),
// only while a pane is dragged.
TEST_F(WorkspaceWidgetsTest, SplitPaneDrawsItsRowAgainOnlyWhenItsDividersMove) {
  auto* split = place(new TySplitPane, {0, 0, 1000, 400});
  split->setMinPaneWidth(320);
  // Kept in a variable so that the later setPanes calls pass the very same header widgets; a new
  // panesOf() would be a real change of panes.
  const std::vector<TySplitPaneItem> panes = panesOf({"a", "b", "c"});
  const std::vector<double> weights{1, 1, 8};
  split->setPanes(panes, weights);
  settle();
  auto* overlay = split->findChild<QWidget*>("ty-split-overlay");
  ASSERT_NE(overlay, nullptr);
  QWidget* row = overlay->parentWidget();
  // Installed after settle(), so the first painting of the row is not counted.
  PaintCount rowPainted(row);
  PaintCount overlayPainted(overlay);
  for (int i = 0; i < 3; ++i) {
    split->setPanes(panes, weights);
    settle();
  }
  EXPECT_EQ(rowPainted.count, 0);
  // Qt repaints visible siblings that lie above a changed area. The count stays 0 because the
  // overlay is hidden while nothing is dragged.
  split->paneBox(1)->update();
  settle();
  EXPECT_EQ(overlayPainted.count, 0) << "drawing inside a pane draws no overlay";
  // Unlike a drag to the left, this one has room: c is 358 wide, 38 above its minimum, so the
  // divider moves and the row has to be drawn again.
  dragBy(split->divider(1), {4, 100}, 40);
  settle();
  EXPECT_GT(rowPainted.count, 0);
  EXPECT_EQ(overlayPainted.count, 0) << "a divider's drag neither veils nor marks";

  // The handler does nothing, so the panes keep their order; what matters here is what is drawn
  // during the drag.
  split->setOnReorder([](int, int) {});
  auto* header = split->findChild<TyDragRegion*>("header-a");
  ASSERT_NE(header, nullptr);
  QTest::mousePress(header, Qt::LeftButton, {}, {10, 5});
  for (int x : {40, 400, 700}) {
    const QPoint at = split->mapToGlobal(QPoint(x, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(header->mapFromGlobal(at)), QPointF(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header, &move);
  }
  // Events have to run before the release, because the overlay is painted only while the drag is
  // on.
  settle();
  EXPECT_TRUE(overlay->isVisible()) << "a dragged pane is veiled";
  EXPECT_GT(overlayPainted.count, 0);
  QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(split->mapToGlobal(QPoint(700, 5))));
  settle();
  EXPECT_FALSE(overlay->isVisible()) << "the drag's end takes the veil and the marker away";
}

// The move actions a pane's drag region offers to assistive technology:
// only where the pane can move, each asking the owner for one step.
TEST_F(WorkspaceWidgetsTest, PaneRegionsOfferMoveActionsWhereThePaneCanMove) {
  auto* split = place(new TySplitPane, {0, 0, 1000, 400});
  std::vector<std::pair<int, int>> reorders;
  split->setOnReorder([&](int from, int to) { reorders.emplace_back(from, to); });
  split->setPanes(panesOf({"a", "b", "c"}), std::nullopt);
  settle();
  // ASSERT macros return without a value and so cannot be used in a lambda that returns one. The
  // checks are EXPECTs, and a missing interface gives an empty list in place of a crash.
  const auto actionsOf = [&](const char* id) {
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(split->findChild<TyDragRegion*>(id));
    EXPECT_NE(a11y, nullptr);
    EXPECT_NE(a11y ? a11y->actionInterface() : nullptr, nullptr);
    return a11y && a11y->actionInterface() ? a11y->actionInterface()->actionNames() : QStringList();
  };
  struct Case {
    const char* region;
    bool left, right;
  };
  for (const Case& c : {Case{"header-a", false, true}, Case{"header-b", true, true}, Case{"header-c", true, false}}) {
    const QStringList names = actionsOf(c.region);
    EXPECT_EQ(names.contains("Move Left"), c.left) << c.region;
    EXPECT_EQ(names.contains("Move Right"), c.right) << c.region;
  }
  // Both requests are worked out from the order a, b, c, because the handler does not apply the
  // first one. That is why a still moves from 0 to 1 after b has asked for 0.
  QAccessible::queryAccessibleInterface(split->findChild<TyDragRegion*>("header-b"))->actionInterface()->doAction("Move Left");
  QAccessible::queryAccessibleInterface(split->findChild<TyDragRegion*>("header-a"))->actionInterface()->doAction("Move Right");
  settle();
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));

  // The owner's new order moves the actions with the panes.
  std::vector<TySplitPaneItem> moved;
  // Takes the existing headers over into the new order. The same widgets must survive setPanes and
  // change their actions, since b is now first and a in the middle.
  for (const char* id : {"b", "a", "c"}) moved.push_back({id, split->findChild<TyDragRegion*>(QString("header-") + id), id});
  split->setPanes(std::move(moved), std::nullopt);
  settle();
  EXPECT_FALSE(actionsOf("header-b").contains("Move Left"));
  EXPECT_TRUE(actionsOf("header-a").contains("Move Left"));

  // One pane cannot be reordered: no move actions at all.
  split->setPanes(panesOf({"solo"}), std::nullopt);
  settle();
  const QStringList solo = actionsOf("header-solo");
  EXPECT_FALSE(solo.contains("Move Left"));
  EXPECT_FALSE(solo.contains("Move Right"));
}

// --- Tab strip ----------------------------------------------------------

std::vector<TyTabStripItem> tabsOf(int n) {
  // Ids and titles count from zero, so an id's number is also the tab's index: "t2" is at index 2.
  std::vector<TyTabStripItem> out;
  for (int i = 0; i < n; ++i) out.push_back({QString("t%1").arg(i), QString("Tab %1").arg(i), FwIcons::close});
  return out;
}

TEST_F(WorkspaceWidgetsTest, TabStripSelectsClosesReordersAndOverflows) {
  auto* strip = place(new TyTabStrip, {0, 0, 700, 36});
  std::vector<QString> selected, closed;
  std::vector<std::pair<int, int>> reorders;
  // The handlers only record. Until setTabs is called again the strip keeps its tabs and their
  // order, so t2 can still take the focus after its close was reported, and t1 is still at index 1
  // after the drag.
  strip->setActions({.onSelect = [&](const QString& id) { selected.push_back(id); },
                     .onClose = [&](const QString& id) { closed.push_back(id); },
                     .onReorder = [&](int f, int t) { reorders.emplace_back(f, t); },
                     .onNewTab = [] {}});
  strip->setTabs(tabsOf(6), "t0");
  settle();
  // An even share of 700 for six tabs is below 117, so the tabs stay at their minimum of 120.
  // Together they need 720 and the row overflows.
  EXPECT_DOUBLE_EQ(strip->tabWidth(), 120);
  EXPECT_TRUE(strip->overflows());
  EXPECT_EQ(strip->newTabButton()->x() + 32, 700) << "the plus button stays at the right end";

  strip->resize(1000, 36);
  strip->setTabs(tabsOf(4), "t0");
  settle();
  // Four tabs could be wider than 220 in a strip of 1000, but that is their maximum. They end at 4
  // * 220 = 880, and the plus button follows after a gap of 4.
  EXPECT_DOUBLE_EQ(strip->tabWidth(), 220);
  EXPECT_FALSE(strip->overflows());
  EXPECT_EQ(strip->newTabButton()->x(), 880 + 4) << "the plus button follows the last tab";

  TyTabStripTab* second = strip->tab("t1");
  QTest::mouseClick(second, Qt::LeftButton, {}, {60, 16});
  EXPECT_EQ(selected, (std::vector<QString>{"t1"}));
  QTest::mouseClick(strip->tab("t2"), Qt::MiddleButton, {}, {60, 16});
  EXPECT_EQ(closed, (std::vector<QString>{"t2"}));
  EXPECT_EQ(selected.size(), 1u) << "a middle click does not activate";

  // 330 is one and a half tab widths, the tie between moving one place and two. The expected
  // target 3 fixes that the tie goes to the farther place.
  dragBy(second, {60, 16}, 330, 6);
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(selected.size(), 1u) << "a drag is no tap";

  second->setFocus();
  QTest::keyClick(second, Qt::Key_Right);
  EXPECT_TRUE(strip->tab("t2")->hasFocus());
  QTest::keyClick(strip->tab("t2"), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_TRUE(strip->tab("t2")->hasFocus()) << "Control+Arrow is left to others";
  strip->tab("t3")->setFocus();
  QTest::keyClick(strip->tab("t3"), Qt::Key_Right);
  EXPECT_TRUE(strip->tab("t3")->hasFocus()) << "no wrap at the end";

  // Assistive technology closes a tab through its own action, and taps it
  // through the press action.
  QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(strip->tab("t3"));
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->actionInterface(), nullptr);
  const QStringList names = tab->actionInterface()->actionNames();
  EXPECT_TRUE(names.contains("Close tab")) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains(QAccessibleActionInterface::pressAction()));
  tab->actionInterface()->doAction("Close tab");
  settle();
  EXPECT_EQ(closed, (std::vector<QString>{"t2", "t3"}));
  EXPECT_EQ(selected.size(), 1u) << "closing does not activate";
}

// Eight tabs at the minimum of 120 take 960, so a strip of 700 has something to scroll. The
// pointer is brought near the edge and then left still, so that further scrolling comes from the
// timer and not from moves.
TEST_F(WorkspaceWidgetsTest, TabDragNearTheEdgeScrollsTheRowAndKeepsTheTabUnderThePointer) {
  auto* strip = place(new TyTabStrip, {0, 0, 700, 36});
  std::vector<std::pair<int, int>> reorders;
  strip->setActions({.onReorder = [&](int f, int t) { reorders.emplace_back(f, t); }});
  strip->setTabs(tabsOf(8), "t0");
  settle();
  ASSERT_TRUE(strip->overflows());
  QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  TyTabStripTab* first = strip->tab("t0");
  QTest::mousePress(first, Qt::LeftButton, {}, {60, 16});
  // Move to 10 points from the scroll view's right edge.
  const QPoint edge = strip->scrollArea()->mapToGlobal(QPoint(strip->scrollArea()->width() - 10, 16));
  const QPoint start = first->mapToGlobal(QPoint(60, 16));
  // The first move of 20 starts the drag and the second goes to the edge. Both are mapped to the
  // tab at the time of sending, as the tab itself moves along.
  for (int x : {start.x() + 20, edge.x()}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(first->mapFromGlobal(QPoint(x, edge.y()))), QPointF(x, edge.y()),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(first, &move);
  }
  const double offsetBefore = strip->model().dragOffset();
  // Ten ticks of 16 ms at 8 points each make the 80 expected below. The drag offset must grow by
  // the same 80, otherwise the tab would slide away from the pointer with the row.
  timers.advance(milliseconds(16 * 10));
  EXPECT_EQ(bar->value(), 80) << "8 points per 16 ms";
  EXPECT_DOUBLE_EQ(strip->model().dragOffset(), offsetBefore + 80) << "the dragged tab moves with the row";
  QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromGlobal(edge));
  // Taken after the release, so that any later change could only come from a timer that is still
  // running.
  const int scrolled = bar->value();
  timers.advance(milliseconds(100));
  EXPECT_EQ(bar->value(), scrolled) << "the timer stops with the drag";
  ASSERT_EQ(reorders.size(), 1u);
  // Just the origin is checked; the test leaves open at which index the tab lands.
  EXPECT_EQ(reorders[0].first, 0);
}

// --- Sidebar ------------------------------------------------------------

TEST_F(WorkspaceWidgetsTest, SidebarItemsRouteClicksAndSectionsCollapse) {
  int selects = 0, newTabs = 0;
  auto* item = new TySidebarItem("Trash", FwIcons::close);
  item->setCount(3);
  // The two counters tell apart which handler a click reaches, so each step can check that one
  // went up and the other did not.
  item->setOnSelect([&] { ++selects; });
  item->setOnOpenInNewTab([&] { ++newTabs; });
  auto* other = new TySidebarItem("Archive");
  auto* section = new TySidebarSection("Pinned", {item, other});
  auto* sidebar = place(new TySidebar(new QLabel("header"), {section}, new TySidebarFooter({}, new QLabel("me")), "Sidebar"),
                        {0, 0, 260, 600});
  settle();
  QTest::mouseClick(item, Qt::LeftButton, {}, {40, 16});
  EXPECT_EQ(selects, 1);
  QTest::mouseClick(item, Qt::LeftButton, Qt::ControlModifier, {40, 16});
  EXPECT_EQ(newTabs, 1) << "Control-click opens in a new tab";
  EXPECT_EQ(selects, 1);
  newTabs = 0;
  // A middle press on the row released outside it still opens it in a new tab.
  QTest::mousePress(item, Qt::MiddleButton, {}, {40, 16});
  QTest::mouseRelease(item, Qt::MiddleButton, {}, {40, 300});
  EXPECT_EQ(newTabs, 1);
  EXPECT_EQ(selects, 1);

  item->setItemSelected(true);
  QTest::mouseMove(item, {40, 16});
  // The target of the fill is compared, not what is on screen, so the clock need not be advanced
  // for a colour change first.
  EXPECT_EQ(item->fillTarget(), TyColors::accentOverlay(FwTheme::of(item))) << "selected and hovered keeps the accent";

  // The section header is the kit's disclosure: its toggle collapses the
  // section and says so to assistive technology.
  TyInteractive* toggle = section->header()->toggleArea();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(section->header()->title(), "Pinned");
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(toggle)->state().expanded);
  toggle->setFocus();
  QTest::mouseClick(toggle, Qt::LeftButton, {}, {30, 10});
  EXPECT_TRUE(section->isCollapsed());
  EXPECT_TRUE(section->header()->isCollapsed());
  EXPECT_FALSE(item->isVisible());
  EXPECT_TRUE(section->header()->isVisible());
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(toggle)->state().collapsed);
  // The toggle sits in the header, which stays visible when the section is collapsed, so the
  // keyboard can open it again.
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_FALSE(section->isCollapsed());
  EXPECT_TRUE(item->isVisible());
  (void)sidebar;
}

// --- Settings -----------------------------------------------------------

TEST_F(WorkspaceWidgetsTest, SettingsRovingStopArrowsAndSelection) {
  auto* settings = place(new TySettingsLayout, {0, 0, 880, 600});
  std::vector<TySettingsSection> sections;
  // The id doubles as the title.
  for (const char* id : {"appearance", "editor", "privacy", "data", "account", "more"}) sections.push_back({id, id});
  std::vector<QString> chosen;
  settings->setOnSelect([&](const QString& id) { chosen.push_back(id); });
  settings->setTitle("Settings");
  settings->setSections(sections, "editor");
  settings->setContent(new QLabel("content"));
  settle();
  // The rows share one Tab stop, which starts at the selected section; the arrow keys move it from
  // there.
  EXPECT_EQ(settings->rovingId(), QString("editor"));
  settings->row("editor")->setFocus();
  // The keys go to the rows' parent, not to the focused row, so the step is taken from the row
  // that has the focus. Three times down from "editor" passes "privacy" and "data" and ends at
  // "account".
  for (int i = 0; i < 3; ++i) QTest::keyClick(settings->row("editor")->parentWidget(), Qt::Key_Down);
  EXPECT_TRUE(settings->row("account")->hasFocus());
  QTest::keyClick(settings->row("account"), Qt::Key_End);
  EXPECT_TRUE(settings->row("more")->hasFocus());
  QTest::keyClick(settings->row("more"), Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(settings->row("more")->hasFocus()) << "Alt+Arrow is left to others";
  EXPECT_TRUE(chosen.empty()) << "moving focus does not select";
  QTest::keyClick(settings->row("more"), Qt::Key_Return);
  EXPECT_EQ(chosen, (std::vector<QString>{"more"}));
  // "more" was reported as chosen, but the handler does not apply it. "editor" is therefore still
  // the selected row, and clicking it must not report anything.
  QTest::mouseClick(settings->row("editor"), Qt::LeftButton, {}, {20, 16});
  EXPECT_EQ(chosen.size(), 1u) << "the selected row does nothing";

  // A QPointer turns null when its object is deleted. No events run between setSections and the
  // check, so the row of a removed section must be deleted at once and not later.
  QPointer<TySettingsSectionRow> gone = settings->row("data");
  sections.erase(sections.begin() + 3);
  settings->setSections(sections, "editor");
  EXPECT_TRUE(gone.isNull());
  // A returning id gets a row again, at its new place at the end.
  sections.push_back({"data", "data"});
  settings->setSections(sections, "editor");
  EXPECT_NE(settings->row("data"), nullptr);

  auto* dialog = place(new TySettingsDialog(nullptr, "Settings"), {10, 10, 100, 100});
  dialog->fitTo({900, 500});
  // 24 stay free on each side: 900 - 48 = 852 and 500 - 48 = 452.
  EXPECT_EQ(dialog->size(), QSize(852, 452));
  // Hidden and shown again so that the focus check follows a fresh show.
  dialog->hide();
  dialog->show();
  settle();
  EXPECT_TRUE(dialog->hasFocus()) << "keyboard input goes to the dialog once it is shown";
  int dismissals = 0;
  dialog->setOnDismiss([&] { ++dismissals; });
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(dismissals, 1);
}

// Tab in the settings dialog goes by what the eye reads, whatever order the
// controls were made in, and wraps inside the dialog.
TEST_F(WorkspaceWidgetsTest, SettingsDialogTabFollowsReadingOrder) {
  auto* content = new QWidget;
  content->setFixedSize(400, 300);
  std::map<QString, QWidget*> stops;
  // Made bottom-right first; placed as a 2 x 2 grid.
  for (const auto& [name, at] : std::vector<std::pair<QString, QPoint>>{
           {"d", {220, 200}}, {"c", {10, 200}}, {"b", {220, 10}}, {"a", {10, 10}}}) {
    // Qt's own Tab order follows the order of creation, here d, c, b, a. Made this way round, the
    // stops cannot come out in reading order by accident.
    auto* stop = new QWidget(content);
    stop->setFocusPolicy(Qt::StrongFocus);
    stop->setGeometry(QRect(at, QSize(100, 30)));
    stop->setObjectName(name);
    stops[name] = stop;
  }
  // Lies at the top left, first in reading order, but takes the focus by click only. If Tab
  // stopped there, it would show up in the list between d and a.
  auto* skipped = new QWidget(content);
  skipped->setFocusPolicy(Qt::ClickFocus);
  skipped->setGeometry(0, 0, 10, 10);
  auto* dialog = place(new TySettingsDialog(content, "Settings"), {10, 10, 400, 300});
  settle();
  stops["a"]->setFocus();
  QStringList seen;
  // Each key goes to whatever has the focus at that moment. Four presses from a give b, c, d and
  // then a again, which is the wrap.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(seen, (QStringList{"b", "c", "d", "a"}));
  seen.clear();
  for (int i = 0; i < 2; ++i) {
    // Qt reports Shift+Tab as Key_Backtab. Going back from a wraps to d first and then reaches c.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    seen << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(seen, (QStringList{"d", "c"}));
  EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
}

// Arrow keys ease the focused row into view over 120 ms on kit time, and
// jump there under reduced motion.
TEST_F(WorkspaceWidgetsTest, SettingsRowsScrollIntoViewOverTheirTime) {
  // Only 200 high, so that six rows do not fit and the list has to scroll.
  auto* settings = place(new TySettingsLayout, {0, 0, 880, 200});
  std::vector<TySettingsSection> sections;
  for (const char* id : {"appearance", "editor", "privacy", "data", "account", "more"}) sections.push_back({id, id});
  settings->setTitle("Settings");
  settings->setSections(sections, "appearance");
  settings->setContent(new QLabel("content"));
  settle();
  QScrollBar* bar = settings->navigationScroll()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the rows do not all fit";
  // Maps the row into the viewport's coordinates and asks for the whole rect, so a row that is
  // partly cut off does not count as visible.
  const auto rowVisible = [&](const char* id) {
    const QRect r(settings->row(id)->mapTo(settings->navigationScroll()->viewport(), QPoint(0, 0)),
                  settings->row(id)->size());
    return settings->navigationScroll()->viewport()->rect().contains(r);
  };
  settings->row("appearance")->setFocus();
  QTest::keyClick(settings->row("appearance"), Qt::Key_End);
  EXPECT_TRUE(settings->row("more")->hasFocus());
  // The focus has moved already, but the clock has not, so the scrolling is still at its start.
  EXPECT_EQ(bar->value(), 0) << "no jump";
  timers.advance(milliseconds(48));
  const int between = bar->value();
  EXPECT_FALSE(rowVisible("more")) << "on its way";
  // 48 + 80 = 128 ms, just past the 120 ms the movement takes. `between` was read before, so it
  // can be compared with the end position.
  timers.advance(milliseconds(80));
  EXPECT_GT(between, 0);
  EXPECT_LT(between, bar->value());
  EXPECT_TRUE(rowVisible("more"));
  const int settled = bar->value();
  timers.advance(milliseconds(100));
  EXPECT_EQ(bar->value(), settled) << "done after 120 ms";
  // Something still lies below the last row, so scrolling to the maximum would be farther than
  // needed to show it.
  EXPECT_LT(settled, bar->maximum()) << "the least movement: the row's end at the list's end";

  FwMediaInfo::provide(&window, {.disableAnimations = true});
  // The clock is not advanced after this key, so the list must be at its top as soon as the key
  // has been handled.
  QTest::keyClick(settings->row("more"), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0) << "reduced motion jumps at once";
  EXPECT_TRUE(rowVisible("appearance"));
}

}  // namespace
}  // namespace vellumo::kits
