// The shared UI services over a real window: notices through the action
// host and the notice centre, the confirmation dialog's answers, the delayed
// placeholder and the swap screen.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include <chrono>
#include <memory>
#include <optional>

#include "support/settle_events.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "l10n/localization_scope.h"
#include "platform/service_locator.h"
#include "ui_services/action_host.h"
#include "ui_services/service_locator_handle.h"
#include "ui_services/ui/delayed_placeholder.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/notice_center.h"
#include "ui_services/ui/swap_screen.h"
#include "support/find_widget.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using kits::TyToastKind;

// A shown window with theme and English texts, on top of a clock and timers that move only when a
// test advances them. The kit gets plain pointers to both, so TearDown has to take them back
// before the members are destroyed.
class UiServices : public ::testing::Test {
 protected:
  void SetUp() override {
    kits::TyKitTime::install(&clock, &timers);
    window.resize(900, 700);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // Pending events are handled while the kit still has the test's clock and timers; only then
    // are these withdrawn.
    testing::settleEvents();
    kits::TyKitTime::install(nullptr, nullptr);
  }
  std::vector<QString> visibleTexts() {
    std::vector<QString> texts;
    for (const auto& toast : center.visible()) texts.push_back(toast.text);
    return texts;
  }

  // The order of these members matters: timers use the clock, the centre uses the timers and the
  // host uses the centre. They are built in this order and destroyed in reverse.
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  QWidget window;
  NoticeCenter center{timers};
  ActionHost host{center};
};

// Notices pushed at given times (ms from the start), and what is visible at
// the end: at most three, each gone 5 s after it came.
struct QueueCase {
  const char* name;
  // Times are absolute and must not go down, because the test advances by the difference to the
  // push before.
  std::vector<std::pair<int, const char*>> pushes;
  int lookAtMs;
  std::vector<const char*> visible;
};

TEST_F(UiServices, NoticeQueueKeepsTheThreeNewestForFiveSecondsEach) {
  const QueueCase cases[] = {
      {"three stay together", {{0, "a"}, {0, "b"}, {0, "c"}}, 4999, {"a", "b", "c"}},
      {"a fourth pushes the oldest out", {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}, 0, {"b", "c", "d"}},
      {"each leaves after its own 5 s", {{0, "a"}, {2000, "b"}}, 5000, {"b"}},
      {"the last goes at 5 s", {{0, "a"}, {2000, "b"}}, 7000, {}},
      {"pushed-out ones do not come back", {{0, "a"}, {0, "b"}, {0, "c"}, {1000, "d"}, {1000, "e"}}, 5500,
       {"d", "e"}},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own centre, so no notice of an earlier case takes one of the three places.
    // The timers are shared, and their time runs on from case to case.
    NoticeCenter fresh{timers};
    ActionHost freshHost{fresh};
    int at = 0;
    for (const auto& [when, text] : c.pushes) {
      timers.advance(std::chrono::milliseconds(when - at));
      at = when;
      freshHost.notify(&window, QString::fromLatin1(text));
    }
    // Moves on from the last push to the moment of the look. In the last case d and e come at 1000
    // and push out a and b; c leaves at 5000, so at 5500 only d and e are left, due to go at 6000.
    timers.advance(std::chrono::milliseconds(c.lookAtMs - at));
    std::vector<QString> texts;
    for (const auto& toast : fresh.visible()) texts.push_back(toast.text);
    std::vector<QString> expected;
    for (const char* text : c.visible) expected.push_back(QString::fromLatin1(text));
    EXPECT_EQ(texts, expected);
    // Longer than the 5 s a notice lives, so the timers of this case run out while its centre
    // still exists.
    timers.advance(10s);
  }
}

