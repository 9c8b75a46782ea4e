/*
 * Answers a view's rows in two ways, each mixing reads on the database worker with arranging
 * outside them. The full way reads entries, pages and values in one go and arranges them
 * afterwards. The staged way reads bare entries with just the values that order and group need,
 * arranges them, fills the leading rows in a second read and later fills the others batch by
 * batch, without arranging again. The static loaders run inside a session the caller already
 * holds, so several of them can share one read. Each public coroutine passes its private one
 * through translated(), which settles the failures a caller can see.
 */
#include "store/collections/entry_query_service.h"

#include <algorithm>
#include <utility>

#include "model/collections/relation_values.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "store/collections/entry_rows.h"
#include "store/engine/app_database.h"
#include "store/pages/page_repository.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {

// Pages linked several times are asked for once: links to b, a and b again become a request for a
// and b. A linked uid for which byUids returns no page gets no entry in the map.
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

// A typed failure of the app passes through; anything else is logged and
// becomes StoreQueryFailure.
QCoro::Task<EntryQueryResult> translated(QCoro::Task<EntryQueryResult> task) {
  try {
    EntryQueryResult result = co_await std::move(task);
    co_return result;
  } catch (const AppFailure&) {
    throw;
  } catch (...) {
    DiagnosticLog::record("collections", std::current_exception());
  }
  // Reached only after the catch-all above, since the try block returns and the typed branch
  // rethrows.
  throw StoreQueryFailure();
}

// Takes its arguments by value, because a coroutine can be suspended after the caller's own
// variables are gone. Entries that need no arranging come back as they are, without groups.
QCoro::Task<ArrangedEntries> arranged(std::vector<ViewEntry> entries, CollectionViewConfig config,
                                      SchemaLookup lookup) {
  // Without sorts and a group the order is by sort key, then uid: the
  // order the statement reads them in (both compare bytes).
  if (config.sorts.empty() && !config.group) co_return ArrangedEntries{std::move(entries), std::nullopt};
  // The limit is inclusive: 5000 entries are arranged right here, 5001 go to the background
  // thread.
  if (entries.size() <= EntryQueryService::kMaxArrangedInPlace) {
    co_return arrangeEntries(std::move(entries), config, lookup);
  }
  // The worker gets its own copies; nothing it touches is shared.
  auto arrange = runInBackground([entries = std::move(entries), config = std::move(config),
                                  lookup = std::move(lookup)]() mutable {
    return arrangeEntries(std::move(entries), config, lookup);
  });
  ArrangedEntries done = co_await std::move(arrange);
  co_return done;
}

// What ordering and grouping need of every entry the query selects.
struct BareEntries {
  std::vector<ViewEntry> entries;
  SchemaLookup lookup;
};

// Everything is read in one session: the entries first, then the schema, then the values, which
// are attached to the entries already in hand. No pages are loaded, so an entry has just its head
// and the values named by the sorts and the group.
BareEntries loadBare(SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
                     const EntryQuery& query, const CollectionViewConfig& config) {
  BareEntries bare;
  bare.entries = EntryRows::selected(session, collections, query);
  const auto properties = collections.propertiesOf(session, query.collectionUid);
  std::vector<std::string> propertyUids;
  for (const auto& property : properties) propertyUids.push_back(property.uid);
  bare.lookup = SchemaLookup(properties, collections.optionsOfProperties(session, propertyUids, true));
  // The lookup above covers all the properties read, while values are read only for those the view
  // arranges by. A view sorted by one of twenty properties reads the stored values of that one.
  const auto arranging = EntryRows::arrangedBy(config, properties);
  EntryRows::addStoredValues(session, arranging, bare.entries);
  // addStoredValues skips relation properties, whose values come from links. The links and the
  // pages they point to are read only when the view arranges by a relation.
  if (!RelationValues::relationPropertyUids(arranging).empty()) {
    std::vector<std::string> uids;
    for (const auto& entry : bare.entries) uids.push_back(entry.uid);
    EntryRows::addValues(EntryQueryService::relationValuesOf(session, pages, collections, arranging, uids),
                         bare.entries);
  }
  return bare;
}

// A partial result on its way to completion, loaded batch by batch.
struct Rest {
  std::shared_ptr<const EntryQueryResult> from;  // copied on the worker
  // Still empty until the first batch has run, so a stop before then has to answer from `from`.
  EntryQueryResult result;
  std::optional<EntryRows::Places> places;  // made on the worker
  std::vector<std::string> left;            // the uids still to load
  std::size_t next = 0;                     // the first of them not loaded
};

// The pages and every value of `uids`.
std::pair<std::vector<Page>, ValuesByPage> loadInFull(SqlSession& session, const PageRepository& pages,
                                                      const CollectionRepository& collections,
                                                      const std::string& collectionUid,
                                                      const std::vector<std::string>& uids) {
  // The schema is read anew on each call, so a batch goes by the properties as they stand in its
  // own read.
  const auto properties = collections.propertiesOf(session, collectionUid);
  auto values = EntryQueryService::valuesOf(session, pages, collections, properties, uids);
  return {pages.byUids(session, uids), std::move(values)};
}

}  // namespace

