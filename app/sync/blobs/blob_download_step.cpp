/*
 * Gets an attachment's file in two awaited steps: a database job looks up the row's blob id, then
 * the blob client downloads by that id. The inner step turns the refusals it expects into a
 * status; whatever else it throws lands in the outer catch, so a standard exception ends as an
 * answer too.
 */
#include "sync/blobs/blob_download_step.h"

#include <optional>
#include <string>

#include "account/account_errors.h"
#include "log/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/sync_credentials.h"

namespace vellumo {

namespace {

constexpr const char* kBlobIdOf = "SELECT blob_id FROM attachments WHERE uid = ?";

}  // namespace

bool BlobDownloadStep::signedIn() const { return session_.currentUserId().has_value(); }

QCoro::Task<AttachmentFileStatus> BlobDownloadStep::fetch(Attachment attachment, std::filesystem::path target) {
  try {
    // The job carries its own copy of the uid, because attachment itself is moved into the
    // download later.
    auto reading = database_.run([uid = attachment.uid](SqlSession& s) -> std::optional<std::string> {
      const SqlRows rows = s.select(kBlobIdOf, {uid});
      if (rows.empty()) return std::nullopt;
      return rows.front().optionalText("blob_id");
    });
    const std::optional<std::string> blobId = co_await std::move(reading);
    // No row, a null id and an empty id all end here, before the network is touched.
    if (!blobId || blobId->empty()) co_return AttachmentFileStatus::notArrived;
    auto downloading = download(*blobId, std::move(attachment), std::move(target));
    // Awaited inside the try: what download throws surfaces at this co_await, where the catch
    // below can see it.
    co_return co_await std::move(downloading);
  } catch (const std::exception&) {
    DiagnosticLog::record("sync", std::current_exception());
  }
  co_return AttachmentFileStatus::failed;
}

QCoro::Task<AttachmentFileStatus> BlobDownloadStep::download(std::string blobId, Attachment attachment,
                                                             std::filesystem::path target) {
  try {
    // Only the folder of target is handed over, so the file's name in it is up to the client.
    auto downloading = blobs_.downloadTo(blobId, attachment.sha256, attachment.ext, target.parent_path());
    const bool downloaded = co_await std::move(downloading);
    // A 304 brought nothing: the file is still not here.
    co_return downloaded ? AttachmentFileStatus::ready : AttachmentFileStatus::failed;
  } catch (const SyncSignedOutException&) {
    co_return AttachmentFileStatus::notArrived;
  } catch (const BlobsUnavailableException&) {
    co_return AttachmentFileStatus::notArrived;
  } catch (const SyncApiException& error) {
    if (error.status() == 404) co_return AttachmentFileStatus::notArrived;
    co_return AttachmentFileStatus::failed;
  }
}

}  // namespace vellumo
