// The account section in a real window, driven like a user: signing in
// through the dialog, the devices, signing out with unsent changes, a
// device signed out and the account deleted.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "account/sign_out_flow.h"
#include "account/account_switch_gate.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_section.h"
#include "account_fixture.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/localization_scope.h"
#include "support/find_widget.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/notice_center.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// The name is derived from the id, so the device "phone" is called "Phone phone" in dialogs and
// toasts.
nlohmann::json device(const std::string& id, const std::string& app, const std::string& seen) {
  return {{"id", id},          {"app_id", app}, {"platform", "ios"},   {"name", "Phone " + id},
          {"app_version", "1"}, {"created_at", "2026-01-01T00:00:00Z"}, {"last_seen_at", seen}};
}

// Puts a live section into a window over the account fixture. Tests act through find(), click()
// and press(), which wait for the interface to catch up, and then check the session, the service's
// requests, the toasts and the counters below.
class AccountSectionTest : public testing::AccountFixture {
 protected:
  void SetUp() override {
    actions.setAfterSignOut([this] { ++reopened; });
    // The kit's time is shared by the whole process, so TearDown has to take it back before this
    // fixture's clock and timers are destroyed.
    kits::TyKitTime::install(&clock, &timers);
    window.resize(900, 800);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    // The window owns the section. Being declared after session, flow and actions, the window is
    // destroyed before them and takes the section along.
    section = new AccountSection({session, actions, &photos, {}}, &window);
    section->resize(700, 760);
    window.show();
    // Everything below depends on real visibility: find() skips hidden widgets, and mouse clicks
    // need a window on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    testing::settleEvents();
    // Background work of the session must end while the service and the store still exist.
    awaitTask(session.settled());
    kits::TyKitTime::install(nullptr, nullptr);
  }

