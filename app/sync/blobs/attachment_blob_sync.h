// AttachmentBlobSync: the attachment duties of sync for one open database.
//
// After a sync cycle, uploadPending sends the files of rows that have no
// blob id yet (a file shared by several rows once), writes the blob id into
// each row with a fresh stamp and queues the row for pushing, so other
// devices learn where its file is. A row whose file is not on this computer
// waits for a later cycle. One upload run at a time; a missing session, the
// network, a user change or switched-off blob storage end a run, keeping the
// rows done so far.
//
// fileStatus answers whether an attachment's file is here, fetching it when
// it is not; callers asking about one uid while its check runs share its
// answer. The revision goes up when files may have arrived, and the
// attachment views listening to it load again.
//
// UI thread only. Borrows every collaborator; they must outlive it.
#pragma once

#include <QCoroTask>

#include <string>

#include "attachments/attachment_availability.h"

namespace vellumo {

class AppDatabase;
class AttachmentLocations;
class BlobClient;
class SyncChangeSink;
class SyncCredentials;

class AttachmentBlobSync {
 public:
  struct Parts {
    AppDatabase& database;
    AttachmentLocations& locations;
    AttachmentAvailability& availability;
    AttachmentArrivals& revision;
    BlobClient& blobs;
    const SyncCredentials& session;
    SyncChangeSink& sink;
  };
  explicit AttachmentBlobSync(Parts parts) : parts_(parts) {}

  // The number of rows that got their blob id in this run.
  QCoro::Task<int> uploadPending();
  bool hasSession() const;
  bool uploading() const { return uploading_; }
  QCoro::Task<AttachmentFileStatus> fileStatus(std::string uid);
  // Raises the revision by one; answers the value it had.
  int bumpRevision();
  int revision() const { return parts_.revision.state().count; }

 private:
  QCoro::Task<int> uploadRows();

  Parts parts_;
  bool uploading_ = false;
};

}  // namespace vellumo