TEST_F(UiServices, NoticeTextsKindsAndTheGenericError) {
  struct Case {
    const char* name;
    std::function<void()> act;
    QString text;
    TyToastKind kind;
  };
  const Case cases[] = {
      {"info by default", [&] { host.notify(&window, "Saved"); }, "Saved", TyToastKind::info},
      {"title and hint joined with a point",
       [&] { host.notify(&window, noticeText("Moved", "It is in the trash"), NoticeKind::success); },
       "Moved. It is in the trash", TyToastKind::success},
      {"the generic error in English", [&] { host.notifyError(&window); },
       "That didn't work. Please try again in a moment.", TyToastKind::error},
      {"an error with its own text", [&] { host.notifyError(&window, "Name taken"); }, "Name taken",
       TyToastKind::error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    ASSERT_FALSE(center.visible().empty());
    // The cases share one centre and no time passes between them, so earlier notices are still
    // there; the newest is the last in the list.
    EXPECT_EQ(center.visible().back().text, c.text);
    EXPECT_EQ(center.visible().back().kind, c.kind);
    EXPECT_FALSE(center.visible().back().action);
  }
}

TEST_F(UiServices, GenericErrorFollowsTheLanguageOfTheView) {
  // A child of the English window with a scope of its own: the text must come from the scope
  // nearest to the view, not from the window.
  QWidget german(&window);
  LocalizationScope::install(&german, Locale::parse("de"), std::nullopt, false);
  host.notifyError(&german);
  ASSERT_EQ(center.visible().size(), 1u);
  EXPECT_NE(center.visible()[0].text, ActionHost::defaultErrorText(&window));
  // Title and hint are joined by a point and a space, as in noticeText().
  EXPECT_TRUE(center.visible()[0].text.contains(QStringLiteral(". ")));
  EXPECT_TRUE(center.visible()[0].text.endsWith(QStringLiteral("Bitte versuchen Sie es gleich noch einmal.")));
}

TEST_F(UiServices, NoticesForViewsThatAreGoneAreDropped) {
  auto view = std::make_unique<QWidget>(&window);
  // Becomes null by itself when the widget is destroyed, so both calls below get a null view, as a
  // late answer to a closed page would.
  QPointer<QWidget> weak = view.get();
  view.reset();
  host.notify(weak.data(), "late");
  host.notifyError(weak.data());
  EXPECT_TRUE(center.visible().empty());
  // Dropped before anything was put up: the toaster has not even made its entry.
  EXPECT_EQ(center.toaster().entry(), nullptr);
}

TEST_F(UiServices, LiveContextIsTheRootWhileItLives) {
  QObject fallback;
  EXPECT_EQ(host.liveContext(&fallback), &fallback);  // no getter
  auto root = std::make_unique<QWidget>(&window);
  QPointer<QWidget> weak = root.get();
  // The getter holds the root weakly. Once the root is gone it gives null, and liveContext() then
  // answers with the fallback, just as it does without a getter.
  host.setLiveContextGetter([weak]() -> QObject* { return weak.data(); });
  EXPECT_EQ(host.liveContext(&fallback), root.get());
  root.reset();
  EXPECT_EQ(host.liveContext(&fallback), &fallback);
}

TEST_F(UiServices, UndoActionRunsOnceAndTheNoticeGoes) {
  int undone = 0;
  host.notify(&window, "Moved to trash", NoticeKind::info, [&] { ++undone; });
  ASSERT_EQ(center.visible().size(), 1u);
  // Goes through the list by the notice's id, the same notice that visible() shows. Undo has to
  // run the action and also take the notice away at once, without any time passing.
  center.toaster().list().undo(center.visible()[0].id);
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(center.visible().empty());
}

// How the confirmation is closed, and what the caller hears.
enum class Close { cancelButton, confirmButton, outside, escape, closeButton };

TEST_F(UiServices, ConfirmAnswersTrueOnlyForTheConfirmButton) {
  const std::pair<Close, bool> cases[] = {{Close::cancelButton, false},
                                          {Close::confirmButton, true},
                                          {Close::outside, false},
                                          {Close::escape, false},
                                          {Close::closeButton, false}};
  for (const auto& [how, expected] : cases) {
    SCOPED_TRACE(int(how));
    std::optional<bool> answer;
    kits::TyDialog* d = AppDialogs::confirm(&window, "Cancel", "Delete", "Delete page?", std::nullopt,
                                         [&](bool yes) { answer = yes; });
    // The dialog may be deleted once it closes, so the raw pointer is used only up to the click
    // and this one afterwards.
    QPointer<kits::TyDialog> dialog = d;
    testing::settleEvents();
    // The kit's time stands still unless moved here. This fires what the dialog has due within 50
    // ms, between two rounds of events, before anything is clicked.
    timers.advance(50ms);
    testing::settleEvents();
    ASSERT_EQ(d->actionButtons().size(), 2u);
    EXPECT_EQ(d->actionButtons()[0]->label(), "Cancel");
    EXPECT_EQ(d->actionButtons()[1]->label(), "Delete");
    switch (how) {
      case Close::cancelButton: QTest::mouseClick(d->actionButtons()[0], Qt::LeftButton); break;
      case Close::confirmButton: QTest::mouseClick(d->actionButtons()[1], Qt::LeftButton); break;
      // The dialog's widget reaches beyond its visible panel, so a click near its corner counts as
      // one outside the panel.
      case Close::outside: QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); break;
      case Close::escape: QTest::keyClick(d, Qt::Key_Escape); break;
      case Close::closeButton: QTest::mouseClick(d->closeButton(), Qt::LeftButton); break;
    }
    testing::settleEvents();
    // Tells "no answer came" from "answered no": every way of closing must call back, not just the
    // buttons.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, expected);
    // Closed may mean hidden or already deleted; both are fine.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
  }
}