  // The visible widget of that name: views replaced by a newer state wait
  // hidden for their deletion.
  template <typename T = QWidget>
  T* find(const QString& name) {
    for (T* widget : window.findChildren<T*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // Null when no route is open, and also when the open route is not a dialog.
  kits::TyDialog* dialog() { return dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(&window)->currentRoute()); }
  // Waits until the open dialog has a label with exactly this text. When one dialog follows
  // another, this is what proves that the new one has arrived.
  bool dialogTitled(const QString& title) {
    return testing::spinUntil([&] {
      auto* d = dialog();
      if (!d) return false;
      for (auto* label : d->findChildren<QLabel*>()) {
        if (label->text() == title) return true;
      }
      return false;
    });
  }
  void press(const QString& buttonLabel) {
    // Waits for any dialog, not for a certain one. Where dialogs follow each other, call
    // dialogTitled() first, or the button may be looked for in the one that is closing. A failed
    // assertion here leaves only this helper, not the test.
    ASSERT_TRUE(testing::spinUntil([&] { return dialog() != nullptr; }));
    for (auto* button : dialog()->actionButtons()) {
      if (button->label() == buttonLabel) {
        QTest::mouseClick(button, Qt::LeftButton);
        testing::settleEvents();
        return;
      }
    }
    FAIL() << "no button " << buttonLabel.toStdString();
  }
  void click(const QString& objectName) {
    ASSERT_TRUE(testing::spinUntil([&] { return find(objectName) != nullptr; }))
        << objectName.toStdString();
    // Looks the widget up again instead of keeping the pointer, since a state change may have
    // replaced the view in the meantime.
    QTest::mouseClick(find(objectName), Qt::LeftButton);
    testing::settleEvents();
  }
  bool devicesShown() {
    return testing::spinUntil([&] {
      auto* list = find("settings-account-devices");
      // The skeleton has no meta-object of its own: look for it by type.
      return list && testing::findWidget<kits::TySkeletonList>(list) == nullptr;
    });
  }
  std::vector<QString> toasts() {
    std::vector<QString> texts;
    for (const auto& toast : notices.visible()) texts.push_back(toast.text);
    return texts;
  }
  std::vector<std::string> deviceRows() {
    std::vector<std::pair<int, std::string>> rows;
    for (auto* w : window.findChildren<QWidget*>()) {
      const QString name = w->objectName();
      // The final hyphen keeps out the container "settings-account-devices" and its retry button.
      // The prefix is 24 characters long, so mid(24) leaves the id:
      // "settings-account-device-recent" gives "recent".
      if (name.startsWith("settings-account-device-") && w->isVisible()) {
        rows.push_back({w->mapTo(&window, QPoint()).y(), name.mid(24).toStdString()});
      }
    }
    // Sorting by the vertical position gives the order the user sees; findChildren follows the
    // object tree instead.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.second);
    return ids;
  }
  void signInNow(const std::string& userId) {
    ASSERT_EQ(signIn(userId).status, SignInStatus::ok);
    ASSERT_TRUE(devicesShown());
  }

  // Read anew each time the flow asks, so a test can change it between two questions.
  int unsent = 0;
  bool clearFails = false;
  int clears = 0;
  // The workspace asked to show a valid view of the emptied data.
  int reopened = 0;
  std::vector<bool> discards;
  // Stands in for sync: the first function counts unsent changes, the second empties the local
  // data.
  SessionSignOutFlow flow{session,
                          [this]() -> QCoro::Task<int> { co_return unsent; },
                          [this]() -> QCoro::Task<void> {
                            // Counted before the failure, so clears holds the attempts and not
                            // just the successes.
                            ++clears;
                            if (clearFails) throw std::runtime_error("disk gone");
                            co_return;
                          }};
  NoticeCenter notices{timers};
  ActionHost host{notices};
  AccountActions actions{session, flow, host};
  QWidget window;
  AccountSection* section = nullptr;
};

TEST_F(AccountSectionTest, SigningInFromTheSectionShowsThisAppsDevicesCurrentFirst) {
  service.addDevice("user-a", device("old", "vellumo", "2026-01-02T00:00:00Z"));
  service.addDevice("user-a", device("recent", "vellumo", "2026-03-01T00:00:00Z"));
  // The newest of the three, so its absence below can only come from its app, not from its age.
  service.addDevice("user-a", device("other-app", "another", "2026-03-02T00:00:00Z"));
  providerSignsIn("user-a");
  click("settings-account-sign-in");
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() != nullptr; })) << "no dialog";
  ASSERT_TRUE(dialogTitled("Sign in to your Orbisk account"));
  EXPECT_EQ(dialog()->findChild<QWidget*>("sign-in-apple-note"), nullptr);
  QTest::mouseClick(dialog()->findChild<QWidget*>("sign-in-google"), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() == nullptr; }));
  ASSERT_TRUE(devicesShown());
  // The session chose this id itself and kept it in the keychain, so the test has to read it from
  // there.
  const std::string current = keychain->values.at("orbisk_sync.device_id");
  EXPECT_EQ(deviceRows(), (std::vector<std::string>{current, "recent", "old"}));
  // The current device has no button of this kind; it is signed out through the section's own
  // sign-out.
  EXPECT_EQ(find("settings-account-revoke-" + QString::fromStdString(current)), nullptr);
  EXPECT_NE(find("settings-account-revoke-recent"), nullptr);
  EXPECT_EQ(find<QLabel>("settings-account-status")->text(), "Not synced yet");
}

TEST_F(AccountSectionTest, ACancelledSignInSaysSoAndCanBeTriedAgain) {
  google.answer = SignInFailure::canceled;
  click("settings-account-sign-in");
  ASSERT_TRUE(dialogTitled("Sign in to your Orbisk account"));
  auto* googleButton = dialog()->findChild<QWidget*>("sign-in-google");
  QTest::mouseClick(googleButton, Qt::LeftButton);
  // A canceled sign-in leaves the dialog open with a message, which is why dialog() can be used
  // here without a null check.
  ASSERT_TRUE(testing::spinUntil([&] {
    auto* message = dialog()->findChild<QLabel*>("sign-in-message");
    return message && message->isVisible() && message->text() == "Sign-in canceled.";
  }));
  EXPECT_TRUE(googleButton->isEnabled());
  press("Cancel");
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() == nullptr; }));
  EXPECT_FALSE(session.currentSession());
}

