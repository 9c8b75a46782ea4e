// AttachmentFiles: the attachment files on disk, stored once under their
// content hash in the folder "attachments" with thumbnails in "thumbs".
//
// Here: the sweep that deletes the stored files and thumbnails no
// attachment row names any more. A copy or download that is putting a file
// in place holds its name (hold()) until its row has committed, so the
// sweep, which may run alongside it, never takes the file from under it.
#pragma once

#include <QCoroTask>

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "store/write/attachment_sweep.h"

namespace vellumo {

class AppDatabase;
class AppFolders;

class AttachmentFiles final : public AttachmentSweep {
 public:
  static constexpr const char* kFolder = "attachments";
  static constexpr const char* kThumbsFolder = "thumbs";

  // Borrows both, which must outlive this object.
  AttachmentFiles(AppDatabase& database, AppFolders& folders) : database_(database), folders_(folders) {}
  AttachmentFiles(const AttachmentFiles&) = delete;
  AttachmentFiles& operator=(const AttachmentFiles&) = delete;

  // While the returned handle lives, the sweep keeps the stored file
  // `name` (and its ".part") and its thumbnail. Handles for one name nest.
  // Safe from any thread.
  [[nodiscard]] std::shared_ptr<void> hold(const std::string& name);

  // The names the attachment rows give their stored files: the sha256, then
  // "." and the extension when there is one.
  QCoro::Task<std::set<std::string>> referencedNames();
  // Deletes the plain files of the attachments folder that no row names and
  // nothing holds, then the thumbnails whose content is neither referenced
  // nor held; answers the number of stored files deleted (thumbnails are
  // not counted). A file that cannot be deleted is logged and still
  // counted. Never fails: any other failure is logged under "attachments"
  // and gives 0.
  QCoro::Task<int> sweep() override;
  // The same for the files `names` alone: the rest of the folder is left to
  // the full sweep.
  QCoro::Task<int> sweepNames(std::set<std::string> names) override;

 private:
  std::set<std::string> heldNames();
  int sweepFiles(const std::set<std::string>& referenced, const std::set<std::string>& held);
  void sweepThumbs(const std::set<std::string>& keep);

  AppDatabase& database_;
  AppFolders& folders_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::size_t> held_;
};

}  // namespace vellumo
