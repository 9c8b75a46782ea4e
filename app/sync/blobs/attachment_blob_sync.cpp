/*
 * Uploads the files of attachments that have no blob id yet and records the ids they receive.
 * uploadPending lets one run through at a time and hands over to uploadRows, which reads the
 * waiting rows, uploads their files one after another and commits after each row. Interrupted work
 * needs no bookkeeping: a row without a blob_id is selected again by the next run.
 */
#include "sync/blobs/attachment_blob_sync.h"

#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "account/account_errors.h"
#include "attachments/attachment_locations.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"
#include "store/engine/row_records.h"
#include "store/engine/sql_session.h"
#include "store/write/sync_change_sink.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/sync_credentials.h"

namespace vellumo {

namespace {

constexpr const char* kWithoutBlob = "SELECT * FROM attachments WHERE blob_id IS NULL ORDER BY created_at, uid";
constexpr const char* kSetBlob = "UPDATE attachments SET blob_id = ?, hlc = ? WHERE uid = ?";
constexpr const char* kDefaultMime = "application/octet-stream";

}  // namespace

bool AttachmentBlobSync::hasSession() const { return parts_.session.currentUserId().has_value(); }

// Answers the revision as it was before the raise, so it has to be read first.
int AttachmentBlobSync::bumpRevision() {
  const int before = revision();
  parts_.revision.raise();
  return before;
}

QCoro::Task<AttachmentFileStatus> AttachmentBlobSync::fileStatus(std::string uid) {
  return parts_.availability.ensureLocal(std::move(uid));
}

QCoro::Task<int> AttachmentBlobSync::uploadPending() {
  // No co_await stands between this test and setting the flag, so a second call on the same thread
  // finds it set and returns 0.
  if (uploading_ || !hasSession()) co_return 0;
  // The guard below resets the flag in its deleter. A shared_ptr runs a custom deleter even for a
  // null pointer, whereas a unique_ptr would skip it.
  uploading_ = true;
  // Cleared however the run ends.
  const std::shared_ptr<void> mark(nullptr, [this](void*) { uploading_ = false; });
  auto uploadingRows = uploadRows();
  co_return co_await std::move(uploadingRows);
}

QCoro::Task<int> AttachmentBlobSync::uploadRows() {
  // Rows that share a file share its upload.
  std::map<std::string, std::string> blobOfSha;
  // Declared outside the try, so rows finished before an error are still counted in the result.
  int done = 0;
  try {
    auto reading = parts_.database.run([](SqlSession& s) {
      std::vector<Attachment> rows;
      for (const SqlRow& row : s.select(kWithoutBlob)) rows.push_back(Attachment::fromRow(AttachmentRow::map(row)));
      return rows;
    });
    const std::vector<Attachment> rows = co_await std::move(reading);
    for (const Attachment& row : rows) {
      // Three rows of which two share a sha256 make two uploads but three transactions, and the
      // result is 3. A file that was skipped is not remembered, so another row with the same hash
      // is checked again.
      auto known = blobOfSha.find(row.sha256);
      if (known == blobOfSha.end()) {
        const std::optional<std::filesystem::path> file = parts_.locations.resolve(row);
        if (!file) continue;
        // The disk check runs off this thread with its own copy of the path. The error_code form
        // makes a failed check answer false instead of throwing.
        auto probing = runInBackground([path = *file] {
          std::error_code error;
          return std::filesystem::is_regular_file(path, error);
        });
        const bool present = co_await std::move(probing);
        // Not on this computer: a later cycle tries again.
        if (!present) continue;
        auto uploading = parts_.blobs.uploadFile(*file, row.mime.empty() ? kDefaultMime : row.mime);
        const std::string blobId = co_await std::move(uploading);
        known = blobOfSha.emplace(row.sha256, blobId).first;
      }
      // The blob id, the new stamp and the queue entry are written in one transaction per row, so
      // an id is not stored without being queued. An error on a later row leaves earlier ones
      // committed.
      auto writing = parts_.database.transaction(
          [uid = row.uid, blobId = known->second, sink = &parts_.sink](SqlSession& s) {
            s.execute(kSetBlob, {blobId, sink->nextStamp(), uid});
            sink->enqueue(s, AttachmentStore::kEntity, {uid});
          });
      co_await std::move(writing);
      ++done;
    }
  } catch (const NotAuthenticatedException&) {
    // No session, no network, another user or no blob storage: the rows
    // left wait for the next cycle.
  } catch (const SyncNetworkException&) {
  } catch (const SyncSignedOutException&) {
  } catch (const BlobsUnavailableException&) {
  } catch (const std::exception&) {
    // Other errors are logged and also end the run, without reaching the caller.
    DiagnosticLog::record("sync", std::current_exception());
  }
  co_return done;
}

}  // namespace vellumo