TEST_F(AccountSectionTest, TheDialogCannotBeClosedWhileTheBrowserIsOpen) {
  // The provider answers only when the test says so.
  SharedOutcome<ProviderSignInResult> browserAnswer;
  // Holds the sign-in at the point where the browser is open. signIn() stays suspended until the
  // test settles the shared outcome, so the test can try to close the dialog in between.
  class HeldProvider final : public SignInProvider {
   public:
    explicit HeldProvider(SharedOutcome<ProviderSignInResult> answer) : answer_(std::move(answer)) {}
    bool isAvailable() const override { return true; }
    QCoro::Task<ProviderSignInResult> signIn() override {
      auto waiting = answer_.wait();
      ProviderSignInResult result = co_await waiting;
      co_return result;
    }
    QCoro::Task<void> signOut() override { co_return; }

   private:
    SharedOutcome<ProviderSignInResult> answer_;
  };
  HeldProvider held(browserAnswer);
  // Shares the store and the service with the fixture's session and differs only in its Google
  // provider.
  AccountSession heldSession({api, store, storage, held, apple, &photos, identity, clock, timers});
  AccountActions heldActions(heldSession, flow, host);
  // Both sections use the same object names. Hiding the first makes find() and click() reach the
  // second.
  section->hide();
  auto* other = new AccountSection({heldSession, heldActions, &photos, {}}, &window);
  other->resize(700, 760);
  other->show();
  click("settings-account-sign-in");
  ASSERT_TRUE(dialogTitled("Sign in to your Orbisk account"));
  QTest::mouseClick(dialog()->findChild<QWidget*>("sign-in-google"), Qt::LeftButton);
  testing::settleEvents();
  QTest::keyClick(dialog(), Qt::Key_Escape);
  testing::settleEvents();
  // Escape was ignored, and the first action button is disabled, so neither way out works while
  // the answer is pending.
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->actionButtons().at(0)->isEnabled(), false);

  browserAnswer.settle(SignInCredential{"google", service.idTokenFor("user-a"), std::nullopt});
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() == nullptr; }));
  EXPECT_TRUE(heldSession.currentSession());
  // The window would delete this section only after the local session and actions are gone. It
  // must go while they still exist.
  delete other;
  // For the same reason the local session has to finish its work before the end of this scope.
  awaitTask(heldSession.settled());
}

TEST_F(AccountSectionTest, UnsentChangesAreLostOnlyAfterTwoAnswers) {
  signInNow("user-a");
  unsent = 3;
  click("settings-account-sign-out");
  ASSERT_TRUE(dialogTitled("Sign out of this computer?"));
  press("Sign out");
  ASSERT_TRUE(dialogTitled("Unsent changes"));
  press("Try sending now");
  // The count is still 3 after the attempt to send, so the same question comes back and the user
  // remains signed in.
  ASSERT_TRUE(dialogTitled("Unsent changes"));
  EXPECT_TRUE(session.currentSession());
  press("Sign out anyway");
  ASSERT_TRUE(dialogTitled("Lose the changes?"));
  // Going back from the last question ends the whole sign-out, not just this step: no dialog
  // remains and nothing was cleared.
  press("Go back");
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() == nullptr; }));
  EXPECT_TRUE(session.currentSession());
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(reopened, 0);

  click("settings-account-sign-out");
  press("Sign out");
  ASSERT_TRUE(dialogTitled("Unsent changes"));
  press("Sign out anyway");
  ASSERT_TRUE(dialogTitled("Lose the changes?"));
  press("Sign out and lose them");
  ASSERT_TRUE(testing::spinUntil([&] { return !session.currentSession(); }));
  // Only the second round cleared the data, and it did so once.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(storedSession(), "");
  ASSERT_TRUE(testing::spinUntil([&] { return find("settings-account-sign-in") != nullptr; }));
  // Compares the whole list, so the abandoned first round must not have left a toast either.
  EXPECT_EQ(toasts(), std::vector<QString>{"You signed out of this computer."});
  EXPECT_EQ(reopened, 1);
}

