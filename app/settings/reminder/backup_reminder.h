// BackupReminder: whether to remind the person to back up — when the last
// backup is 30 days old or more, or, never having backed up, when the
// oldest page is. Quiet while reminders are off or snoozed; a time in the
// future (a clock set back) gives no reminder. Any failure is logged under
// "backup" and gives none.
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QCoroTask>

#include "platform/clock.h"

namespace vellumo {

class BackupReminderStore;

struct ReminderDue {
  // Whole days, at least 30.
  long long days = 0;
  // The age was measured from the oldest page.
  bool neverBackedUp = false;
  bool operator==(const ReminderDue&) const = default;
};

class BackupReminder {
 public:
  static constexpr long long kDueDays = 30;
  static constexpr const char* kLogArea = "backup";
  // The creation time of the oldest page, trashed ones included; none
  // without pages.
  using FirstPageCreatedAt = std::function<QCoro::Task<std::optional<Clock::TimePoint>>()>;

  // `store` and `clock` are borrowed and must outlive the reminder.
  BackupReminder(BackupReminderStore& store, const Clock& clock, FirstPageCreatedAt firstPage);
  BackupReminder(const BackupReminder&) = delete;
  BackupReminder& operator=(const BackupReminder&) = delete;

  QCoro::Task<std::optional<ReminderDue>> due();

 private:
  QCoro::Task<std::optional<ReminderDue>> compute();

  BackupReminderStore& store_;
  const Clock& clock_;
  FirstPageCreatedAt firstPage_;
};

}  // namespace vellumo
