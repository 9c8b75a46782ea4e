/*
 * Turns a file on disk into an attachment record and a block that shows it. importFile() has
 * storeFile() copy the file, examine a picture and fill in the record, then passes record and
 * block to one write. The hold taken by the copy travels inside StoredAttachment, so the stored
 * file stays protected across both coroutines until that write is over.
 */
#include "attachments/attachment_importer.h"


#include <exception>
#include <utility>

#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/image_files.h"
#include "model/blocks/block_type.h"
#include "platform/cross_thread_call.h"
#include "platform/clock.h"
#include "store/engine/new_id.h"
#include "store/write/attachment_block_write.h"
#include "store/write/sync_change_sink.h"

namespace vellumo {

namespace fs = std::filesystem;

AttachmentImportFailure::AttachmentImportFailure(std::string code)
    : AppFailure(code, "the file could not be imported (" + code + ")") {}

QCoro::Task<StoredAttachment> AttachmentRepository::storeFile(fs::path source, std::string pageUid,
                                                              std::optional<std::string> blockUid, std::string mime,
                                                              std::string name) {
  auto copying = files_.copyIn(source, name);
  CopiedFile copied = co_await std::move(copying);
  Attachment attachment;
  bool picture = false;
  if (MimeTypes::isImage(mime)) {
    // The lambda runs on a worker and takes its own copy of the path. It reads the stored copy, so
    // later changes to the source do not matter.
    auto reading = runInBackground([stored = copied.path] {
      return std::make_pair(ImageFiles::check(stored), ImageFiles::sizeOf(stored));
    });
    const auto [decoding, size] = co_await std::move(reading);
    // Any result but undecodable counts as a picture. A broken file passed as "image/png" keeps
    // that media type but becomes a file block.
    picture = decoding != ImageFiles::Decoding::undecodable;
    if (size) {
      attachment.width = size->width();
      attachment.height = size->height();
    }
  }
  attachment.uid = newId();
  attachment.pageUid = std::move(pageUid);
  attachment.blockUid = std::move(blockUid);
  attachment.sha256 = copied.file.sha256;
  attachment.ext = copied.file.ext;
  // Drops any folder part but keeps the case: "trip/Photo.PNG" is recorded as "Photo.PNG".
  attachment.originalName = fs::path(name).filename().string();
  attachment.mime = std::move(mime);
  attachment.size = copied.file.size;
  attachment.createdAt = clock_.now();
  attachment.hlc = stamps_.nextStamp();
  // The hold must move out with the record; left in `copied`, it would end here, before the row
  // exists.
  co_return StoredAttachment{std::move(attachment), std::move(copied.hold), picture};
}

QCoro::Task<ImportedAttachment> AttachmentImporter::importFile(fs::path source, std::string pageUid,
                                                              std::string sortKey, int depth, std::string mime,
                                                              std::string name) {
  // Made before the copy because the two records name each other: the attachment carries this uid,
  // and the block's "att" property carries the attachment's.
  const std::string blockUid = newId();
  std::optional<StoredAttachment> stored;
  std::optional<std::string> failure;
  try {
    auto storing = repository_.storeFile(source, pageUid, blockUid, mime, name);
    stored.emplace(co_await std::move(storing));
  } catch (const AttachmentTooLargeException&) {
    // This handler has to stay ahead of the general one, which would also match the exception and
    // report "copy".
    failure = AttachmentImportFailure::kTooLarge;
  } catch (const std::exception&) {
    failure = AttachmentImportFailure::kCopy;
  }
  if (failure) throw AttachmentImportFailure(*failure);

  const Block::Time now = clock_.now();
  Block block;
  block.uid = blockUid;
  block.pageUid = pageUid;
  block.sortKey = std::move(sortKey);
  block.depth = depth;
  block.type = std::string(stored->showsAsPicture ? BlockType(BlockType::image).name()
                                                   : BlockType(BlockType::file).name());
  block.props["att"] = stored->attachment.uid;
  block.createdAt = now;
  block.updatedAt = now;
  block.hlc = stored->attachment.hlc;
  BlockChanges changes{pageUid, {block}, {}};
  auto writing = write_.call(stored->attachment, std::move(changes));
  // If the write throws, the reset below is skipped and the hold ends with this coroutine's locals
  // instead.
  std::vector<Block> saved = co_await std::move(writing);
  // The row has committed (or failed): the sweep may judge the file again.
  stored->hold.reset();
  co_return ImportedAttachment{saved.at(0), stored->attachment};
}

}  // namespace vellumo