TEST_F(AccountSectionTest, DismissingTheUnsentQuestionKeepsTheAccount) {
  signInNow("user-a");
  unsent = 1;
  click("settings-account-sign-out");
  press("Sign out");
  ASSERT_TRUE(dialogTitled("Unsent changes"));
  // This leaves at the first of the two questions; the test above leaves at the second.
  press("Cancel");
  ASSERT_TRUE(testing::spinUntil([&] { return dialog() == nullptr; }));
  EXPECT_TRUE(session.currentSession());
  EXPECT_EQ(clears, 0);
}

TEST_F(AccountSectionTest, AClearThatFailsIsNeverReportedAsSuccess) {
  signInNow("user-a");
  clearFails = true;
  click("settings-account-sign-out");
  press("Sign out");
  ASSERT_TRUE(testing::spinUntil([&] { return !toasts().empty(); }));
  // The complete list of toasts is compared, so a success message beside the error would fail the
  // test.
  EXPECT_EQ(toasts(), std::vector<QString>{"That did not work. Please try again."});
  EXPECT_EQ(reopened, 0) << "the data stayed: the workspace shows it as it was";
}

// Sync's side of a sign-in with another account, as a test scripts it.
struct ScriptedSwitchGate final : AccountSwitchGate {
  // No value means that no switch waits and nothing is asked. A number is the count of changes
  // named in the question.
  QCoro::Task<std::optional<int>> pendingSwitchUnsent() override { co_return pending; }
  QCoro::Task<void> acceptSwitch() override {
    answers.push_back("accepted");
    co_return;
  }
  QCoro::Task<void> cancelSwitch() override {
    answers.push_back("canceled");
    co_return;
  }
  std::optional<int> pending;
  std::vector<std::string> answers;
};

TEST_F(AccountSectionTest, AnotherAccountsUnsentChangesAreLostOnlyWhenTheUserSaysSo) {
  ScriptedSwitchGate gate;
  AccountActions switching{session, flow, host, &gate};
  // Nothing waits: the new session stays without a question.
  EXPECT_TRUE(testing::awaitTask(switching.confirmAccountSwitch(&window)));
  EXPECT_EQ(dialog(), nullptr);

  struct Row {
    const char* press;
    bool stays;
    const char* answer;
  };
  // stays is the expected result of confirmAccountSwitch: true keeps the new session, false gives
  // it up. answer is what the gate must have been told.
  for (const Row& row : {Row{"Continue and lose them", true, "accepted"}, Row{"Cancel", false, "canceled"}}) {
    SCOPED_TRACE(row.press);
    gate.pending = 2;
    gate.answers.clear();
    // The task is kept and not awaited yet, because it ends only when the dialog is answered, and
    // this test has to do that itself.
    auto asking = switching.confirmAccountSwitch(&window);
    ASSERT_TRUE(dialogTitled("Data from another account"));
    bool explained = false;
    for (auto* label : dialog()->findChildren<QLabel*>()) {
      explained = explained || label->text().startsWith("This computer has 2 changes from another account");
    }
    EXPECT_TRUE(explained);
    press(row.press);
    ASSERT_TRUE(testing::spinUntil([&] { return asking.isReady(); }));
    EXPECT_EQ(testing::awaitTask(std::move(asking)), row.stays);
    // Exactly one answer per round: the gate is never told both, nor the same thing twice.
    EXPECT_EQ(gate.answers, std::vector<std::string>{row.answer});
  }
  ASSERT_TRUE(testing::spinUntil([&] { return !toasts().empty(); }));
  // The toasts of both rounds would be listed here, since the notices run on manual timers that
  // this test does not move. Accepting therefore shows none, and only the cancel is reported.
  EXPECT_EQ(toasts(), std::vector<QString>{"Sign-in undone. The other account’s data is still on this device."});
}