TEST_F(UiServices, ADialogShownAsNotDismissibleIgnoresClicksOutside) {
  std::optional<QVariant> result;
  auto* d = new kits::TyDialog("Working", kits::TyDialogSize::small);
  // The last argument makes it not dismissible; the same click that closes a confirmation must
  // then leave no result.
  AppDialogs::show(&window, d, [&](const QVariant& r) { result = r; }, false);
  testing::settleEvents();
  QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
  testing::settleEvents();
  EXPECT_FALSE(result.has_value());
  // Code can still end such a dialog, and its value reaches the callback before finish() returns.
  d->finish(QStringLiteral("done"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->toString(), "done");
}

// Writes through a reference, so the answer must outlive the coroutine, which stays suspended
// until the dialog closes.
QCoro::Task<void> askToErase(QWidget* window, std::optional<bool>& answer) {
  auto asking = AppDialogs::confirm(window, "Cancel", "Erase", "Erase everything?", QString("No way back."));
  answer = co_await std::move(asking);
}

TEST_F(UiServices, AwaitedConfirmGetsTheAnswer) {
  std::optional<bool> answer;
  // Runs up to the open dialog and stops there. The task is kept in a local while the test
  // answers.
  auto task = askToErase(&window, answer);
  testing::settleEvents();
  // This form of confirm() gives back a task and not the dialog, so the dialog is looked up as the
  // current route of the window's overlay host.
  auto* d = dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(&window)->currentRoute());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->actionButtons().size(), 2u);
  QTest::mouseClick(d->actionButtons()[1], Qt::LeftButton);
  testing::settleEvents();
  EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST_F(UiServices, DelayedPlaceholderAppearsOnlyAfter300ms) {
  // Tests both sides of the limit: 299 ms shows nothing yet, 300 ms shows the rows.
  const std::pair<std::chrono::milliseconds, bool> cases[] = {{0ms, false}, {299ms, false}, {300ms, true}};
  for (const auto& [after, shown] : cases) {
    SCOPED_TRACE(after.count());
    auto* placeholder = new DelayedPlaceholder(4, timers, &window);
    placeholder->show();
    // Takes no room before its time, so a fast load does not make the page jump.
    EXPECT_EQ(placeholder->sizeHint(), QSize(0, 0));
    timers.advance(after);
    EXPECT_EQ(placeholder->isShowingRows(), shown);
    if (shown) {
      auto* rows = testing::findWidget<kits::TySkeletonList>(placeholder);
      ASSERT_NE(rows, nullptr);
      EXPECT_EQ(rows->rowCount(), 4);
      placeholder->resize(400, 300);
      // Layouts are normally worked out later, by an event; doing it here gives the rows their
      // real position before it is measured.
      placeholder->layout()->activate();
      EXPECT_GE(rows->mapTo(placeholder, QPoint(0, 0)).y(), DelayedPlaceholder::kSpaceAbove);
    }
    // Deleted in each round, although the window is its parent, so that no earlier placeholder is
    // left when time moves on.
    delete placeholder;
  }
  // One gone before its time leaves a timer that fires into nothing.
  auto* early = new DelayedPlaceholder(6, timers, &window);
  early->show();
  delete early;
  // Goes well past the 300 ms, so the timer comes due with its placeholder already deleted and
  // must not touch it.
  timers.advance(1s);
}

TEST_F(UiServices, SwapScreenSaysWhatRunsInTheCurrentLanguage) {
  const std::pair<std::optional<SwapScreen::Kind>, QString> cases[] = {
      {SwapScreen::Kind::restore, QString::fromUtf8("Restoring…")},
      {SwapScreen::Kind::erase, QString::fromUtf8("Erasing…")},
      {std::nullopt, QString()}};
  for (const auto& [kind, title] : cases) {
    SwapScreen screen(kind, &window);
    screen.resize(600, 400);
    screen.show();
    testing::settleEvents();
    QStringList texts;
    // Collects every label on the screen, so an extra text fails too. Without a kind there must be
    // no label at all, not an empty one.
    for (auto* label : screen.findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, title.isEmpty() ? QStringList{} : QStringList{title});
    const QImage shot = screen.grab().toImage();
    // A point near the corner, away from the title, shows the plain theme background.
    EXPECT_EQ(shot.pixelColor(5, 5), kits::FwTheme::defaultLight().background.toQColor());
  }
}

// Numbered by the factory, so a test can tell a rebuilt instance from the first.
struct Resettable {
  int generation = 0;
};

TEST_F(UiServices, ResetLazyRebuildsARegisteredSingletonAndIgnoresTheRest) {
  ServiceLocator locator;
  int built = 0, disposed = 0;
  // Nothing is built here; the first get() calls the factory. The counter goes up before it is
  // stored, so the first instance has generation 1 and the rebuilt one 2.
  locator.registerLazySingleton<Resettable>(
      [&](ServiceLocator&) { return std::make_shared<Resettable>(Resettable{++built}); }, {},
      [&](Resettable&) { ++disposed; });
  ServiceLocatorHandle handle(locator);
  const auto first = locator.get<Resettable>();
  // Disposes the instance at once, although the test still holds a pointer to it. The new one is
  // built only by the next get().
  handle.resetLazy<Resettable>();
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(locator.get<Resettable>()->generation, 2);
  handle.resetLazy<QObject>();  // not registered: nothing
  // Still 2: resetting a type that was never registered neither throws nor builds anything.
  EXPECT_EQ(built, 2);
}

}  // namespace
}  // namespace vellumo
