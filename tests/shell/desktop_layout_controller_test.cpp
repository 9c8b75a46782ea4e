/*
 * Drives DesktopLayoutController against a preference store in memory and a clock moved by hand.
 * Window bounds change the layout at once but are written late, through a timer that starts again
 * with each event; the other setters write and notify on a change. The tests therefore watch three
 * things together: the layout, the number of writes with the stored text, and the number of
 * notifications. Time passes only through timers.advance, so delays are exact to the millisecond.
 */
#include "shell/desktop_layout_controller.h"

#include <gtest/gtest.h>

#include "shell/window_prefs_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: store refers to prefs, timers to clock, and the controller to
// store and timers. Members are destroyed in reverse, so the subscription goes first and the
// controller before what it uses.
struct LayoutFixture : ::testing::Test {
  testing::FakePreferenceStore prefs;
  WindowPrefsStore store{prefs};
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::unique_ptr<DesktopLayoutController> controller;
  int notified = 0;
  Subscription watch;

  void make(DesktopLayout layout = {}) {
    controller = std::make_unique<DesktopLayoutController>(layout, store, timers);
    watch = controller->subscribe([this](const DesktopLayout&) { ++notified; });
  }
  // The right and bottom edges are given, not the size: frame(9) reaches from 9 to 809 and from 20
  // to 620, which is stored as 800 by 600.
  static TyWindowBounds frame(double left) { return {{left, 20, left + 800, 620}, false}; }
};

TEST_F(LayoutFixture, BoundsAreWrittenOnceFiveHundredMillisecondsAfterTheLastEvent) {
  make();
  for (int i = 0; i < 10; ++i) {
    controller->onBounds(frame(i));
    // Each event comes 100 ms after the one before, so the 500 ms never run out inside the loop.
    // The last event is at 900 ms and the loop ends at 1000 ms.
    timers.advance(100ms);
  }
  EXPECT_EQ(prefs.writeCount, 0);
  EXPECT_EQ(controller->layout().bounds, frame(9)) << "the layout follows at once";
  EXPECT_EQ(notified, 0) << "placements do not notify";
  // The loop has already used 100 ms of the last delay, so 399 more make 499, and the next single
  // millisecond completes the 500.
  timers.advance(399ms);
  EXPECT_EQ(prefs.writeCount, 0);
  timers.advance(1ms);
  EXPECT_EQ(prefs.writeCount, 1);
  EXPECT_EQ(prefs.values.at("desktop_window_bounds"),
            R"({"x":9.0,"y":20.0,"width":800.0,"height":600.0,"maximized":false})");
  timers.advance(5s);
  EXPECT_EQ(prefs.writeCount, 1);
}

TEST_F(LayoutFixture, FlushingWritesThePendingFrameAtOnceAndOnlyOnce) {
  make();
  controller->onBounds(frame(1));
  timers.advance(200ms);
  // Only 200 of the 500 ms have passed, so this write comes from the flush. The second that
  // follows would show a timer left running as a second write.
  testing::awaitTask(controller->flushBounds());
  EXPECT_EQ(prefs.writeCount, 1);
  EXPECT_TRUE(prefs.values.count("desktop_window_bounds"));
  timers.advance(1s);
  testing::awaitTask(controller->flushBounds());
  EXPECT_EQ(prefs.writeCount, 1) << "nothing pending, nothing written";

  controller->onBounds(frame(2));
  controller->dispose();
  timers.advance(1s);
  EXPECT_EQ(prefs.writeCount, 1) << "disposing drops an unwritten frame";
}

TEST_F(LayoutFixture, ZoomStepsStayInsideTheRangeOnExactTenths) {
  struct Case {
    double from;
    void (DesktopLayoutController::*step)();
    double to;
    std::optional<std::string> written;
  };
  // The values are compared exactly, so a step must land on the tenth itself. In doubles 1.2 - 0.1
  // gives 1.0999999999999999, which would fail against 1.1. A row without a written text is a step
  // that changes nothing.
  const std::vector<Case> cases = {
      {1.6, &DesktopLayoutController::zoomIn, 1.6, std::nullopt},
      {0.8, &DesktopLayoutController::zoomOut, 0.8, std::nullopt},
      {0.9, &DesktopLayoutController::zoomIn, 1.0, "1.0"},
      {1.2, &DesktopLayoutController::zoomOut, 1.1, "1.1"},
      {1.5, &DesktopLayoutController::zoomIn, 1.6, "1.6"},
      {1.3, &DesktopLayoutController::resetZoom, 1.0, "1.0"},
      {1.0, &DesktopLayoutController::resetZoom, 1.0, std::nullopt},
  };
  for (const auto& c : cases) {
    // The store is shared by all cases; a value left by an earlier one would look like a write of
    // this one.
    prefs.values.clear();
    notified = 0;
    DesktopLayout layout;
    layout.textZoom = c.from;
    make(layout);
    ((*controller).*c.step)();
    EXPECT_EQ(controller->layout().textZoom, c.to) << c.from;
    EXPECT_EQ(notified, c.written ? 1 : 0) << c.from;
    const auto stored = prefs.values.find("desktop_text_zoom");
    EXPECT_EQ(stored == prefs.values.end() ? std::nullopt : std::optional(stored->second), c.written) << c.from;
  }
}

TEST_F(LayoutFixture, SettersWriteOnlyChangesAndClampTheInspectorTab) {
  DesktopLayout layout;
  layout.inspectorTab = 3;
  make(layout);
  // With the tab at 3, the highest one, 5 is clamped back to 3. That is no change, so nothing is
  // written.
  controller->setInspectorTab(5);
  EXPECT_EQ(prefs.writeCount, 0);
  controller->setInspectorTab(-1);
  EXPECT_EQ(prefs.values.at("desktop_inspector_tab"), "0");
  controller->toggleSidebar();
  EXPECT_EQ(prefs.values.at("desktop_sidebar_visible"), "false");
  EXPECT_FALSE(controller->layout().sidebarVisible);
  controller->setSidebarVisible(false);
  controller->setSidebarWidth(333.5);
  EXPECT_EQ(prefs.values.at("desktop_sidebar_width"), "333.5");
  controller->setInspectorVisible(false);
  controller->showInspectorTab(2);
  EXPECT_EQ(controller->layout().inspectorTab, 2);
  EXPECT_TRUE(controller->layout().inspectorVisible);
  EXPECT_EQ(prefs.values.at("desktop_inspector_visible"), "true");
  // Tab to 0, sidebar hidden, sidebar width and inspector hidden make four. showInspectorTab(2)
  // adds two, one for the tab and one for the visibility. Setting the tab to 5 and hiding the
  // hidden sidebar again add none.
  EXPECT_EQ(notified, 6);

  prefs.failingWrites = {"desktop_inspector_width"};
  controller->setInspectorWidth(300);
  EXPECT_EQ(controller->layout().inspectorWidth, 300) << "a failed write keeps the new value";
}

}  // namespace
}  // namespace vellumo
