// SyncedDownloads: the attachment download step of a workspace. Until its
// sync stack is built, and in a workspace that does not sync, nothing can
// be fetched: an absent file has not arrived. Once the stack is there, a
// file that is not here is fetched from the account's blob storage.
//
// UI thread only. Borrows the step it is given, which must outlive it or
// be taken back first (attach(nullptr)).
#pragma once

#include "attachments/attachment_availability.h"

namespace vellumo {

class SyncedDownloads final : public AttachmentDownloadStep {
 public:
  SyncedDownloads() = default;
  SyncedDownloads(const SyncedDownloads&) = delete;
  SyncedDownloads& operator=(const SyncedDownloads&) = delete;

  void attach(AttachmentDownloadStep* step) { step_ = step; }

  bool signedIn() const override { return step_ && step_->signedIn(); }
  QCoro::Task<AttachmentFileStatus> fetch(Attachment attachment, std::filesystem::path target) override {
    if (!step_) co_return AttachmentFileStatus::notArrived;
    auto fetching = step_->fetch(std::move(attachment), std::move(target));
    co_return co_await std::move(fetching);
  }

 private:
  AttachmentDownloadStep* step_ = nullptr;
};

}  // namespace vellumo
