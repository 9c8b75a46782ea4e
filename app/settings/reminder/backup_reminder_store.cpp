/*
 * Translates the reminder's settings between typed values and the text in the preference store,
 * reading the store afresh on each call. Both times share readTime and writeTime, which use the
 * same decimal form. Only recordBackup changes the observed state.
 */
#include "settings/reminder/backup_reminder_store.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/preference_store.h"

namespace vellumo {

BackupReminderStore::BackupReminderStore(PreferenceStore& prefs, const Clock& clock) : prefs_(prefs), clock_(clock) {}

QCoro::Task<bool> BackupReminderStore::enabled() {
  auto reading = prefs_.read(kEnabledKey);
  const std::optional<std::string> text = co_await std::move(reading);
  // An absent text counts as on, so reminders work before the setting is ever stored.
  co_return !(text && *text == "false");
}

QCoro::Task<void> BackupReminderStore::setEnabled(bool enabled) {
  auto writing = prefs_.write(kEnabledKey, enabled ? "true" : "false");
  co_await std::move(writing);
}

QCoro::Task<std::optional<BackupReminderStore::Time>> BackupReminderStore::readTime(const char* key) {
  auto reading = prefs_.read(key);
  const std::optional<std::string> text = co_await std::move(reading);
  if (!text || text->empty()) co_return std::nullopt;
  std::int64_t ms = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, ms);
  // The whole text must be one number that fits 64 bits: "1700x" stops at the x and counts as
  // absent, as does a number too large.
  if (error != std::errc() || at != end) co_return std::nullopt;
  co_return Time(std::chrono::milliseconds(ms));
}

QCoro::Task<void> BackupReminderStore::writeTime(const char* key, Time time) {
  auto writing = prefs_.write(key, std::to_string(time.time_since_epoch().count()));
  co_await std::move(writing);
}

QCoro::Task<std::optional<BackupReminderStore::Time>> BackupReminderStore::lastBackupAt() {
  return readTime(kLastBackupKey);
}

QCoro::Task<std::optional<BackupReminderStore::Time>> BackupReminderStore::snoozedUntil() {
  return readTime(kSnoozedUntilKey);
}

QCoro::Task<void> BackupReminderStore::recordBackup() {
  // The time is stored before the count grows, so that whoever asks again on the change reads the
  // new backup. A failed write throws here and leaves the count alone.
  co_await writeTime(kLastBackupKey, clock_.now());
  setState(state() + 1);
}

// The clock is read when snooze is called; the count stays as it is.
QCoro::Task<void> BackupReminderStore::snooze() { return writeTime(kSnoozedUntilKey, clock_.now() + kSnooze); }

}  // namespace vellumo