TEST_F(AccountSectionTest, TheNeedsUpdateDialogExplainsAndClosesWithItsOneButton) {
  auto showing = AccountActions::showNeedsUpdate(&window);
  ASSERT_TRUE(dialogTitled("Update Vellumo to keep syncing."));
  ASSERT_EQ(dialog()->actionButtons().size(), 1u);
  bool explained = false;
  for (auto* label : dialog()->findChildren<QLabel*>()) {
    explained = explained || label->text().startsWith("Another device of yours already uses a newer version");
  }
  EXPECT_TRUE(explained);
  // The task stays open as long as the dialog does, so a caller can await it to learn that the
  // user has closed it.
  EXPECT_FALSE(showing.isReady());
  press("OK");
  ASSERT_TRUE(testing::spinUntil([&] { return showing.isReady(); }));
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(AccountSectionTest, AnotherDeviceIsSignedOutAndLeavesTheList) {
  service.addDevice("user-a", device("phone", "vellumo", "2026-01-02T00:00:00Z"));
  signInNow("user-a");
  click("settings-account-revoke-phone");
  ASSERT_TRUE(dialogTitled("Sign out of Phone phone?"));
  press("Sign out");
  // One row is left, the current device. Waiting for devicesShown() as well avoids taking a list
  // that is still loading for the final one.
  ASSERT_TRUE(testing::spinUntil([&] { return deviceRows().size() == 1 && devicesShown(); }));
  EXPECT_EQ(toasts(), std::vector<QString>{"Phone phone was signed out."});
  EXPECT_EQ(service.requestsTo("DELETE", "/v1/me/devices/phone").size(), 1u);
}

TEST_F(AccountSectionTest, TheAccountIsDeletedOnlyWithItsEmailTyped) {
  signInNow("user-a");
  click("settings-account-delete");
  ASSERT_TRUE(dialogTitled("Delete the account?"));
  auto* field = dialog()->findChild<kits::TyTextField*>("account-delete-email");
  ASSERT_NE(field, nullptr);
  // Searches again on each call and gives null when the dialog has no such button.
  auto deleteButton = [&] {
    for (auto* button : dialog()->actionButtons()) {
      if (button->label() == "Delete account") return button;
    }
    // The cast gives both returns the same pointer type, which the lambda needs to deduce its
    // result.
    return static_cast<kits::TyButton*>(nullptr);
  };
  EXPECT_FALSE(deleteButton()->isEnabled());
  // Differs from the account's address only in its ending, so a near match must not be enough.
  field->setText("ada@example.org");
  EXPECT_FALSE(deleteButton()->isEnabled());
  // Surrounding spaces and upper case are forgiven when comparing.
  field->setText("  ADA@example.com ");
  testing::settleEvents();
  EXPECT_TRUE(deleteButton()->isEnabled());
  QTest::mouseClick(deleteButton(), Qt::LeftButton);
  ASSERT_TRUE(testing::spinUntil([&] { return !session.currentSession(); }));
  // The request carries the account's own address, not the text as it was typed with spaces and
  // capitals.
  EXPECT_EQ(service.requestsTo("DELETE", "/v1/me").back().json(), (nlohmann::json{{"confirm", "ada@example.com"}}));
  ASSERT_TRUE(testing::spinUntil([&] { return find("settings-account-sign-in") != nullptr; }));
  EXPECT_EQ(toasts(), std::vector<QString>{"Account deleted."});
}

TEST_F(AccountSectionTest, ADeviceListThatFailsOffersTryAgain) {
  // The scripted failure serves one request. The retry below gets the service's normal answer.
  service.script("GET", "/v1/me/devices", testing::FakeAccountService::Answer::error(500, "internal", "down"));
  // Uses signIn() and not signInNow(), which would wait for a device list. The sign-in itself
  // succeeds even though the list fails to load.
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  ASSERT_TRUE(testing::spinUntil([&] { return find("settings-account-devices-retry") != nullptr; }));
  click("settings-account-devices-retry");
  ASSERT_TRUE(devicesShown());
  // Only the device that just signed in is registered, so the retried list has a single row.
  EXPECT_EQ(deviceRows().size(), 1u);
}

}  // namespace
}  // namespace vellumo
