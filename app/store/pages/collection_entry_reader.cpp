/*
 * Runs the collection's entry query as a database job; the job owns the uid, since the parameter
 * is gone once entriesOf returns.
 */
#include "store/pages/collection_entry_reader.h"

#include "store/engine/app_database.h"
#include "store/pages/collection_entries.h"

namespace vellumo {

QCoro::Task<std::vector<Page>> CollectionEntryReader::entriesOf(std::string collectionUid) {
  return database_.run([uid = std::move(collectionUid)](SqlSession& session) {
    return CollectionEntries::entriesOf(session, uid);
  });
}

}  // namespace vellumo
