// BlobDownloadStep: the fetch of an attachment's file from the account's
// blob storage, for the attachments' availability check.
//
// The row's blob id is read from the database; a row without one has not
// arrived (its file was never uploaded). The answer of the download:
// ready when the file is in place; notArrived when the user changed
// meanwhile, blob storage is switched off or the service has no such blob
// (404); failed for a 304, any other status and every unexpected failure,
// which is logged under "sync".
//
// UI thread only. Borrows every collaborator.
#pragma once

#include "attachments/attachment_availability.h"

namespace vellumo {

class AppDatabase;
class BlobClient;
class SyncCredentials;

class BlobDownloadStep final : public AttachmentDownloadStep {
 public:
  BlobDownloadStep(AppDatabase& database, BlobClient& blobs, const SyncCredentials& session)
      : database_(database), blobs_(blobs), session_(session) {}
  BlobDownloadStep(const BlobDownloadStep&) = delete;
  BlobDownloadStep& operator=(const BlobDownloadStep&) = delete;

  bool signedIn() const override;
  QCoro::Task<AttachmentFileStatus> fetch(Attachment attachment, std::filesystem::path target) override;

 private:
  QCoro::Task<AttachmentFileStatus> download(std::string blobId, Attachment attachment, std::filesystem::path target);

  AppDatabase& database_;
  BlobClient& blobs_;
  const SyncCredentials& session_;
};

}  // namespace vellumo
