// AttachmentFileStatus and AttachmentAvailability: whether an attachment's
// file is on this computer, and the fetch of one that is not.
//
// Rows travel with sync and files travel apart as blobs, so a row can be
// here before its file. Fetching belongs to the sync side, which gives an
// AttachmentDownloadStep. A row whose file is absent is "missing" while
// this computer is not signed in to an account that could fetch it, and
// otherwise whatever the fetch makes of it. ensureLocal keeps one check per attachment uid in flight: every
// caller during a check shares its answer, and the next call checks again.
//
// AttachmentArrivals: the counter the sync side raises when files may have
// arrived; the image and file blocks listen to it.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/state_holder.h"
#include "platform/task_scope.h"
#include "store/write/attachment_store.h"

namespace vellumo {

class AppDatabase;
class AttachmentFiles;
class AttachmentLocations;
class Completion;

enum class AttachmentFileStatus { ready, notArrived, failed, missing };
// "AttachmentFileStatus." and the value's name.
std::string_view textOf(AttachmentFileStatus status);

class AttachmentDownloadStep {
 public:
  virtual ~AttachmentDownloadStep() = default;
  // Whether this computer is signed in to an account that could fetch a
  // file; asked before every fetch.
  virtual bool signedIn() const = 0;
  // Fetches the file of a row that is here into `target` (its stored file)
  // and answers what became of it; never fails (a failure is a status).
  virtual QCoro::Task<AttachmentFileStatus> fetch(Attachment attachment, std::filesystem::path target) = 0;
};

// Until sync can fetch blobs: no account, so an absent file is missing.
class NoDownloads final : public AttachmentDownloadStep {
 public:
  bool signedIn() const override { return false; }
  QCoro::Task<AttachmentFileStatus> fetch(Attachment, std::filesystem::path) override {
    co_return AttachmentFileStatus::notArrived;
  }
};

struct ArrivalsState {
  int count = 0;
  friend bool operator==(const ArrivalsState&, const ArrivalsState&) = default;
};

class AttachmentArrivals final : public StateHolder<ArrivalsState> {
 public:
  void raise() { setState({state().count + 1}); }
};

class AttachmentAvailability {
 public:
  // Borrows all four, which must outlive this object.
  AttachmentAvailability(AppDatabase& database, AttachmentLocations& locations, AttachmentFiles& files,
                         AttachmentDownloadStep& downloads)
      : database_(database), locations_(locations), files_(files), downloads_(downloads) {}
  ~AttachmentAvailability();
  AttachmentAvailability(const AttachmentAvailability&) = delete;
  AttachmentAvailability& operator=(const AttachmentAvailability&) = delete;

  // missing without a row or with a hash or extension that names no file;
  // ready when the stored file is there; missing when it is not and no
  // account could fetch it; else what the download step gives.
  // Only a failure to read the row reaches the caller.
  QCoro::Task<AttachmentFileStatus> availability(std::string uid);
  // availability(), at most one at a time per uid.
  QCoro::Task<AttachmentFileStatus> ensureLocal(std::string uid);
  // The checks running now (for tests and diagnostics).
  std::size_t checksInFlight() const { return inFlight_.size(); }

 private:
  struct Check;
  QCoro::Task<void> runCheck(std::string uid, std::shared_ptr<Check> check);

  AppDatabase& database_;
  AttachmentLocations& locations_;
  AttachmentFiles& files_;
  AttachmentDownloadStep& downloads_;
  std::map<std::string, std::shared_ptr<Check>> inFlight_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
