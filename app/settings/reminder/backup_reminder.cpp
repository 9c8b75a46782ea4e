/*
 * Works out on each call whether a backup reminder is due, keeping no result between calls.
 * compute goes from the cheapest reason for silence to the age of the last backup, and due wraps
 * it so that a failure becomes no reminder.
 */
#include "settings/reminder/backup_reminder.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "settings/reminder/backup_reminder_store.h"

namespace vellumo {

BackupReminder::BackupReminder(BackupReminderStore& store, const Clock& clock, FirstPageCreatedAt firstPage)
    : store_(store), clock_(clock), firstPage_(std::move(firstPage)) {}

QCoro::Task<std::optional<ReminderDue>> BackupReminder::due() {
  try {
    auto computing = compute();
    // Awaited inside the try, so that an exception from compute is caught here.
    co_return co_await std::move(computing);
  } catch (const std::exception& error) {
    DiagnosticLog::record(kLogArea, error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<ReminderDue>> BackupReminder::compute() {
  auto readingEnabled = store_.enabled();
  const bool enabled = co_await std::move(readingEnabled);
  if (!enabled) co_return std::nullopt;
  const Clock::TimePoint now = clock_.now();
  auto readingSnooze = store_.snoozedUntil();
  const std::optional<Clock::TimePoint> snoozed = co_await std::move(readingSnooze);
  // The end of the snooze is exclusive: at exactly that time reminders may show again.
  if (snoozed && now < *snoozed) co_return std::nullopt;
  auto readingLast = store_.lastBackupAt();
  std::optional<Clock::TimePoint> last = co_await std::move(readingLast);
  // Kept before last is replaced by the age of the oldest page.
  const bool never = !last;
  if (never && firstPage_) {
    auto readingFirst = firstPage_();
    last = co_await std::move(readingFirst);
  }
  if (!last) co_return std::nullopt;
  // Truncated toward zero: a time in the future gives a negative count.
  const long long days = (now - *last).count() / (24LL * 60 * 60 * 1000);
  // An age of 29 days and 23 hours counts as 29 and stays quiet; exactly 30 days is due.
  if (days < kDueDays) co_return std::nullopt;
  co_return ReminderDue{days, never};
}

}  // namespace vellumo
