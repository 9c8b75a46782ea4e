// EntryRows: the steps of loading a large view's rows in two stages: first
// what ordering and grouping need of every entry (its title, sort key and
// times, and the values of the sorted and grouped properties), then the
// pages and all values of the rows a screen shows, and later of the rest.
// Every step runs on the database worker or a background thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/property_def.h"
#include "model/collections/view_entry.h"
#include "store/collections/entry_query_service.h"
#include "store/pages/page.h"

namespace vellumo {

class SqlSession;

using ValuesByPage = std::map<std::string, std::map<std::string, PropertyValue>>;

namespace EntryRows {

// The entries the query selects at `now`, in query order, with their
// title, sort key and times and no values: the view's own statement with
// these columns added, in one pass.
std::vector<ViewEntry> selected(SqlSession& session, const CollectionRepository& collections,
                                const EntryQuery& query);

// The entries of `uids` (in that order) with their title, sort key and
// times and no values; a uid that is not a page of the collection is left
// out.
std::vector<ViewEntry> bare(SqlSession& session, const std::string& collectionUid,
                            const std::vector<std::string>& uids);

// The properties among `properties` whose values the view's order (its
// first kMaxSorts sorts) and its group read, each once.
std::vector<PropertyDef> arrangedBy(const CollectionViewConfig& config, const std::vector<PropertyDef>& properties);

// Adds to `entries` their decoded stored values of `properties` (relation
// properties have no stored values and are passed over); values that do
// not decode under the property's type are left out.
void addStoredValues(SqlSession& session, const std::vector<PropertyDef>& properties, std::vector<ViewEntry>& entries);

// Adds values by page uid to the entries of those pages.
void addValues(ValuesByPage values, std::vector<ViewEntry>& entries);

// The uids of the rows to load in full first: the first `rows` entries in
// view order, and when grouped the first `rows` of every group, at most
// `cap` in all.
std::vector<std::string> leading(const EntryQueryResult& result, std::size_t rows, std::size_t cap);

// The uids of the entries whose pages are not loaded yet, in view order.
std::vector<std::string> unloaded(const EntryQueryResult& result);

// Where the entries of some uids sit in a result: in its entries and in
// their groups.
class Places {
 public:
  Places(const EntryQueryResult& result, const std::vector<std::string>& uids);
  // Puts the pages into the result and makes `values` (complete for these
  // pages) the values of their entries, in the entries and in the groups.
  void fill(EntryQueryResult& result, std::vector<Page> pages, ValuesByPage values) const;

 private:
  struct Place {
    std::size_t entry = kNowhere;
    std::size_t group = kNowhere;
    std::size_t inGroup = kNowhere;
  };
  static constexpr std::size_t kNowhere = std::size_t(-1);
  std::unordered_map<std::string, Place> places_;
};

}  // namespace EntryRows
}  // namespace vellumo
