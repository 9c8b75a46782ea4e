// The settings' account page as the program composes it: over the
// container's account, following the session restored at start.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include "account/account_session.h"
#include "account/secure_session_store.h"
#include "log/app_folders.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/localization_scope.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "startup/account_registration.h"
#include "startup/service_registry.h"
#include "startup/workspace.h"
#include "sync/engine/sync_runner.h"
#include "startup/ui/account_page.h"
#include "startup/ui/screen_services.h"
#include "ui_services/notice.h"
#include "store/engine/database_opener.h"
#include "support/await_task.h"
#include "support/fake_sync_service.h"
#include "support/memory_keychain.h"
#include "support/spin_until.h"
#include "support/temp_folder.h"
#include "support/temp_platform.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Accepts notices and drops them, so the page can be composed without a place to show them.
class NoNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString&, NoticeKind, NoticeAction) override { return 0; }
};

class AccountPageTest : public ::testing::Test {
 protected:
  // The order matters: the keychain, the notice sink and the service address are in place before
  // registration, and the database is open before the workspace starts to sync.
  void SetUp() override {
    SessionRecord record;
    record.accessToken = "access-1";
    // An hour ahead of the system clock, so the stored token does not expire while the test runs.
    record.accessExpiresAt = SystemClock::instance().now() + std::chrono::hours(1);
    record.refreshToken = "refresh-1";
    record.user = {"user-a", "Ada Lovelace", "ada@example.com"};
    record.provider = "google";
    // The lambda captures the stored text by value, because it outlives the local record. A call
    // builds a new keychain that already holds the session.
    platform.keychain = [text = record.toStoredText()] {
      auto keychain = std::make_unique<testing::MemoryKeychain>();
      keychain->values[SecureSessionStore::kStorageKey] = text;
      return keychain;
    };
    platform.notices = [] { return std::make_shared<NoNotices>(); };
    // The account's service is the fake sync service, which knows the
    // stored session's token.
    syncService.addToken("access-1", "user-a", "0123456789abcdef0123456789abcdef");
    // The variable belongs to the whole process, so TearDown removes it again for the tests that
    // follow.
    qputenv("VELLUMO_ACCOUNT_SERVICE_URL", syncService.baseUrl().toUtf8());
    ServiceRegistry::registerModuleUi(services, platform);
    ASSERT_TRUE(awaitTask(services.get<DatabaseOpener>()->call()).ready);
    awaitTask(services.get<CurrentWorkspace>()->get()->startSync());
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    window.resize(700, 700);
  }
  // Goes from the user of the services down to the services: the page is deleted first, then sync
  // stops and the session settles, and only then are the account closed and the locator cleared.
  // If the test ended before the page was made, section is null and the delete does nothing.
  void TearDown() override {
    delete section;
    awaitTask(services.get<CurrentWorkspace>()->get()->stopSync());
    awaitTask(services.get<AccountSession>()->settled());
    qunsetenv("VELLUMO_ACCOUNT_SERVICE_URL");
    AccountRegistration::close(services);
    services.clear();
  }
  bool shows(const QString& text) const {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      // Hidden labels are skipped because they remain children of the window, and their text would
      // otherwise count as shown.
      if (label->isVisible() && label->text() == text) return true;
    }
    return false;
  }
  bool showsWidget(const QString& name) const {
    for (const QWidget* widget : window.findChildren<QWidget*>(name)) {
      if (widget->isVisible()) return true;
    }
    return false;
  }

  // Declared ahead of platform, which is built from temp and messenger; members are destroyed in
  // reverse order, so both also outlast it.
  testing::TempFolder temp;
  ChannelMessenger messenger;
  ServiceRegistry::Platform platform = testing::tempPlatform(temp, messenger);
  testing::FakeSyncService syncService;
  ServiceLocator services;
  QWidget window;
  QWidget* section = nullptr;
};

TEST_F(AccountPageTest, ThePageFollowsTheSessionTheProgramRestoresAtStart) {
  const auto make = AccountPage::maker(ScreenServices::accountPage(services));
  ASSERT_TRUE(make);
  section = make(&window);
  section->resize(window.size());
  window.show();
  // The keychain already holds a session, but nothing has restored it yet, so the page first
  // offers to sign in.
  ASSERT_TRUE(testing::spinUntil([&] { return showsWidget("settings-account-sign-in"); }));

  std::shared_ptr<void> following = AccountRegistration::start(services, [] {});
  ASSERT_TRUE(testing::spinUntil([&] { return shows("Ada Lovelace") && shows("ada@example.com"); }));
  EXPECT_TRUE(showsWidget("settings-account-sign-out"));
  EXPECT_FALSE(showsWidget("settings-account-sign-in"));

  // "Sync now" asks the program's sync runner for a cycle: one more pull
  // once the first sync after the restore has ended.
  const auto runner = services.get<SyncRunner>();
  const auto pulls = [&] { return syncService.requestsTo("GET", "/v1/sync/vellumo/pull").size(); };
  ASSERT_TRUE(testing::spinUntil([&] {
    // Idle alone could also describe a runner that has not synced yet. Asking for lastSyncAt as
    // well, and for no running cycle, makes sure the first sync is over before the pulls are
    // counted.
    return runner->status().state == SyncState::idle && runner->status().lastSyncAt && !runner->cycleRunning();
  }));
  const std::size_t before = pulls();
  kits::TyButton* syncNow = nullptr;
  // Several buttons may carry this name, so the search keeps one that is visible and can take the
  // click.
  for (auto* button : window.findChildren<kits::TyButton*>("settings-account-sync-now")) {
    if (button->isVisible()) syncNow = button;
  }
  ASSERT_NE(syncNow, nullptr);
  QTest::mouseClick(syncNow, Qt::LeftButton);
  // Tests for exactly one more pull, so the count taken before the click must not include a cycle
  // still under way.
  ASSERT_TRUE(testing::spinUntil([&] { return pulls() == before + 1 && !runner->cycleRunning(); }));
}

}  // namespace
}  // namespace vellumo
