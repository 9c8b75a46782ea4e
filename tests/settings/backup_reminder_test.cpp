/*
 * Checks when BackupReminder says that a backup is due, with a hand-moved clock and a fake
 * preference store. The reminder gets the last backup, the snooze and the on/off switch from
 * BackupReminderStore, and asks a callback for the oldest page when no usable backup time is
 * stored. Tests set these inputs, call due(), and expect either no value or an age in whole days
 * with a flag for never backed up.
 */
#include "settings/reminder/backup_reminder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/reminder/backup_reminder_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// The store refers to the preferences and clock, and the reminder to the store, so the declaration
// order matters. The callback reads firstPage and pagesFail when it is called, so a test can
// change them between calls.
class BackupReminderTest : public ::testing::Test {
 protected:
  std::optional<ReminderDue> due() { return awaitTask(reminder.due()); }
  void lastBackupBefore(std::chrono::milliseconds ago) {
    prefs.values["last_backup_at"] = std::to_string((clock.now() - ago).time_since_epoch().count());
  }

  testing::LogCapture log;
  testing::ManualClock clock;
  testing::FakePreferenceStore prefs;
  BackupReminderStore store{prefs, clock};
  std::optional<Clock::TimePoint> firstPage;
  bool pagesFail = false;
  BackupReminder reminder{store, clock, [this]() -> QCoro::Task<std::optional<Clock::TimePoint>> {
                            // The lambda is a coroutine, so the exception travels in its task and
                            // comes out where the task is awaited.
                            if (pagesFail) throw std::runtime_error("no database");
                            co_return firstPage;
                          }};
};

// Days are cut down, not rounded: 30 days and 23 hours gives 30. A negative age, from a backup in
// the future, gives no reminder.
TEST_F(BackupReminderTest, TheAgeOfTheLastBackupDecidesFromDayThirty) {
  struct Case {
    std::chrono::milliseconds ago;
    std::optional<long long> days;
  } cases[] = {
      {std::chrono::days(29) + 23h + 59min, std::nullopt},
      {std::chrono::days(30), 30},
      {std::chrono::days(30) + 23h, 30},
      {std::chrono::days(45), 45},
      // A clock set back before the last backup.
      {-std::chrono::days(40), std::nullopt},
  };
  for (const Case& c : cases) {
    lastBackupBefore(c.ago);
    const std::optional<ReminderDue> result = due();
    EXPECT_EQ(result ? std::optional<long long>(result->days) : std::nullopt, c.days) << c.ago.count();
    if (result) {
      EXPECT_FALSE(result->neverBackedUp);
    }
  }
}

TEST_F(BackupReminderTest, NeverBackedUpCountsFromTheOldestPage) {
  EXPECT_EQ(due(), std::nullopt) << "an empty workspace";
  firstPage = clock.now() - std::chrono::days(29);
  EXPECT_EQ(due(), std::nullopt);
  firstPage = clock.now() - std::chrono::days(30);
  EXPECT_EQ(due(), (ReminderDue{30, true}));
  // A stored time that is not an integer counts as never backed up.
  prefs.values["last_backup_at"] = "12.5";
  EXPECT_EQ(due(), (ReminderDue{30, true}));
}

// The backup is 31 days old when snoozed. After 7 more days it is 38, the value reported once the
// last millisecond has passed.
TEST_F(BackupReminderTest, NotNowHidesItForExactlySevenDaysAndABackupResetsIt) {
  lastBackupBefore(std::chrono::days(31));
  awaitTask(store.snooze());
  // The end of the snooze is stored, not its start: now plus 604,800,000 ms.
  EXPECT_EQ(prefs.values["backup_reminder_snoozed_until"],
            std::to_string(clock.nowMs() + 7LL * 24 * 60 * 60 * 1000));
  clock.advance(std::chrono::days(7) - 1ms);
  EXPECT_EQ(due(), std::nullopt);
  clock.advance(1ms);
  EXPECT_EQ(due(), (ReminderDue{38, false}));
  awaitTask(store.recordBackup());
  EXPECT_EQ(prefs.values["last_backup_at"], std::to_string(clock.nowMs()));
  EXPECT_EQ(due(), std::nullopt);
}

// Texts such as "no" and "False" leave reminders on; "false", as setEnabled writes it, turns them
// off.
TEST_F(BackupReminderTest, RemindersOffMeansNoneWhateverTheDates) {
  lastBackupBefore(std::chrono::days(90));
  for (const char* text : {"", "no", "False", "true"}) {
    prefs.values["backup_reminder_enabled"] = text;
    EXPECT_TRUE(awaitTask(store.enabled())) << text;
    EXPECT_TRUE(due()) << text;
  }
  awaitTask(store.setEnabled(false));
  EXPECT_EQ(prefs.values["backup_reminder_enabled"], "false");
  EXPECT_EQ(due(), std::nullopt);
}

TEST_F(BackupReminderTest, AFailingReadIsLoggedAndHidesTheReminder) {
  pagesFail = true;
  EXPECT_EQ(due(), std::nullopt);
  prefs.failingReads.insert("backup_reminder_enabled");
  EXPECT_EQ(due(), std::nullopt);
  // pagesFail is still set during the second check, yet that check adds one entry, not two.
  EXPECT_EQ(log.entries().size(), 2u);
  for (const std::string& entry : log.entries()) EXPECT_EQ(entry.rfind("backup/", 0), 0u) << entry;
}

}  // namespace
}  // namespace vellumo
