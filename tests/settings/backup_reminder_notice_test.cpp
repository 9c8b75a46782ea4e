// The new tab's backup reminder in a window: it shows only when a reminder
// is due, says how old the last backup is, and goes once snoozed or once a
// backup is recorded.
#include "settings/ui/reminder/backup_reminder_notice.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "kits/tessary/ui/ty_button.h"
#include "l10n/localization_scope.h"
#include "settings/reminder/backup_reminder_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::settleEvents;

// The window is declared last, so it is destroyed first and takes its notices along while the
// reminder, store and clock they use still exist.
class BackupReminderNoticeTest : public ::testing::Test {
 protected:
  BackupReminderNoticeTest() {
    LocalizationScope::install(&window, Locale{"en"});
    // A layout made with a widget as parent installs itself there, which is what window.layout()
    // relies on in show().
    new QVBoxLayout(&window);
    window.resize(720, 200);
    // A child counts as visible only while its window is shown, so the isVisible() checks depend
    // on this.
    window.show();
  }
  // A notice as a new tab makes it: without a parent, then placed.
  BackupReminderNotice* show() {
    BackupReminderNoticeDeps deps{reminder, store, [this](QWidget*) { ++backups; }};
    auto* notice = new BackupReminderNotice(std::move(deps));
    // Adding the notice to the layout gives it the window as parent, which then owns it. Notices
    // from earlier calls stay in the window.
    window.layout()->addWidget(notice);
    settleEvents();
    return notice;
  }
  static QString message(BackupReminderNotice* notice) {
    return notice->findChild<QLabel*>(QStringLiteral("backup-reminder-message"))->text();
  }
  static kits::TyButton* button(BackupReminderNotice* notice, const char* name) {
    return notice->findChild<kits::TyButton*>(QString::fromLatin1(name));
  }
  void lastBackupBefore(std::chrono::milliseconds ago) {
    // Written as a whole number of milliseconds since the epoch.
    prefs.values["last_backup_at"] = std::to_string((clock.now() - ago).time_since_epoch().count());
  }

  testing::ManualClock clock;
  testing::FakePreferenceStore prefs;
  std::shared_ptr<BackupReminderStore> store = std::make_shared<BackupReminderStore>(prefs, clock);
  std::optional<Clock::TimePoint> firstPage;
  std::shared_ptr<BackupReminder> reminder = std::make_shared<BackupReminder>(
      *store, clock, [this]() -> QCoro::Task<std::optional<Clock::TimePoint>> { co_return firstPage; });
  // Counts the calls of the backup callback; the callback itself records nothing.
  int backups = 0;
  QWidget window;
};

// Without a backup the age of the first page decides: 29 days is too young and 30 is enough.
TEST_F(BackupReminderNoticeTest, ItTakesNoRoomUntilAReminderIsDue) {
  BackupReminderNotice* empty = show();
  EXPECT_FALSE(empty->isVisible()) << "no pages, never backed up";

  firstPage = clock.now() - std::chrono::days(29);
  EXPECT_FALSE(show()->isVisible());

  firstPage = clock.now() - std::chrono::days(30);
  BackupReminderNotice* never = show();
  EXPECT_TRUE(never->isVisible());
  EXPECT_EQ(message(never), "You haven't made a backup yet.");

  // A stored backup takes over from the page date, so one day hides the reminder although the page
  // is still 30 days old.
  lastBackupBefore(std::chrono::days(1));
  EXPECT_FALSE(show()->isVisible());
  lastBackupBefore(std::chrono::days(45));
  EXPECT_EQ(message(show()), "Your last backup was 45 days ago.");

  // The 45-day-old backup is still stored, so the switch alone hides the notice.
  prefs.values["backup_reminder_enabled"] = "false";
  EXPECT_FALSE(show()->isVisible()) << "reminders off";
}

// The backup is 40 days old at the start and only gets older, so the snooze is the one thing that
// can hide the notice during the week.
TEST_F(BackupReminderNoticeTest, NotNowHidesItForAWeekAndABackupHidesIt) {
  lastBackupBefore(std::chrono::days(40));
  BackupReminderNotice* notice = show();
  ASSERT_TRUE(notice->isVisible());
  QTest::mouseClick(button(notice, "backup-reminder-snooze"), Qt::LeftButton);
  settleEvents();
  EXPECT_FALSE(notice->isVisible());
  clock.advance(std::chrono::days(7) - 1ms);
  EXPECT_FALSE(show()->isVisible());
  clock.advance(1ms);
  BackupReminderNotice* again = show();
  ASSERT_TRUE(again->isVisible()) << "exactly seven days later";

  QTest::mouseClick(button(again, "backup-reminder-backup"), Qt::LeftButton);
  EXPECT_EQ(backups, 1);
  EXPECT_TRUE(again->isVisible()) << "until the backup is recorded";
  // The notice already on screen reacts to the store's change; no new one is made to see it go.
  awaitTask(store->recordBackup());
  settleEvents();
  EXPECT_FALSE(again->isVisible());
}

}  // namespace
}  // namespace vellumo
