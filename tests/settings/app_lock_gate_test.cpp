// The lock screen over a window: it covers the workspace while locked and
// lets no key through, prompts by itself only in the foreground, and after
// a cancelled prompt waits for "Unlock".
#include "settings/ui/lock/app_lock_gate.h"

#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <deque>
#include <memory>

#include "kits/tessary/ui/ty_button.h"
#include "l10n/localization_scope.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/lock/app_lock_idle_timer.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/ui/lock/app_activity_watcher.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::settleEvents;

// Answers come off the front of the queue, one for each prompt. authenticate() holds no co_await,
// so the prompt is settled before the caller gets its task back. A refusal leaves as a
// LockCancelled exception stored in that task.
class ScriptedPrompt final : public LockAuthenticator {
 public:
  std::deque<bool> answers;  // true: accepted; none left: accepted
  int prompts = 0;
  bool available() const override { return true; }
  QCoro::Task<void> authenticate(QString) override {
    ++prompts;
    const bool yes = answers.empty() || answers.front();
    if (!answers.empty()) answers.pop_front();
    if (!yes) throw LockCancelled();
    co_return;
  }
};

class AppLockGateTest : public ::testing::Test {
 protected:
  AppLockGateTest() {
    // The child widgets and the gate come later, so they find the locale in place.
    LocalizationScope::install(&window, Locale{"en"});
    auto* column = new QVBoxLayout(&window);
    field = new QLineEdit;
    // Adding the field to the layout makes the window its parent, so the window deletes it.
    column->addWidget(field);
    window.resize(900, 600);
    window.show();
    // This only fills the store. A test that needs a locked window must await loadAtStart() before
    // install(), or the controller still knows nothing of the setting.
    prefs.values["app_lock_enabled"] = "true";
  }
  void install() {
    // The lambda reads the flag at each call, so a test can change `foreground` after the gate is
    // in place. Settling the events gives the screen time to show its first prompt.
    gate = AppLockGate::install(&window, holder, {{}, [this] { return foreground; }});
    settleEvents();
  }
  // Works only while the lock screen exists, as screen() is null after an unlock.
  kits::TyButton* unlockButton() { return gate->screen()->findChild<kits::TyButton*>("app-lock-unlock"); }

  testing::ManualClock clock;
  testing::FakePreferenceStore prefs;
  ScriptedPrompt prompt;
  // Built from the three members above, so they must stay declared before it.
  std::shared_ptr<AppLockController> holder = std::make_shared<AppLockController>(clock, prompt, prefs);
  AppLockController& lock = *holder;
  QWidget window;
  QLineEdit* field = nullptr;
  AppLockGate* gate = nullptr;
  bool foreground = true;
};

TEST_F(AppLockGateTest, TheScreenCoversTheWindowUntilTheUnlockAndLetsNoKeyThrough) {
  prompt.answers = {false};  // the first prompt is cancelled
  awaitTask(lock.loadAtStart());
  install();
  ASSERT_TRUE(gate->screen());
  EXPECT_EQ(prompt.prompts, 1) << "asked by itself";
  EXPECT_EQ(gate->screen()->geometry(), window.rect());
  // A second size shows that the screen follows the window and did not just copy its first
  // rectangle.
  window.resize(700, 500);
  settleEvents();
  EXPECT_EQ(gate->screen()->geometry(), window.rect());

  // The keys are sent straight to the field, not to the widget with the focus, so taking the focus
  // away would not be enough to pass.
  QTest::keyClicks(field, "secret");
  EXPECT_TRUE(field->text().isEmpty()) << "the workspace hears no keys";
  settleEvents();
  EXPECT_EQ(prompt.prompts, 1) << "no second prompt after a cancel";

  // The one scripted refusal is used up, so this prompt is accepted.
  QTest::mouseClick(unlockButton(), Qt::LeftButton);
  settleEvents();
  EXPECT_EQ(prompt.prompts, 2);
  EXPECT_FALSE(lock.state().locked);
  settleEvents();
  // A widget freed with deleteLater() goes only when its DeferredDelete event is delivered, which
  // plain event processing may not do. Sending it here makes the next check reliable.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gate->screen());
  QTest::keyClicks(field, "ok");
  EXPECT_EQ(field->text(), "ok");
}

TEST_F(AppLockGateTest, ALockInTheBackgroundPromptsOnlyOnTheReturn) {
  awaitTask(lock.loadAtStart());
  // Must be set before install(), which settles events and would let the screen prompt.
  foreground = false;
  install();
  ASSERT_TRUE(gate->screen());
  EXPECT_EQ(prompt.prompts, 0);
  foreground = true;
  // Changing the flag sends no signal, so the test makes the call itself.
  gate->screen()->check();  // the return to the foreground
  settleEvents();
  EXPECT_EQ(prompt.prompts, 1);
  EXPECT_FALSE(lock.state().locked);

  // Locking again while in front asks again at once.
  lock.lockNow();
  // The prompt is accepted while the events settle, so the window is locked and open again by the
  // next line. Only the prompt count shows that it happened.
  settleEvents();
  EXPECT_EQ(prompt.prompts, 2);
  EXPECT_FALSE(lock.state().locked);
}

TEST_F(AppLockGateTest, InputInTheWindowCountsAsActivityAndStillArrives) {
  testing::ManualTimerSource timers{clock};
  auto idle = std::make_shared<AppLockIdleTimer>(timers);
  AppActivityWatcher::install(&window, idle);
  int idled = 0;
  // Each kind of input below comes 59 seconds after the last one. If one of them went unheard, the
  // next stretch would reach 118 seconds and pass the limit of 60. The last single second
  // completes a full minute after the wheel.
  idle->start(std::chrono::seconds(60), [&] { ++idled; });
  const auto almost = std::chrono::seconds(59);

  timers.advance(almost);
  QTest::mouseMove(field, QPoint(5, 5));  // hovering
  timers.advance(almost);
  QTest::keyClicks(field, "a");
  EXPECT_EQ(field->text(), "a") << "the key still reaches the field";
  timers.advance(almost);
  QWheelEvent wheel(QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(field, &wheel);
  timers.advance(almost);
  EXPECT_EQ(idled, 0);
  timers.advance(std::chrono::seconds(1));
  EXPECT_EQ(idled, 1) << "a minute without input";
}

}  // namespace
}  // namespace vellumo
