/*
 * Checks the Qt side of the main window on real widgets: the bridge that carries the title, full
 * screen and close requests, and the watch that reports geometry changes. Each test shows a
 * window, acts on it, lets Qt deliver the events, then reads the result from the widget, the
 * bridge, the guard or the stored preferences. The layout test runs on a manual clock, so its save
 * delay needs no real waiting.
 */
#include "shell/ui/qt_main_window_bridge.h"

#include <QTest>

#include <gtest/gtest.h>

#include "shell/desktop_layout_controller.h"
#include "shell/ui/window_placement_watch.h"
#include "shell/window_close_guard.h"
#include "shell/window_prefs_store.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Guard coroutines and window state changes can need more than one round of events, so a single
// pass would make the checks depend on timing.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(MainWindowBridgeTest, TheWindowsOwnCloseRequestsPassTheGuard) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtMainWindowBridge bridge(&window);
  WindowCloseGuard guard(bridge);
  guard.install();
  bool unsaved = true;
  int asked = 0;
  guard.addGuard([&unsaved]() -> QCoro::Task<bool> { co_return !unsaved; });
  // Answering false refuses the close, so the window must still be visible afterwards.
  guard.setConfirm([&asked]() -> QCoro::Task<bool> {
    ++asked;
    co_return false;
  });

  window.close();  // as the close button does
  settle();
  EXPECT_TRUE(window.isVisible()) << "Wait keeps the window";
  EXPECT_EQ(asked, 1);

  unsaved = false;
  window.close();
  settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(asked, 1) << "nothing to save, no dialog";
  EXPECT_TRUE(guard.closing());
}

TEST(MainWindowBridgeTest, NativeOperationsReachTheWindow) {
  QWidget window;
  QtMainWindowBridge bridge;
  EXPECT_FALSE(bridge.hasHandle());
  bridge.setTitle("nothing happens");
  bridge.setWindow(&window);
  bridge.setTitle(QString::fromUtf8("Notes — Vellumo"));
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Notes — Vellumo"));
  window.show();
  NativeWindow::toggleFullScreen(bridge);
  settle();
  EXPECT_TRUE(bridge.isFullScreen());
  NativeWindow::toggleFullScreen(bridge);
  settle();
  EXPECT_FALSE(bridge.isFullScreen());
}

TEST(WindowPlacementWatchTest, MovesAndResizesReachTheLayoutAndAreWrittenOnce) {
  testing::FakePreferenceStore prefs;
  WindowPrefsStore store(prefs);
  testing::ManualClock clock;
  testing::ManualTimerSource timers(clock);
  DesktopLayoutController layout({}, store, timers);
  QWidget window;
  window.setGeometry(100, 100, 900, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int events = 0;
  new WindowPlacementWatch(&window, [&](const TyWindowBounds& bounds) {
    ++events;
    layout.onBounds(bounds);
  });
  // The ten resizes span 1000 ms of manual time with no write, since each one puts the save off
  // again. The last width is 900 + 10 * 10 = 1000.
  for (int i = 1; i <= 10; ++i) {
    window.resize(900 + 10 * i, 600);
    settle();
    timers.advance(100ms);
  }
  EXPECT_GE(events, 10);
  EXPECT_EQ(prefs.writeCount, 0);
  timers.advance(400ms);
  EXPECT_EQ(prefs.writeCount, 1);
  ASSERT_TRUE(layout.layout().bounds);
  EXPECT_EQ(layout.layout().bounds->rect.width(), 1000);
}

}  // namespace
}  // namespace vellumo
