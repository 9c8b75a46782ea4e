/*
 * Writes an attachment row and its blocks in one labelled unit of work, and reads single rows by
 * uid.
 */
#include "store/write/attachment_block_write.h"

#include "store/engine/app_database.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<std::vector<Block>> AttachmentBlockWrite::call(Attachment attachment, BlockChanges changes) {
  std::string label = kLabel;
  // The closure owns both arguments but only borrows this object, which must therefore live until
  // the task ends.
  auto body = [this, attachment = std::move(attachment), changes = std::move(changes)](SqlSession& session) {
    // The row goes first, so a uid already stored fails the write before any block is saved.
    AttachmentStore(context_).insert(session, attachment);
    return SaveBlocks(context_, unitOfWork_, stamps_).write(session, changes);
  };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  std::vector<Block> stored = co_await std::move(task);
  co_return stored;
}

QCoro::Task<std::optional<Attachment>> AttachmentQueries::byUid(AppDatabase& database, std::string uid) {
  return database.run([uid = std::move(uid)](SqlSession& session) { return AttachmentStore::byUid(session, uid); });
}

}  // namespace vellumo
