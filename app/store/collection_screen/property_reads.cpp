/*
 * Answers each read with one AppDatabase::run call: the arguments are moved into a lambda, and the
 * static store helpers query through the session it receives. The methods are plain functions that
 * hand back run()'s task, and no lambda captures this object, only the moved arguments. Each call
 * is a run of its own, so two reads awaited in turn can see different states if a write commits
 * between them.
 */
#include "store/collection_screen/property_reads.h"

#include "model/collections/property_config.h"
#include "store/collections/collection_schema_store.h"
#include "store/engine/app_database.h"
#include "store/engine/data_changes.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_store.h"

namespace vellumo {
namespace {

// Puts no condition on the page itself, so a page in the trash is listed too if it keeps a legacy
// value. The uid breaks ties between equal titles, which keeps the order stable.
constexpr const char* kPagesWithLegacy =
    "SELECT p.* FROM pages p JOIN property_values v ON v.page_uid = p.uid "
    "WHERE v.property_uid = ? AND v.legacy_value IS NOT NULL ORDER BY p.title, p.uid";

}  // namespace

QCoro::Task<std::optional<Page>> StorePropertyReads::page(std::string uid) {
  return database_.run([uid = std::move(uid)](SqlSession& session) { return PageStore::pageByUid(session, uid); });
}

QCoro::Task<std::vector<PropertyDef>> StorePropertyReads::liveProperties(std::string collectionUid) {
  return database_.run(
      [uid = std::move(collectionUid)](SqlSession& session) { return CollectionSchemaStore::propertiesOf(session, uid); });
}

QCoro::Task<std::optional<PropertyDef>> StorePropertyReads::property(std::string uid) {
  return database_.run(
      [uid = std::move(uid)](SqlSession& session) { return CollectionSchemaStore::propertyByUid(session, uid); });
}

QCoro::Task<std::vector<PropertyOption>> StorePropertyReads::liveOptions(std::string propertyUid) {
  return database_.run([uid = std::move(propertyUid)](SqlSession& session) {
    // The false leaves deleted options out.
    return CollectionSchemaStore::optionsOfProperty(session, uid, false);
  });
}

// Both lookups share one session, and each field that finds nothing usable simply stays none.
QCoro::Task<RelationTargetInfo> StorePropertyReads::relationInfo(PropertyDef relation) {
  return database_.run([relation = std::move(relation)](SqlSession& session) {
    RelationTargetInfo info;
    if (auto target = PropertyConfig::target(relation.config)) {
      auto page = PageStore::pageByUid(session, *target);
      // The target uid may name a page that is gone or is no collection; neither gives a title.
      if (page && page->isCollection()) info.targetTitle = page->title;
    }
    if (auto pair = PropertyConfig::pair(relation.config)) {
      auto paired = CollectionSchemaStore::propertyByUid(session, *pair);
      // propertyByUid also answers deleted properties, so the deletion has to be checked here.
      if (paired && !paired->deletedAt) info.pairName = paired->name;
    }
    return info;
  });
}

QCoro::Task<std::vector<Page>> StorePropertyReads::pagesWithLegacyValues(std::string propertyUid) {
  return database_.run([uid = std::move(propertyUid)](SqlSession& session) {
    return Page::fromSqlRows(session.select(kPagesWithLegacy, {uid}));
  });
}

QCoro::Task<std::vector<Page>> StorePropertyReads::liveCollections() {
  return database_.run([](SqlSession& session) { return LivePages::liveCollections(session); });
}

WatchSubscription StorePropertyReads::watch(std::function<void()> onChange) {
  // The number that comes with a change is dropped: the listener only learns that something
  // changed and has to read again.
  return DataChanges::watch(database_, [onChange = std::move(onChange)](std::int64_t) { onChange(); });
}

}  // namespace vellumo
