/*
 * Runs three independent reads for a page's details, each in a closure that owns its uid or page.
 * They need no order among themselves, and a write that falls between two of them can show in one
 * and not the other.
 */
#include "store/pages/page_details_reader.h"

#include "store/engine/app_database.h"
#include "store/pages/page_ancestors.h"
#include "store/write/block_store.h"

namespace vellumo {

QCoro::Task<std::vector<Block>> PageDetailsReader::blocksOf(std::string pageUid) {
  return database_.run(
      [uid = std::move(pageUid)](SqlSession& session) { return BlockStore::blocksOfPage(session, uid); });
}

QCoro::Task<std::vector<Page>> PageDetailsReader::ancestorsOf(Page page) {
  // The walk starts from the parentUid in the caller's copy, even if the stored page has moved
  // since.
  return database_.run([page = std::move(page)](SqlSession& session) { return PageAncestors::call(session, page); });
}

QCoro::Task<std::vector<Attachment>> PageDetailsReader::attachmentsOf(std::string pageUid) {
  return database_.run(
      [uid = std::move(pageUid)](SqlSession& session) { return AttachmentStore::attachmentsOfPage(session, uid); });
}

}  // namespace vellumo
