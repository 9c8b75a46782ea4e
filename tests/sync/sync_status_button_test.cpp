// The sidebar's account button in a window: "Sign in" while signed out,
// then the user's name with the sync status line and the menu of the state
// it shows.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "../account/account_fixture.h"
#include "account/ui/account_actions.h"
#include "sync/ui/sync_status_button.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "l10n/localization_scope.h"
#include "support/settle_events.h"
#include "sync_client.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/notice_center.h"

namespace vellumo {
namespace {

using Answer = testing::FakeSyncService::Answer;
using testing::awaitTask;

// Places the button in a shown window and reads its label, indicator, status line and menu while
// two separate sources change. The account session decides between the sign-in label and the
// user's name, and the runner of a separate sync client supplies the status. Signing in to the
// session does not start that client, so the test starts it itself.
class SyncStatusButtonTest : public testing::AccountFixture {
 protected:
  // Time source, theme and texts are in place before the button is created. The window owns the
  // button as its Qt parent; declared after the objects the button borrows, it is destroyed before
  // them.
  void SetUp() override {
    kits::TyKitTime::install(&clock, &timers);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    button = new SyncStatusButton({session, &photos, actions, engine.runner, timers, clock, {}, {}}, &window);
    window.resize(260, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Events and session work finish first. The time source is then reset, because it was given
  // pointers to this fixture's clock and timers, which end with the test.
  void TearDown() override {
    testing::settleEvents();
    awaitTask(session.settled());
    kits::TyKitTime::install(nullptr, nullptr);
  }
  // An entry without an item becomes a dash, so one comparison covers labels, order and dividers.
  std::vector<std::string> menu() {
    std::vector<std::string> labels;
    for (const kits::TyMenuEntry& entry : button->menuEntries()) {
      labels.push_back(entry.item() ? entry.item()->label.toStdString() : std::string("—"));
    }
    return labels;
  }

  testing::FakeSyncService syncService;
  testing::SyncClient engine{syncService, folder / "sync", clock, timers, "abababababababababababababababab", "sync-token"};
  SessionSignOutFlow flow{session, []() -> QCoro::Task<int> { co_return 0; }, []() -> QCoro::Task<void> { co_return; }};
  NoticeCenter notices{timers};
  ActionHost host{notices};
  AccountActions actions{session, flow, host, &engine.runner};
  QWidget window;
  SyncStatusButton* button = nullptr;
};

TEST_F(SyncStatusButtonTest, SignedOutItOffersTheSignInAndSignedInItShowsTheStatusAndItsMenu) {
  EXPECT_EQ(button->button()->label(), "Sign in");
  EXPECT_EQ(button->indicator(), nullptr);

  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  EXPECT_EQ(button->button()->label(), "Ada Lovelace");
  ASSERT_NE(button->indicator(), nullptr);
  // The sync client has not started yet, so the indicator exists but has nothing to show.
  EXPECT_FALSE(button->indicator()->state().shown);
  EXPECT_EQ(button->statusLine(), "");
  EXPECT_EQ(menu(), (std::vector<std::string>{"Sync Now", "Account", "Settings"}));

  // A failing cycle is shown at once, a newer server schema with its answer.
  engine.startSignedIn();
  engine.waitIdle();
  syncService.script("GET", "/v1/sync/vellumo/pull", Answer::error(500, "internal", "internal"));
  engine.sync();
  // Asserted, since the next line dereferences it.
  ASSERT_TRUE(button->indicator()->state().shown);
  EXPECT_EQ(button->indicator()->state().shown->state, SyncState::error);
  EXPECT_EQ(button->statusLine(), "Sync failed. We will try again.");
  syncService.maxSchemaVersion = 2;
  engine.sync();
  EXPECT_EQ(button->indicator()->state().shown->state, SyncState::needsUpdate);
  EXPECT_EQ(button->statusLine(), "Update Vellumo to keep syncing.");
  // The state's own entry and a divider go in front; the three usual entries keep their order.
  EXPECT_EQ(menu(), (std::vector<std::string>{"Update Vellumo", "—", "Sync Now", "Account", "Settings"}));

  // The test signs out the session alone, and that is enough to remove the indicator.
  awaitTask(session.signOutRemote());
  EXPECT_EQ(button->button()->label(), "Sign in");
  EXPECT_EQ(button->indicator(), nullptr);
}

}  // namespace
}  // namespace vellumo
