/*
 * Finds out whether an attachment's file is here and fetches it if it can. availability() does one
 * full check: row, path, file on disk, account, fetch. ensureLocal() puts a shared Check per uid
 * in front of it, and runCheck() fills that Check and wakes the callers waiting on it.
 */
#include "attachments/attachment_availability.h"

#include <exception>
#include <system_error>

#include "attachments/attachment_files.h"
#include "attachments/attachment_locations.h"
#include "editor/engine/completion.h"
#include "store/write/attachment_block_write.h"

namespace vellumo {

namespace fs = std::filesystem;

std::string_view textOf(AttachmentFileStatus status) {
  switch (status) {
    case AttachmentFileStatus::ready: return "AttachmentFileStatus.ready";
    case AttachmentFileStatus::notArrived: return "AttachmentFileStatus.notArrived";
    case AttachmentFileStatus::failed: return "AttachmentFileStatus.failed";
    case AttachmentFileStatus::missing: return "AttachmentFileStatus.missing";
  }
  return "AttachmentFileStatus.missing";
}

// The result of one check, set before `done` completes. Each waiter holds a shared pointer, so it
// outlives its entry in inFlight_.
struct AttachmentAvailability::Check {
  Completion done;
  AttachmentFileStatus status = AttachmentFileStatus::missing;
  std::exception_ptr error;
};

AttachmentAvailability::~AttachmentAvailability() = default;

QCoro::Task<AttachmentFileStatus> AttachmentAvailability::availability(std::string uid) {
  auto reading = AttachmentQueries::byUid(database_, uid);
  const std::optional<Attachment> attachment = co_await std::move(reading);
  if (!attachment) co_return AttachmentFileStatus::missing;
  const std::optional<fs::path> path = locations_.resolve(*attachment);
  if (!path) co_return AttachmentFileStatus::missing;
  std::error_code error;
  // With an error code this doesn't throw; a path that can't be examined counts as not here.
  if (fs::is_regular_file(*path, error)) co_return AttachmentFileStatus::ready;
  // Without an account nothing could ever bring the file here: waiting for
  // it would be a promise nobody keeps.
  if (!downloads_.signedIn()) co_return AttachmentFileStatus::missing;
  // The sweep keeps the file (and its ".part") while it is being fetched.
  const std::shared_ptr<void> hold = files_.hold(path->filename().string());
  auto fetching = downloads_.fetch(*attachment, *path);
  const AttachmentFileStatus status = co_await std::move(fetching);
  co_return status;
}

QCoro::Task<AttachmentFileStatus> AttachmentAvailability::ensureLocal(std::string uid) {
  std::shared_ptr<Check> check;
  if (const auto it = inFlight_.find(uid); it != inFlight_.end()) {
    check = it->second;
  } else {
    check = std::make_shared<Check>();
    // Entered before the start, because a check that finishes at once must find its entry to erase
    // it.
    inFlight_.emplace(uid, check);
    scope_.start(runCheck(uid, check), "attachments");
  }
  co_await check->done.wait();
  // A failure reaches each of the callers that shared the check.
  if (check->error) std::rethrow_exception(check->error);
  co_return check->status;
}

QCoro::Task<void> AttachmentAvailability::runCheck(std::string uid, std::shared_ptr<Check> check) {
  try {
    check->status = co_await scope_.await([&] { return availability(uid); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (...) {
    check->error = std::current_exception();
  }
  // Erased before the waiters wake, so that one calling ensureLocal() again gets a new check and
  // not this finished one.
  if (const auto it = inFlight_.find(uid); it != inFlight_.end() && it->second == check) inFlight_.erase(it);
  check->done.complete();
}

}  // namespace vellumo
