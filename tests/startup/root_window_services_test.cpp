// What the app root keeps over the main window, on a real (offscreen)
// window: the close check writes the pending window frame before the window
// may close, the confirmation's answers when another check refuses, what
// ending the root leaves behind, the text theme's table and the toolkit
// style's tooltip delay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QtTest/QTest>

#include <memory>
#include <optional>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "l10n/localization_scope.h"
#include "shell/desktop_layout_controller.h"
#include "shell/fake_main_window.h"
#include "shell/window_close_guard.h"
#include "shell/window_prefs_store.h"
#include "startup/ui/root_text_theme.h"
#include "startup/ui/root_window_services.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// The tests look this key up in the fake store: a count of 0 means no frame has been written, 1
// that one has.
constexpr const char* kBoundsKey = "desktop_window_bounds";

// Members are declared in dependency order, because the timers, store and guard are built from the
// clock, preferences and bridge above them. The root comes last, so it would be destroyed before
// the window it refers to even without TearDown.
class RootWindowServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the manual clock and timers installed, the kit's time moves only when a test calls
    // timers.advance().
    kits::TyKitTime::install(&clock, &timers);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    window.resize(900, 700);
    window.show();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs over a window that
    // was never exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testing::settleEvents();
  }
  void TearDown() override {
    // The root goes while the window, guard and timers it was given still exist. Events are then
    // settled before the kit lets go of the clock and timers, which die with the fixture.
    services.reset();
    testing::settleEvents();
    kits::TyKitTime::install(nullptr, nullptr);
  }
  // The dialog context is separate from the window so that a test can destroy it alone. The new
  // root is built before the assignment frees an old one, so a test that wants the old root gone
  // first must reset services itself.
  void make(QWidget* dialogContext) {
    services = std::make_unique<RootWindowServices>(
        RootWindowServices::Parts{store, guard, &timers, DesktopLayout{}}, window, dialogContext);
  }
  // Moves the window, which the placement watch reports.
  void moveWindow(int x) {
    window.move(x, 40);
    testing::settleEvents();
  }
  // Serves both to find the confirmation and to show there is none: it gives the dialog 50 ms of
  // manual time to appear, then returns the first visible one, or null.
  kits::TyDialog* openDialog() {
    testing::settleEvents();
    timers.advance(50ms);
    testing::settleEvents();
    // The kit's widgets have no meta-object of their own: ask each one.
    for (QWidget* w : window.findChildren<QWidget*>()) {
      auto* d = dynamic_cast<kits::TyDialog*>(w);
      if (d && d->isVisible()) return d;
    }
    return nullptr;
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::FakePreferenceStore prefs;
  std::shared_ptr<WindowPrefsStore> store = std::make_shared<WindowPrefsStore>(prefs);
  testing::FakeMainWindow bridge;
  std::shared_ptr<WindowCloseGuard> guard = std::make_shared<WindowCloseGuard>(bridge);
  QWidget window;
  std::unique_ptr<RootWindowServices> services;
};

TEST_F(RootWindowServicesTest, TheCloseCheckWritesThePendingFrameAndLetsTheWindowClose) {
  make(&window);
  ASSERT_TRUE(bridge.shouldClose) << "the guard's handler is on the window";
  moveWindow(120);
  // Settling events moves no manual time, so the write that waits on the timers cannot have
  // happened yet.
  EXPECT_EQ(prefs.values.count(kBoundsKey), 0u) << "still waiting for the placements to stop";
  ASSERT_TRUE(services->layout().layout().bounds.has_value());

  // Running the check has to flush the frame itself, since no timer was advanced after the move.
  EXPECT_TRUE(testing::awaitTask(bridge.shouldClose()));
  EXPECT_EQ(prefs.values.count(kBoundsKey), 1u);
  EXPECT_EQ(openDialog(), nullptr) << "nothing refused, nothing asked";
  // If the flush left the delayed write armed, the second that follows would fire it and raise
  // this count.
  const int writes = prefs.writeCount;
  timers.advance(1s);
  EXPECT_EQ(prefs.writeCount, writes) << "the flushed frame is not written again";
}

// How the confirmation ends, and whether the window may close then.
enum class Answer { wait, quitAnyway, escape, contextGone };

