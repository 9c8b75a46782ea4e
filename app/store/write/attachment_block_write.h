// AttachmentBlockWrite: an imported file's attachment row and the image or
// file block that shows it, written together in one "attachments" unit of
// work, so a page never holds a block whose row is missing or the reverse.
//
// AttachmentQueries: the attachment rows read on the database worker.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "store/write/attachment_store.h"
#include "store/write/save_blocks.h"

namespace vellumo {

class AppDatabase;
class HlcSource;
class StoreContext;
class UnitOfWork;

class AttachmentBlockWrite {
 public:
  static constexpr const char* kLabel = "attachments";

  // Borrows all three, which must outlive this object.
  AttachmentBlockWrite(const StoreContext& context, UnitOfWork& unitOfWork, HlcSource& stamps)
      : context_(context), unitOfWork_(unitOfWork), stamps_(stamps) {}
  AttachmentBlockWrite(const AttachmentBlockWrite&) = delete;
  AttachmentBlockWrite& operator=(const AttachmentBlockWrite&) = delete;

  // Inserts the row, then saves the blocks as every block save does
  // (restamped, indexed); answers the stored blocks. A failure leaves
  // neither the row nor the blocks behind.
  QCoro::Task<std::vector<Block>> call(Attachment attachment, BlockChanges changes);

 private:
  const StoreContext& context_;
  UnitOfWork& unitOfWork_;
  HlcSource& stamps_;
};

struct AttachmentQueries {
  // The row with this uid, or none. `database` must outlive the read.
  static QCoro::Task<std::optional<Attachment>> byUid(AppDatabase& database, std::string uid);
};

}  // namespace vellumo
