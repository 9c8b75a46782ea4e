/*
 * Wraps static reads of the page, block, link and trash queries as jobs for the database worker,
 * each returning the task of database_.run directly, so that a failure surfaces where the caller
 * awaits it.
 */
#include "store/pages/page_reader.h"

#include "store/engine/app_database.h"
#include "store/pages/linking_pages.h"
#include "store/pages/page_ancestors.h"
#include "store/write/block_store.h"
#include "store/pages/page_store.h"

namespace vellumo {

QCoro::Task<std::optional<Page>> PageReader::page(std::string uid) {
  // The closure owns the uid because the parameter is gone once this function returns, while the
  // job may run later; a captured reference would dangle.
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::pageByUid(session, uid); });
}

QCoro::Task<std::int64_t> PageReader::linkingPageCount(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return LinkingPages::count(session, uid); });
}

QCoro::Task<std::vector<TrashGroup>> PageReader::trashGroups() {
  return database_.run([](SqlSession& session) { return TrashQueries::groups(session); });
}

QCoro::Task<std::vector<Page>> PageReader::ancestors(Page page) {
  return database_.run([page = std::move(page)](SqlSession& session) { return PageAncestors::call(session, page); });
}

QCoro::Task<std::vector<Block>> PageReader::blocksOf(std::string pageUid) {
  return database_.run(
      [uid = std::move(pageUid)](SqlSession& session) { return BlockStore::blocksOfPage(session, uid); });
}

QCoro::Task<std::vector<Page>> PageReader::pages(std::vector<std::string> uids) {
  // The answer does not follow the list: a repeated uid gives its page once, unknown uids leave no
  // gap, and the order is whatever the query yields.
  return database_.run(
      [uids = std::move(uids)](SqlSession& session) { return PageStore::pagesByUids(session, uids); });
}

}  // namespace vellumo
