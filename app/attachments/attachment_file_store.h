// AttachmentFileStore: copies an imported file into the attachments folder
// under the SHA-256 of its bytes.
//
// The file is read once on a worker thread of its own, each chunk going to
// the digest and to a working file "<id>.part" in the temporary folder; the
// working file is then renamed to its stored name, so the attachments folder
// never holds a partly written file. Only regular files are read (links are
// followed), and the limit is counted while the bytes stream, so a file that
// grows during the copy, a FIFO or a device never fills the disk.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "store/write/stored_file_name.h"

namespace vellumo {

class AppFolders;
class AttachmentFiles;

class AttachmentTooLargeException : public std::runtime_error {
 public:
  AttachmentTooLargeException() : std::runtime_error("AttachmentTooLargeException") {}
};

// The copy's result, and the hold that keeps the sweep away from the
// stored file until its row has committed (drop it then).
struct CopiedFile {
  StoredFile file;
  std::filesystem::path path;  // the stored file in the attachments folder
  std::shared_ptr<void> hold;
};

class AttachmentFileStore {
 public:
  static constexpr std::int64_t kMaxBytes = 104857600;  // 100 MiB, inclusive
  static constexpr const char* kTempFolder = "tmp";

  // Borrows both, which must outlive this object and every copy.
  AttachmentFileStore(AppFolders& folders, AttachmentFiles& files) : folders_(folders), files_(files) {}
  AttachmentFileStore(const AttachmentFileStore&) = delete;
  AttachmentFileStore& operator=(const AttachmentFileStore&) = delete;

  // Fails with AttachmentTooLargeException above the limit (nothing stays
  // behind) and with FileSystemError for a source that is missing,
  // unreadable or not a regular file, or when the folders cannot be written;
  // the working file is gone after every failure.
  QCoro::Task<CopiedFile> copyIn(std::filesystem::path source, std::string name);

 private:
  AppFolders& folders_;
  AttachmentFiles& files_;
};

}  // namespace vellumo