// Works in two passes: stored texts are decoded by their property's type, then relation values
// built from links are added. A page without a single value gets no entry in the returned map, so
// callers look it up with find.
std::map<std::string, std::map<std::string, PropertyValue>> EntryQueryService::valuesOf(
    SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
    const std::vector<PropertyDef>& properties, const std::vector<std::string>& pageUids,
    std::map<std::string, std::set<std::string>>* unreadable) {
  // Points into `properties`, which stays unchanged for the whole call.
  std::map<std::string, const PropertyDef*> byUid;
  for (const auto& property : properties) byUid.emplace(property.uid, &property);
  std::map<std::string, std::map<std::string, PropertyValue>> values;
  // A page's rows come one after another: its map is looked up once.
  std::map<std::string, PropertyValue>* current = nullptr;
  std::string currentUid;
  collections.eachValueTextOfPages(session, pageUids, [&](const std::string& pageUid, const std::string& propertyUid,
                                                          const std::string& text) {
    const auto property = byUid.find(propertyUid);
    // Leaves the callback for this row only. Relation properties are passed over here because
    // their values are taken from links in the second pass.
    if (property == byUid.end() || property->second->propertyType() == PropertyType::relation) return;
    // A text that does not decode leaves the property unset. It is reported through `unreadable`
    // only if the caller asked for that and the text is not a plain null.
    auto value = PropertyValue::tryParse(property->second->type, text);
    if (value) {
      if (!current || currentUid != pageUid) {
        // The pointer stays valid while other pages are added, as a std::map does not move its
        // elements. Should a page's rows come apart, this finds its existing map again, at the
        // cost of another lookup.
        current = &values[pageUid];
        currentUid = pageUid;
      }
      current->insert_or_assign(propertyUid, std::move(*value));
    } else if (unreadable && text != "null") {
      (*unreadable)[pageUid].insert(propertyUid);
    }
  });
  for (auto& [pageUid, byProperty] : relationValuesOf(session, pages, collections, properties, pageUids)) {
    for (auto& [propertyUid, value] : byProperty) values[pageUid].insert_or_assign(propertyUid, std::move(value));
  }
  return values;
}

std::map<std::string, std::map<std::string, PropertyValue>> EntryQueryService::relationValuesOf(
    SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
    const std::vector<PropertyDef>& properties, const std::vector<std::string>& pageUids) {
  // Without a relation property neither the links nor their target pages are read.
  if (RelationValues::relationPropertyUids(properties).empty()) return {};
  auto links = collections.relationLinksFrom(session, pageUids);
  // Must come before fromLinks, which takes the links over by move; the target uids are gathered
  // from them here.
  const auto targets = relationTargets(session, pages, links);
  std::map<std::string, std::map<std::string, PropertyValue>> values;
  for (auto& [pageUid, byProperty] : RelationValues::fromLinks(std::move(links), properties, targets)) {
    for (auto& [propertyUid, value] : byProperty) values[pageUid].insert_or_assign(propertyUid, std::move(value));
  }
  return values;
}

LoadedEntries EntryQueryService::load(SqlSession& session, const PageRepository& pages,
                                      const CollectionRepository& collections, const EntryQuery& query) {
  const auto uids = collections.entryUids(session, query);
  LoadedEntries loaded;
  // Keyed by uid, so the order in which byUids returns the pages does not matter; the loop over
  // `uids` below restores the query's order.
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
    // An entry without values keeps its empty map. The found map is moved out, so `values` is of
    // no use for this uid afterwards.
    if (auto found = values.find(uid); found != values.end()) entry.values = std::move(found->second);
    loaded.entries.push_back(std::move(entry));
  }
  return loaded;
}

QCoro::Task<EntryQueryResult> EntryQueryService::call(std::string collectionUid, CollectionViewConfig config,
                                                      std::optional<std::string> searchText) const {
  return translated(run(std::move(collectionUid), std::move(config), std::move(searchText)));
}

QCoro::Task<EntryQueryResult> EntryQueryService::firstRows(std::string collectionUid, CollectionViewConfig config,
                                                           std::optional<std::string> searchText,
                                                           std::size_t rows) const {
  return translated(runFirst(std::move(collectionUid), std::move(config), std::move(searchText), rows));
}

QCoro::Task<EntryQueryResult> EntryQueryService::restOfRows(std::string collectionUid,
                                                            std::shared_ptr<const EntryQueryResult> partial,
                                                            std::function<bool()> wanted, std::size_t batch) const {
  // A batch of 0 is raised to 1: with 0 the position in runRest would never advance and its loop
  // would not end.
  return translated(
      runRest(std::move(collectionUid), std::move(partial), std::move(wanted), std::max<std::size_t>(batch, 1)));
}

