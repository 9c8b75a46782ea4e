/*
 * Reads a collection's entries in one database run and cuts each page down to what a link shows,
 * moving the strings out because the page list is a temporary.
 */
#include "store/collection_screen/relation_candidates.h"

#include "store/engine/app_database.h"
#include "store/pages/collection_entries.h"

namespace vellumo {

QCoro::Task<std::vector<LinkedPage>> RelationCandidates::of(AppDatabase& database, std::string collectionUid) {
  return database.run([uid = std::move(collectionUid)](SqlSession& session) {
    std::vector<LinkedPage> pages;
    for (auto& page : CollectionEntries::entriesOf(session, uid)) {
      pages.push_back(LinkedPage{std::move(page.uid), std::move(page.title), std::move(page.icon), false});
    }
    return pages;
  });
}

}  // namespace vellumo
