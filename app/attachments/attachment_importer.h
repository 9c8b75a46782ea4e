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
#include "editor/block.h"

namespace vellumo {

class AttachmentBlockWrite;
class AttachmentFileStore;
class Clock;
class HlcSource;

// Why an import did not happen: "too_large" (above 100 MiB) or "copy" (the
// file could not be read or stored).
class AttachmentImportFailure : public AppFailure {
 public:
  static constexpr const char* kTooLarge = "too_large";
  static constexpr const char* kCopy = "copy";
  explicit AttachmentImportFailure(std::string code);
};

// A record and the hold that keeps its stored file from the sweep until the
// record is written.
struct StoredAttachment {
  Attachment attachment;
  std::shared_ptr<void> hold;
};

class AttachmentRepository {
 public:
  // Borrows all three, which must outlive this object.
  AttachmentRepository(AttachmentFileStore& files, HlcSource& stamps, const Clock& clock)
      : files_(files), stamps_(stamps), clock_(clock) {}

  // Copies the file in; a picture's width and height come from the stored
  // file's header (none when it cannot be decoded). Fails as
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