// The guard is shared by the four cases while the root and its context are new in each one, so
// every pass must take its refusing check off again.
TEST_F(RootWindowServicesTest, AnotherRefusalAsksAndOnlyQuitAnywayCloses) {
  const std::pair<Answer, bool> cases[] = {
      {Answer::wait, false}, {Answer::quitAnyway, true}, {Answer::escape, false}, {Answer::contextGone, false}};
  for (const auto& [how, closes] : cases) {
    SCOPED_TRACE(int(how));
    services.reset();
    auto context = std::make_unique<QWidget>(&window);
    context->resize(window.size());
    context->show();
    make(context.get());
    const WindowCloseGuard::GuardId unsaved = guard->addGuard([]() -> QCoro::Task<bool> { co_return false; });
    // The context dies after the root was made over it and before the question is asked. The root
    // must then neither show a dialog nor let the window close.
    if (how == Answer::contextGone) context.reset();

    std::optional<bool> result;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine, so it is kept
    // in a named local that outlives the task.
    auto deciding = [&]() -> QCoro::Task<void> {
      auto asking = guard->canClose();
      result = co_await std::move(asking);
    };
    // A QCoro task runs at once up to its first suspension, so the question is already pending
    // when the dialog is looked for.
    auto task = deciding();
    kits::TyDialog* dialog = openDialog();
    if (how == Answer::contextGone) {
      EXPECT_EQ(dialog, nullptr);
    } else {
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->actionButtons().size(), 2u);
      EXPECT_EQ(dialog->actionButtons()[0]->label(), "Wait");
      EXPECT_EQ(dialog->actionButtons()[1]->label(), "Quit Anyway");
      switch (how) {
        case Answer::wait: QTest::mouseClick(dialog->actionButtons()[0], Qt::LeftButton); break;
        case Answer::quitAnyway: QTest::mouseClick(dialog->actionButtons()[1], Qt::LeftButton); break;
        case Answer::escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
        case Answer::contextGone: break;
      }
    }
    // The click or key press is processed first, then the task is awaited to its end. The optional
    // tells a finished answer of false from no answer at all.
    testing::settleEvents();
    testing::awaitTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, closes);
    guard->removeGuard(unsaved);
  }
}

TEST_F(RootWindowServicesTest, EndingTheRootLeavesNoCheckNoConfirmationAndNoWrite) {
  make(&window);
  moveWindow(200);
  services.reset();
  // Any timer that outlived the root would fire in these two seconds and write the frame.
  timers.advance(2s);
  EXPECT_EQ(prefs.values.count(kBoundsKey), 0u) << "a pending frame is dropped, not written";
  moveWindow(260);
  timers.advance(2s);
  EXPECT_EQ(prefs.values.count(kBoundsKey), 0u) << "no placement reaches a disposed controller";

  // The guard outlives the root and still refuses by its own checks; only the question to the user
  // is gone.
  guard->addGuard([]() -> QCoro::Task<bool> { co_return false; });
  EXPECT_FALSE(testing::awaitTask(guard->canClose()));
  EXPECT_EQ(openDialog(), nullptr) << "the confirmation went with the root";

  // A root made again over the same guard does not install its handler twice.
  bridge.shouldClose = nullptr;
  // The handler was cleared just above, so it would be set again here if the second root installed
  // one.
  make(&window);
  EXPECT_FALSE(bridge.shouldClose) << "the handler is installed once for the program";
}

TEST(RootTextThemeTest, EveryStyleHasItsSizeAndWeight) {
  struct Row {
    RootTextRole role;
    double size;
    int weight;
  };
  const Row rows[] = {
      {RootTextRole::headlineSmall, 24, 600}, {RootTextRole::titleLarge, 20, 600},
      {RootTextRole::titleMedium, 17, 600},   {RootTextRole::titleSmall, 15, 600},
      {RootTextRole::bodyLarge, 14, 400},     {RootTextRole::bodyMedium, 14, 400},
      {RootTextRole::bodySmall, 12, 400},     {RootTextRole::labelLarge, 14, 500},
      {RootTextRole::labelMedium, 12, 500},   {RootTextRole::labelSmall, 11, 600},
  };
  QWidget dark;
  kits::AppTheme::provide(&dark, kits::AppTheme::data(kits::FwBrightness::dark, kits::FwTheme::defaultDark()));
  // A role added to the table without a row here fails this line, which the loop alone would not
  // notice.
  ASSERT_EQ(RootTextTheme::table().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(RootTextTheme::entry(row.role).name));
    EXPECT_EQ(RootTextTheme::entry(row.role).role, row.role);
    // The colour comes from the theme provided on the widget, so the dark theme's text colour is
    // expected.
    const kits::FwTextStyle style = RootTextTheme::style(row.role, &dark);
    EXPECT_EQ(style.size, row.size);
    EXPECT_EQ(style.weight, row.weight);
    EXPECT_EQ(style.color, kits::FwTheme::defaultDark().text);
    EXPECT_EQ(style.font().pixelSize(), int(row.size));
  }
}

TEST(RootTextThemeTest, TooltipsWaitSixHundredMillisecondsOtherHintsAreThePlatformsOwn) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  // Read before the install; afterwards the comparison below would only set the installed style
  // against itself.
  const int platformFallAsleep = app->style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay);
  RootToolkitStyle::install(*app);
  QStyle* installed = app->style();
  RootToolkitStyle::install(*app);
  EXPECT_EQ(app->style(), installed) << "installed once";
  EXPECT_EQ(app->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 600);
  EXPECT_EQ(app->style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), platformFallAsleep);
}

}  // namespace
}  // namespace vellumo