QCoro::Task<EntryQueryResult> EntryQueryService::run(std::string collectionUid, CollectionViewConfig config,
                                                     std::optional<std::string> searchText) const {
  // The filters are copied, not moved, because the whole config is still needed for arranging
  // after the read.
  EntryQuery query{std::move(collectionUid), config.filters, std::move(searchText)};
  // The closure owns its query and holds the repositories by address, so it refers to nothing in
  // this coroutine's frame.
  auto read = database_.run([query, pages = &pages_, collections = &collections_](SqlSession& session) {
    return load(session, *pages, *collections, query);
  });
  LoadedEntries loaded = co_await std::move(read);
  EntryQueryResult result;
  result.pages = std::move(loaded.pages);
  ArrangedEntries arranged;
  // Applies the same limit as arranged(), but calls arrangeEntries even for a view without sorts
  // and a group.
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

// Makes two separate reads with the arranging between them, so the order and groups come from the
// first and the pages and full values from the second.
QCoro::Task<EntryQueryResult> EntryQueryService::runFirst(std::string collectionUid, CollectionViewConfig config,
                                                          std::optional<std::string> searchText,
                                                          std::size_t rows) const {
  // The collection uid is copied here because the second read needs it again.
  EntryQuery query{collectionUid, config.filters, std::move(searchText)};
  auto read = database_.run([query, config, pages = &pages_, collections = &collections_](SqlSession& session) {
    return loadBare(session, *pages, *collections, query, config);
  });
  BareEntries bare = co_await std::move(read);
  auto arrange = arranged(std::move(bare.entries), config, std::move(bare.lookup));
  ArrangedEntries order = co_await std::move(arrange);

  EntryQueryResult result;
  result.entries = std::move(order.entries);
  result.groups = std::move(order.groups);
  // The cap bounds the second read however many groups there are: 30 groups with 100 distinct rows
  // each would ask for 3000 entries, and picking stops at 1000.
  std::vector<std::string> first = EntryRows::leading(result, rows, kRestBatch);
  // The picked uids are distinct, so equal counts mean that no entry was left out. With 80 entries
  // and 100 rows the result is complete at once, and so is an empty one.
  result.complete = first.size() == result.entries.size();
  // The worker fills the first rows in place; this side waits meanwhile.
  auto shared = std::make_shared<EntryQueryResult>(std::move(result));
  // Closure and coroutine both own the result, so it lives as long as either needs it. It is moved
  // out only after the read has been awaited.
  auto fill = database_.run([shared, first = std::move(first), uid = std::move(collectionUid), pages = &pages_,
                             collections = &collections_](SqlSession& session) {
    auto [loadedPages, values] = loadInFull(session, *pages, *collections, uid, first);
    EntryRows::Places(*shared, first).fill(*shared, std::move(loadedPages), std::move(values));
  });
  co_await std::move(fill);
  co_return std::move(*shared);
}

QCoro::Task<EntryQueryResult> EntryQueryService::runRest(std::string collectionUid,
                                                         std::shared_ptr<const EntryQueryResult> partial,
                                                         std::function<bool()> wanted, std::size_t batch) const {
  if (partial->complete) co_return *partial;
  auto rest = std::make_shared<Rest>();
  rest->from = std::move(partial);
  bool first = true;
  // What is left is worked out inside the first read, so the loop has to be entered once without
  // knowing it. If nothing turns out to be left, that read handles an empty range and the loop
  // ends.
  while (first || rest->next < rest->left.size()) {
    // Asked before each read, the first included. Before the first the answer is a copy of the
    // partial result; later it is the one being filled, whose `complete` is still the false copied
    // from the partial.
    if (wanted && !wanted()) co_return first ? *rest->from : std::move(rest->result);
    // The worker loads one batch into the result in place; this side
    // touches it only between batches.
    auto read = database_.run([rest, first, batch, uid = collectionUid, pages = &pages_,
                                collections = &collections_](SqlSession& session) {
      // The copy of a large result is made here, on the worker, and the share in the original is
      // dropped right after. The places are computed once and serve all batches, since filling
      // never moves an entry.
      if (first) {
        rest->result = *rest->from;
        rest->from.reset();
        rest->left = EntryRows::unloaded(rest->result);
        rest->places.emplace(rest->result, rest->left);
      }
      // With 2500 uids left and a batch of 1000 the ranges end at 1000, 2000 and 2500.
      const std::size_t end = std::min(rest->left.size(), rest->next + batch);
      const std::vector<std::string> uids(rest->left.begin() + std::ptrdiff_t(rest->next),
                                          rest->left.begin() + std::ptrdiff_t(end));
      rest->next = end;
      auto [loadedPages, values] = loadInFull(session, *pages, *collections, uid, uids);
      rest->places->fill(rest->result, std::move(loadedPages), std::move(values));
    });
    co_await std::move(read);
    // Each closure copied `first` when it was made, so the change affects only the next round.
    first = false;
  }
  // Complete means that every uid left has been asked for; an entry whose page was gone by then
  // keeps its bare form.
  rest->result.complete = true;
  co_return std::move(rest->result);
}

}  // namespace vellumo
