// LocalDataReset: removes an account's data from this computer: the synced
// tables (in one transaction), the attachment and thumbnail files, and the
// preferences that belong to this computer's copy of the data.
//
// LocalDataClear wraps it so that an interrupted clear is never forgotten:
// "clear_pending" is set in sync_meta before anything goes and removed only
// once everything went; resumeIfPending() finishes such a clear, at
// start-up and at every session change, signed out included.
//
// UI thread only; the database work runs on its worker, the file work on a
// background thread. Borrows its collaborators.
#pragma once

#include <QCoroTask>

#include <array>
#include <filesystem>

namespace vellumo {

class AppDatabase;
class PreferenceStore;
class SyncStore;

class LocalDataReset {
 public:
  // In the order they are removed.
  static constexpr std::array<const char*, 7> kPreferenceKeys = {
      "home_tree_expanded", "home_sections_collapsed",       "move_last_destination", "recent_searches",
      "last_backup_at",     "backup_reminder_snoozed_until", "telemetry_daily_count"};

  LocalDataReset(AppDatabase& database, PreferenceStore& preferences, std::filesystem::path attachments,
                 std::filesystem::path thumbs)
      : database_(database), preferences_(preferences), attachments_(std::move(attachments)), thumbs_(std::move(thumbs)) {}
  virtual ~LocalDataReset() = default;
  LocalDataReset(const LocalDataReset&) = delete;
  LocalDataReset& operator=(const LocalDataReset&) = delete;

  // Tables, then folders, then preferences; fails on the first failure.
  QCoro::Task<void> clearAll();

  virtual QCoro::Task<void> clearTables();
  // Every direct entry of both folders; the folders themselves stay.
  virtual QCoro::Task<void> clearFolders();
  virtual QCoro::Task<void> clearLocalPrefs();

 private:
  AppDatabase& database_;
  PreferenceStore& preferences_;
  std::filesystem::path attachments_;
  std::filesystem::path thumbs_;
};

class LocalDataClear {
 public:
  static constexpr const char* kPendingKey = "clear_pending";

  LocalDataClear(AppDatabase& database, SyncStore& store, LocalDataReset& reset)
      : database_(database), store_(store), reset_(reset) {}
  LocalDataClear(const LocalDataClear&) = delete;
  LocalDataClear& operator=(const LocalDataClear&) = delete;

  // Marks the clear, empties the outbox and the parked records, clears
  // the data, forgets the owner and removes the mark. A failure leaves the
  // mark set, is logged as "clear_failed" and reaches the caller.
  QCoro::Task<void> clear();
  // Finishes a clear that was interrupted; true when one was pending.
  QCoro::Task<bool> resumeIfPending();

 private:
  AppDatabase& database_;
  SyncStore& store_;
  LocalDataReset& reset_;
};

}  // namespace vellumo
