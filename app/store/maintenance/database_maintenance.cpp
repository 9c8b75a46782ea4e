#include "store/maintenance/database_maintenance.h"

#include <charconv>
#include <mutex>

#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "store/engine/app_database.h"
#include "store/pages/trash_store.h"
#include "store/engine/meta_store.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/maintenance/remove_attachments.h"
#include "store/engine/sqlite_exception.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

constexpr const char* kQuickCheck = "PRAGMA quick_check";
constexpr const char* kFreelistCount = "PRAGMA freelist_count";
constexpr const char* kIncrementalVacuum = "PRAGMA incremental_vacuum(256)";
static_assert(DatabaseMaintenance::kVacuumPagesPerPass == 256, "kIncrementalVacuum names the pages per pass");

// SQLite's primary result codes for a damaged file, which a quick check can
// raise instead of answering with findings.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

std::optional<std::int64_t> parseMillis(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// What the timer that caps a quick check shares with the job running it:
// the interrupt may only reach the connection while the check's own
// statement runs, never a later job's.
struct CheckDeadline {
  std::mutex mutex;
  bool running = false;
  bool expired = false;
};

// Runs the task `start` makes; a failure becomes a "maintenance" warning
// with the step's name as the code, and the result is dropped.
template <typename Start>
QCoro::Task<void> runStep(const char* name, Start start) {
  std::exception_ptr failure;
  try {
    auto task = start();
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) DiagnosticLog::warn(DatabaseMaintenance::kArea, name, failure);
}

}  // namespace

QCoro::Task<void> DatabaseMaintenance::run() {
  // Each step's failure is logged and the run goes on with the next.
  auto trash = runStep("purge_trash", [this] { return purgeTrash_.purgeExpired(); });
  co_await std::move(trash);
  auto schema = runStep("purge_schema", [this] { return purgeSchema_.call(); });
  co_await std::move(schema);
  auto attachments = runStep("attachments", [this] { return removeAttachments_.call(); });
  co_await std::move(attachments);
  auto check = runStep("quick_check", [this] { return quickCheck(); });
  co_await std::move(check);
  auto space = runStep("vacuum", [this] { return vacuum(); });
  co_await std::move(space);
}

QCoro::Task<std::optional<bool>> DatabaseMaintenance::quickCheck() {
  AppDatabase& database = context_.database();
  const std::int64_t now = context_.clock().nowMs();
  auto readLast = database.run([](SqlSession& s) { return MetaStore::readIn(s, kLastQuickCheckKey); });
  const std::optional<std::int64_t> last = parseMillis(co_await std::move(readLast));
  if (last && now - *last < kQuickCheckIntervalMs && now >= *last) co_return std::nullopt;

  auto deadline = std::make_shared<CheckDeadline>();
  auto check = database.run([deadline](SqlSession& s) -> std::optional<SqlRows> {
    {
      const std::lock_guard lock(deadline->mutex);
      if (deadline->expired) return std::nullopt;
      deadline->running = true;
    }
    struct Done {
      CheckDeadline& deadline;
      ~Done() {
        const std::lock_guard lock(deadline.mutex);
        deadline.running = false;
      }
    } done{*deadline};
    try {
      return s.select(kQuickCheck);
    } catch (const SqliteException& error) {
      // A file damaged badly enough makes the check fail instead of
      // answering; that is a finding too, unless the cap cut it off.
      if (error.primaryCode() != kSqliteCorrupt && error.primaryCode() != kSqliteNotADatabase) throw;
      const std::lock_guard lock(deadline->mutex);
      if (deadline->expired) throw;
      return SqlRows{};
    }
  });
  const auto timer = timers_.start(quickCheckCap_, [deadline, &database] {
    const std::lock_guard lock(deadline->mutex);
    deadline->expired = true;
    if (deadline->running) database.interrupt();
  });
  std::optional<SqlRows> rows;
  std::exception_ptr failure;
  try {
    rows = co_await std::move(check);
  } catch (...) {
    failure = std::current_exception();
  }
  bool expired = false;
  {
    const std::lock_guard lock(deadline->mutex);
    expired = deadline->expired;
  }
  if (expired) throw TimeoutError("the quick check did not finish in time");
  if (failure) std::rethrow_exception(failure);

  const bool passed = rows->size() == 1 && rows->front().size() > 0 &&
                      std::holds_alternative<std::string>(rows->front().at(0)) &&
                      std::get<std::string>(rows->front().at(0)) == "ok";
  auto record = database.run([now, passed](SqlSession& s) {
    MetaStore::writeIn(s, kLastQuickCheckKey, std::to_string(now));
    if (passed) {
      MetaStore::removeIn(s, kQuickCheckFailedKey);
    } else {
      MetaStore::writeIn(s, kQuickCheckFailedKey, "1");
    }
  });
  co_await std::move(record);
  if (!passed) DiagnosticLog::warn(kArea, kQuickCheckFailedKey);
  co_return passed;
}

QCoro::Task<void> DatabaseMaintenance::vacuum() {
  AppDatabase& database = context_.database();
  for (int pass = 0; pass < kVacuumPasses; ++pass) {
    // One pass per job, so other work gets the worker in between.
    auto step = database.run([](SqlSession& s) {
      if (s.select(kFreelistCount).at(0).integer("freelist_count") == 0) return false;
      s.execute(kIncrementalVacuum);
      return true;
    });
    if (!co_await std::move(step)) break;
  }
}

}  // namespace vellumo
