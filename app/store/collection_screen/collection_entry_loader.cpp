/*
 * Gathers an entry from several lookups that share one database job and session. The page names
 * its collection, the collection gives the properties, and those lead to the options and values. A
 * page outside any collection ends the job early with none.
 */
#include "store/collection_screen/collection_entry_loader.h"

#include "store/collections/collection_repository.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/entry_query_service.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_store.h"

namespace vellumo {

QCoro::Task<std::optional<CollectionEntry>> CollectionEntryLoader::load(std::string pageUid) const {
  return database_.run([uid = std::move(pageUid), &pages = pages_,
                        &collections = collections_](SqlSession& session) -> std::optional<CollectionEntry> {
    auto page = PageStore::pageByUid(session, uid);
    if (!page || !page->collectionUid) return std::nullopt;
    auto properties = CollectionSchemaStore::propertiesOf(session, *page->collectionUid);
    std::vector<std::string> propertyUids;
    for (const auto& property : properties) propertyUids.push_back(property.uid);
    auto options = CollectionSchemaStore::optionsOfProperties(session, propertyUids, false);
    std::map<std::string, std::set<std::string>> unreadable;
    auto values = EntryQueryService::valuesOf(session, pages, collections, properties, {uid}, &unreadable);
    // page and properties are moved from here, so the value lookup has to come before this line.
    // The schema's views stay empty, and a uid missing from either map leaves that part of the
    // entry empty.
    CollectionEntry entry{std::move(*page), CollectionSchema(std::move(options), std::move(properties), {}), {}, {}};
    if (auto found = values.find(uid); found != values.end()) entry.values = std::move(found->second);
    if (auto found = unreadable.find(uid); found != unreadable.end()) entry.unreadable = std::move(found->second);
    return entry;
  });
}

}  // namespace vellumo
