// AttachmentRepository: stores a file and builds the attachment record that
// describes it (not yet written).
// AttachmentImporter: imports one file as a new image or file block of a
// page: the file first, then the row and the block in one "attachments"
// unit of work.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/write/app_failure.h"
#include "store/write/attachment_store.h"
#include "model/blocks/block.h"

namespace vellumo {

class AttachmentBlockWrite;
class AttachmentFileStore;
class Clock;
class HlcSource;

// Why an import did not happen: "too_large" (above 100 MiB), "copy" (the
// file could not be read or stored) or "unreadable" (a cover picture that
// does not decode).
class AttachmentImportFailure : public AppFailure {
 public:
  static constexpr const char* kTooLarge = "too_large";
  static constexpr const char* kCopy = "copy";
  static constexpr const char* kUnreadable = "unreadable";
  explicit AttachmentImportFailure(std::string code);
};

// A record and the hold that keeps its stored file from the sweep until the
// record is written.
struct StoredAttachment {
  Attachment attachment;
  std::shared_ptr<void> hold;
  // A picture a picture block can show (a vector one or one too large to
  // decode included); false for every other file and for a picture file
  // whose decoder fails, which is then imported as a file.
  bool showsAsPicture = false;
};

class AttachmentRepository {
 public:
  // Borrows all three, which must outlive this object.
  AttachmentRepository(AttachmentFileStore& files, HlcSource& stamps, const Clock& clock)
      : files_(files), stamps_(stamps), clock_(clock) {}
  AttachmentRepository(const AttachmentRepository&) = delete;
  AttachmentRepository& operator=(const AttachmentRepository&) = delete;

  // Copies the file in; a picture's width and height come from the stored
  // file's header (none when no decoder reads it), and its first frame is
  // decoded on a worker to learn whether it can be shown. Fails as
  // AttachmentFileStore::copyIn does.
  QCoro::Task<StoredAttachment> storeFile(std::filesystem::path source, std::string pageUid,
                                          std::optional<std::string> blockUid, std::string mime, std::string name);

 private:
  AttachmentFileStore& files_;
  HlcSource& stamps_;
  const Clock& clock_;
};

struct ImportedAttachment {
  Block block;
  Attachment attachment;
};

class AttachmentImporter {
 public:
  // Borrows all three, which must outlive this object.
  AttachmentImporter(AttachmentRepository& repository, AttachmentBlockWrite& write, const Clock& clock)
      : repository_(repository), write_(write), clock_(clock) {}
  AttachmentImporter(const AttachmentImporter&) = delete;
  AttachmentImporter& operator=(const AttachmentImporter&) = delete;

  // An image block for a picture that can be shown, else a file block.
  // Fails with AttachmentImportFailure before any transaction, or with the
  // failure of the transaction (a stored file then stays for the sweep).
  QCoro::Task<ImportedAttachment> importFile(std::filesystem::path source, std::string pageUid, std::string sortKey,
                                             int depth, std::string mime, std::string name);

 private:
  AttachmentRepository& repository_;
  AttachmentBlockWrite& write_;
  const Clock& clock_;
};

}  // namespace vellumo
