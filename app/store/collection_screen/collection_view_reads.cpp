/*
 * Answers the collection screen's reads through database jobs or the entry query service. Most
 * jobs make a single lookup, while the schema is put together from three in one session. Entries
 * come in two steps: the result of entries is handed back to restOfEntries, which loads what
 * remains. A watcher learns that something changed, but not what.
 */
#include "store/collection_screen/collection_view_reads.h"

#include "store/collections/collection_schema_store.h"
#include "store/engine/app_database.h"
#include "store/engine/data_changes.h"
#include "store/pages/collection_entries.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_store.h"

namespace vellumo {

QCoro::Task<std::optional<Page>> StoreCollectionViewReads::page(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::pageByUid(session, uid); });
}

QCoro::Task<CollectionSchema> StoreCollectionViewReads::schema(std::string collectionUid) {
  return database_.run([uid = std::move(collectionUid)](SqlSession& session) {
    auto properties = CollectionSchemaStore::propertiesOf(session, uid);
    std::vector<std::string> propertyUids;
    propertyUids.reserve(properties.size());
    // The uids are copied out because the options are looked up by them, and properties itself is
    // moved into the schema at the end.
    for (const auto& property : properties) propertyUids.push_back(property.uid);
    auto options = CollectionSchemaStore::optionsOfProperties(session, propertyUids, false);
    auto views = CollectionSchemaStore::viewsOf(session, uid);
    return CollectionSchema(std::move(options), std::move(properties), std::move(views));
  });
}

QCoro::Task<std::vector<Page>> StoreCollectionViewReads::templates(std::string collectionUid) {
  return database_.run(
      [uid = std::move(collectionUid)](SqlSession& session) { return CollectionTemplates::of(session, uid); });
}

QCoro::Task<std::vector<Page>> StoreCollectionViewReads::ancestors(Page page) {
  // The job owns its copy of the page, so the caller's may go before the job runs.
  return database_.run([page = std::move(page)](SqlSession& session) { return PageAncestors::call(session, page); });
}

QCoro::Task<EntryQueryResult> StoreCollectionViewReads::entries(std::string collectionUid, CollectionViewConfig config,
                                                                std::optional<std::string> searchText) {
  // firstRows_ is fixed at construction, so it holds for all views read through this object.
  return entries_.firstRows(std::move(collectionUid), std::move(config), std::move(searchText), firstRows_);
}

QCoro::Task<EntryQueryResult> StoreCollectionViewReads::restOfEntries(std::string collectionUid,
                                                                      std::shared_ptr<const EntryQueryResult> partial,
                                                                      std::function<bool()> wanted) {
  return entries_.restOfRows(std::move(collectionUid), std::move(partial), std::move(wanted));
}

// For reads without a second step: the uid and wanted are ignored and the partial result is copied
// out. partial must not be null.
QCoro::Task<EntryQueryResult> CollectionViewReads::restOfEntries(std::string,
                                                                 std::shared_ptr<const EntryQueryResult> partial,
                                                                 std::function<bool()>) {
  co_return *partial;
}

WatchSubscription StoreCollectionViewReads::watch(std::function<void()> onChange) {
  // The number passed with a change is dropped. onChange is called without a test, so it must not
  // be empty.
  return DataChanges::watch(database_, [onChange = std::move(onChange)](std::int64_t) { onChange(); });
}

}  // namespace vellumo
