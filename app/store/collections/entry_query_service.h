// EntryQueryService: the rows of one collection view: the entries its
// query selects, loaded with their pages, values and relation values,
// then sorted and grouped by the view.
//
// The database work is one read on the database worker. Arranging more
// than kMaxArrangedInPlace entries runs on a background thread with copies
// of its inputs, so a large view never holds the calling (UI) thread.
#pragma once

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/entry_groups.h"
#include "model/collections/schema_lookup.h"
#include "model/collections/view_entry.h"
#include "store/collections/collection_repository.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class PageRepository;

struct EntryQueryResult {
  std::vector<ViewEntry> entries;                 // in view order
  std::map<std::string, Page> pages;              // every selected entry's page, by uid
  std::optional<std::vector<EntryGroup>> groups;  // none without a group
  // False while only the first rows are loaded in full (see
  // EntryQueryService::firstRows): the other entries then carry their
  // title, sort key, times and the values their order and group need, and
  // their pages are not in `pages` yet.
  bool complete = true;

  friend bool operator==(const EntryQueryResult&, const EntryQueryResult&) = default;
};

// The entries of a query with what arranging them needs, in query order.
struct LoadedEntries {
  std::vector<ViewEntry> entries;
  std::map<std::string, Page> pages;
  SchemaLookup lookup;
};

class EntryQueryService {
 public:
  // Up to this many entries are arranged on the calling thread.
  static constexpr std::size_t kMaxArrangedInPlace = 5000;
  // Rows loaded in full before the first frame: more than a tall screen shows.
  static constexpr std::size_t kFirstRows = 100;
  static constexpr std::size_t kRestBatch = 1000;

  // Borrows all three, which must outlive this object.
  EntryQueryService(AppDatabase& database, const PageRepository& pages, const CollectionRepository& collections)
      : database_(database), pages_(pages), collections_(collections) {}
  EntryQueryService(const EntryQueryService&) = delete;
  EntryQueryService& operator=(const EntryQueryService&) = delete;

  // `searchText` is none or has a non-blank character. A typed failure of
  // the app passes through; any other failure is logged under
  // "collections" and raised as StoreQueryFailure.
  QCoro::Task<EntryQueryResult> call(std::string collectionUid, CollectionViewConfig config,
                                     std::optional<std::string> searchText) const;

  // The same entries in the same order and groups, with the pages and
  // values of only the first `rows` shown rows (at least the visible ones
  // of a screen) loaded in full; the others carry the values their order
  // and their group need. Complete when every entry is among those rows.
  // One short read however large the collection; restOfRows loads the rest.
  QCoro::Task<EntryQueryResult> firstRows(std::string collectionUid, CollectionViewConfig config,
                                          std::optional<std::string> searchText,
                                          std::size_t rows = kFirstRows) const;
  // A copy of `partial` (a firstRows result of that collection, read
  // and copied on the worker) with the pages and values of its other entries loaded, in
  // reads of `batch` entries so that other reads get their turn between
  // them. Stops early, with what is loaded so far and still incomplete,
  // when `wanted` answers false before a read. Failures as for call().
  QCoro::Task<EntryQueryResult> restOfRows(std::string collectionUid, std::shared_ptr<const EntryQueryResult> partial,
                                           std::function<bool()> wanted, std::size_t batch = kRestBatch) const;

  // The selected entries with their decoded values (values of deleted
  // properties, relation properties and values that do not decode under
  // the property's type are left out), in query order.
  static LoadedEntries load(SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
                            const EntryQuery& query);
  // The decoded values of the pages under `properties`, by page and then
  // property uid, with the same omissions; the uids of the stored values
  // that do not decode go to `unreadable` (by page) when it is given.
  static std::map<std::string, std::map<std::string, PropertyValue>> valuesOf(
      SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
      const std::vector<PropertyDef>& properties, const std::vector<std::string>& pageUids,
      std::map<std::string, std::set<std::string>>* unreadable = nullptr);
  // The values of the relation properties among `properties` of the pages.
  static std::map<std::string, std::map<std::string, PropertyValue>> relationValuesOf(
      SqlSession& session, const PageRepository& pages, const CollectionRepository& collections,
      const std::vector<PropertyDef>& properties, const std::vector<std::string>& pageUids);

 private:
  QCoro::Task<EntryQueryResult> runFirst(std::string collectionUid, CollectionViewConfig config,
                                         std::optional<std::string> searchText, std::size_t rows) const;
  QCoro::Task<EntryQueryResult> runRest(std::string collectionUid, std::shared_ptr<const EntryQueryResult> partial,
                                        std::function<bool()> wanted, std::size_t batch) const;
  QCoro::Task<EntryQueryResult> run(std::string collectionUid, CollectionViewConfig config,
                                    std::optional<std::string> searchText) const;

  AppDatabase& database_;
  const PageRepository& pages_;
  const CollectionRepository& collections_;
};

}  // namespace vellumo
