#include "store/collections/entry_query_service.h"

#include <algorithm>

#include "collections/relation_values.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {

std::map<std::string, RelationTarget> relationTargets(SqlSession& session, const PageRepository& pages,
                                                      const std::vector<RelationLink>& links) {
  std::vector<std::string> uids;
  for (const auto& link : links) uids.push_back(link.toPageUid);
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  std::map<std::string, RelationTarget> targets;
  for (const auto& page : pages.byUids(session, uids)) {
    RelationTarget target;
    target.page = LinkedPage{page.uid, page.title, page.icon, page.archivedAt.has_value()};
    target.trashed = page.trashedAt.has_value();
    target.isTemplate = page.isTemplate;
    targets.emplace(page.uid, std::move(target));
  }
  return targets;
}

}  // namespace

std::map<std::string, std::map<std::string, PropertyValue>> EntryQueryService::valuesOf(
    SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
    const std::vector<PropertyDef>& properties, const std::vector<std::string>& pageUids,
    std::map<std::string, std::set<std::string>>* unreadable) {
  std::map<std::string, const PropertyDef*> byUid;
  for (const auto& property : properties) byUid.emplace(property.uid, &property);
  std::map<std::string, std::map<std::string, PropertyValue>> values;
  // A page's rows come one after another: its map is looked up once.
  std::map<std::string, PropertyValue>* current = nullptr;
  std::string currentUid;
  collections.eachValueTextOfPages(session, pageUids, [&](const std::string& pageUid, const std::string& propertyUid,
                                                          const std::string& text) {
    const auto property = byUid.find(propertyUid);
    if (property == byUid.end() || property->second->propertyType() == PropertyType::relation) return;
    auto value = PropertyValue::tryParse(property->second->type, text);
    if (value) {
      if (!current || currentUid != pageUid) {
        current = &values[pageUid];
        currentUid = pageUid;
      }
      current->insert_or_assign(propertyUid, std::move(*value));
    } else if (unreadable && text != "null") {
      (*unreadable)[pageUid].insert(propertyUid);
    }
  });
  if (!RelationValues::relationPropertyUids(properties).empty()) {
    auto links = collections.relationLinksFrom(session, pageUids);
    const auto targets = relationTargets(session, pages, links);
    for (auto& [pageUid, byProperty] : RelationValues::fromLinks(std::move(links), properties, targets)) {
      for (auto& [propertyUid, value] : byProperty) values[pageUid].insert_or_assign(propertyUid, std::move(value));
    }
  }
  return values;
}

LoadedEntries EntryQueryService::load(SqlSession& session, const PageRepository& pages,
                                      const CollectionRepository& collections, const EntryQuery& query) {
  const auto uids = collections.entryUids(session, query);
  LoadedEntries loaded;
  for (auto& page : pages.byUids(session, uids)) loaded.pages.emplace(page.uid, std::move(page));

  const auto properties = collections.propertiesOf(session, query.collectionUid);
  std::vector<std::string> propertyUids;
  for (const auto& property : properties) propertyUids.push_back(property.uid);
  loaded.lookup = SchemaLookup(properties, collections.optionsOfProperties(session, propertyUids, true));
  auto values = valuesOf(session, pages, collections, properties, uids);

  for (const auto& uid : uids) {
    const auto page = loaded.pages.find(uid);
    if (page == loaded.pages.end()) continue;  // gone since the query ran
    ViewEntry entry;
    entry.uid = uid;
    entry.title = page->second.title;
    entry.sortKey = page->second.sortKey;
    entry.createdAt = page->second.createdAt;
    entry.editedAt = page->second.editedAt;
    if (auto found = values.find(uid); found != values.end()) entry.values = std::move(found->second);
    loaded.entries.push_back(std::move(entry));
  }
  return loaded;
}

QCoro::Task<EntryQueryResult> EntryQueryService::call(std::string collectionUid, CollectionViewConfig config,
                                                      std::optional<std::string> searchText) const {
  try {
    auto task = run(std::move(collectionUid), std::move(config), std::move(searchText));
    EntryQueryResult result = co_await std::move(task);
    co_return result;
  } catch (const AppFailure&) {
    throw;
  } catch (...) {
    DiagnosticLog::record("collections", std::current_exception());
  }
  throw StoreQueryFailure();
}

QCoro::Task<EntryQueryResult> EntryQueryService::run(std::string collectionUid, CollectionViewConfig config,
                                                     std::optional<std::string> searchText) const {
  EntryQuery query{std::move(collectionUid), config.filters, std::move(searchText)};
  auto read = database_.run([query, pages = &pages_, collections = &collections_](SqlSession& session) {
    return load(session, *pages, *collections, query);
  });
  LoadedEntries loaded = co_await std::move(read);
  EntryQueryResult result;
  result.pages = std::move(loaded.pages);
  ArrangedEntries arranged;
  if (loaded.entries.size() <= kMaxArrangedInPlace) {
    arranged = arrangeEntries(std::move(loaded.entries), config, loaded.lookup);
  } else {
    // The worker gets its own copies; nothing it touches is shared.
    auto arrange = runInBackground(
        [entries = std::move(loaded.entries), config, lookup = std::move(loaded.lookup)]() mutable {
          return arrangeEntries(std::move(entries), config, lookup);
        });
    arranged = co_await std::move(arrange);
  }
  result.entries = std::move(arranged.entries);
  result.groups = std::move(arranged.groups);
  co_return result;
}

}  // namespace vellumo
