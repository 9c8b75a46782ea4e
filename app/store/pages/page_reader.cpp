#include "store/pages/page_reader.h"

#include "store/engine/app_database.h"
#include "store/pages/linking_pages.h"
#include "store/pages/page_store.h"

namespace vellumo {

QCoro::Task<std::optional<Page>> PageReader::page(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::pageByUid(session, uid); });
}

QCoro::Task<std::int64_t> PageReader::linkingPageCount(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return LinkingPages::count(session, uid); });
}

QCoro::Task<std::vector<TrashGroup>> PageReader::trashGroups() {
  return database_.run([](SqlSession& session) { return TrashQueries::groups(session); });
}

}  // namespace vellumo
