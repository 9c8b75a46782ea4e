// DatabaseMaintenance: keeps the database small and healthy without the user
// asking, once per opening of the database.
//
// Five steps, one after the other: "purge_trash" (trash groups past the
// cutoff), "purge_schema" (schema deleted before the cutoff),
// "attachments" (orphan rows and files), "quick_check" (at most weekly,
// capped) and "vacuum" (a bounded number of free pages back to the file
// system). Each step stands alone: its failure is logged as a "maintenance"
// warning with the step name as the code, and the next step runs.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <optional>

namespace vellumo {

class TrashStore;
class PurgeDeletedSchema;
class RemoveAttachments;
class StoreContext;
class TimerSource;

class DatabaseMaintenance {
 public:
  static constexpr const char* kArea = "maintenance";
  static constexpr const char* kLastQuickCheckKey = "last_quick_check";
  static constexpr const char* kQuickCheckFailedKey = "quick_check_failed";
  // A check started less than this long ago (and not in the future) is not
  // repeated.
  static constexpr std::int64_t kQuickCheckIntervalMs = 604800000;  // 7 days
  // A check of a very large file must not hold the one database worker
  // for long; it is interrupted after this and tried again next time.
  static constexpr std::chrono::milliseconds kQuickCheckCap{20000};
  // One run returns at most kVacuumPasses x kVacuumPagesPerPass free pages;
  // a longer free list shrinks over several runs, so no run blocks writes
  // for long.
  static constexpr int kVacuumPasses = 40;
  static constexpr int kVacuumPagesPerPass = 256;

  // Borrows every collaborator, which must outlive the run. `timers` times
  // the quick check's cap; `quickCheckCap` is kQuickCheckCap unless a caller
  // (a test) wants a shorter one.
  DatabaseMaintenance(const StoreContext& context, TrashStore& purgeTrash, PurgeDeletedSchema& purgeSchema,
                      RemoveAttachments& removeAttachments, TimerSource& timers,
                      std::chrono::milliseconds quickCheckCap = kQuickCheckCap)
      : context_(context),
        purgeTrash_(purgeTrash),
        purgeSchema_(purgeSchema),
        removeAttachments_(removeAttachments),
        timers_(timers),
        quickCheckCap_(quickCheckCap) {}
  DatabaseMaintenance(const DatabaseMaintenance&) = delete;
  DatabaseMaintenance& operator=(const DatabaseMaintenance&) = delete;

  // Runs the five steps in order; completes when the last has ended. Never
  // fails.
  QCoro::Task<void> run();
  // True when the check answered "ok", false when it found damage (then
  // "quick_check_failed" is set and a warning logged), none when it was
  // skipped because the last one started less than 7 days ago. A check cut
  // off by the cap fails with TimeoutError and writes nothing.
  QCoro::Task<std::optional<bool>> quickCheck();
  // Returns free pages to the file system, at most kVacuumPasses passes.
  QCoro::Task<void> vacuum();

 private:
  const StoreContext& context_;
  TrashStore& purgeTrash_;
  PurgeDeletedSchema& purgeSchema_;
  RemoveAttachments& removeAttachments_;
  TimerSource& timers_;
  std::chrono::milliseconds quickCheckCap_;
};

}  // namespace vellumo
