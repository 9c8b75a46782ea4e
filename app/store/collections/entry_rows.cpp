/*
 * Builds bare entries straight from table rows and later writes pages and full values into the
 * arranged result. Before arranging, entries are selected, the properties the view arranges by are
 * picked out and their values attached. After it, uids are chosen for loading, and Places records
 * where each one sits, so that filling needs no search through the entries. Places keeps plain
 * indexes, so entries and groups must not be reordered or resized between building it and the last
 * fill.
 */
#include "store/collections/entry_rows.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "store/collections/collection_view_query.h"
#include "store/engine/db_time.h"
#include "store/engine/sql_session.h"

namespace vellumo::EntryRows {
namespace {

constexpr const char* kEntryHeads =
    "SELECT uid, title, sort_key, created_at, edited_at FROM pages WHERE collection_uid = ?";
// The columns the view's statement selects, and what they become here.
constexpr std::string_view kSelectedColumns = "SELECT p.uid, p.title FROM ";
// Uid and title keep their positions 0 and 1, and the added columns bring no placeholder, so the
// statement's arguments still fit.
constexpr std::string_view kEntryColumns = "SELECT p.uid, p.title, p.sort_key, p.created_at, p.edited_at FROM ";
constexpr const char* kStoredValuesOf = "SELECT page_uid, value FROM property_values WHERE property_uid = ?";

// Entry positions by uid; the views borrow the entries' own uids.
std::unordered_map<std::string_view, std::size_t> positions(const std::vector<ViewEntry>& entries) {
  // While the map is in use the vector must not grow and no uid may change: a short string keeps
  // its characters inside the object, so moving the entry would leave the view dangling.
  std::unordered_map<std::string_view, std::size_t> at;
  at.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) at.emplace(entries[i].uid, i);
  return at;
}

}  // namespace

std::vector<ViewEntry> selected(SqlSession& session, const CollectionRepository& collections,
                                const EntryQuery& query) {
  auto statement = CollectionViewQuery::entriesStatement(session, query, collections.now());
  std::string& sql = statement.query.sql;
  // Swapping the columns works only on a statement with the expected beginning. Any other takes
  // the longer way: the uids first, then a scan for their heads.
  if (!sql.starts_with(kSelectedColumns)) return bare(session, query.collectionUid, collections.entryUids(session, query));
  sql.replace(0, kSelectedColumns.size(), kEntryColumns);
  std::vector<ViewEntry> entries;
  session.scan(sql, statement.query.args, [&](const SqlCursor& row) {
    const std::string_view title = row.text(1);
    // Title filters are applied here, row by row, and all must match. The return drops this row
    // only, before an entry has been added for it.
    for (const auto& filter : statement.titleFilters) {
      if (!CollectionViewQuery::titleMatches(filter, title)) return;
    }
    ViewEntry& entry = entries.emplace_back();
    entry.uid = std::string(row.text(0));
    entry.title = std::string(title);
    entry.sortKey = std::string(row.text(2));
    entry.createdAt = DbTime::fromMillis(row.integer(3));
    entry.editedAt = DbTime::fromMillis(row.integer(4));
  });
  return entries;
}

// Scans the collection once and puts each row into the slot of its uid, which keeps the order of
// `uids`. For c, a, b with no row for b the result is c, a. A repeated uid fills only its first
// slot.
std::vector<ViewEntry> bare(SqlSession& session, const std::string& collectionUid,
                            const std::vector<std::string>& uids) {
  std::unordered_map<std::string_view, std::size_t> wanted;
  wanted.reserve(uids.size());
  for (std::size_t i = 0; i < uids.size(); ++i) wanted.emplace(uids[i], i);
  std::vector<ViewEntry> found(uids.size());
  // Tells filled slots from blank ones, which are dropped at the end.
  std::vector<bool> seen(uids.size(), false);
  session.scan(kEntryHeads, {collectionUid}, [&](const SqlCursor& row) {
    const auto at = wanted.find(row.text(0));
    if (at == wanted.end()) return;
    ViewEntry& entry = found[at->second];
    entry.uid = uids[at->second];
    entry.title = std::string(row.text(1));
    entry.sortKey = std::string(row.text(2));
    entry.createdAt = DbTime::fromMillis(row.integer(3));
    entry.editedAt = DbTime::fromMillis(row.integer(4));
    seen[at->second] = true;
  });
  std::vector<ViewEntry> entries;
  entries.reserve(uids.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (seen[i]) entries.push_back(std::move(found[i]));
  }
  return entries;
}

// Sorts beyond kMaxSorts are ignored. The set makes a property used by both a sort and the group
// count once, and the result follows the order of `properties`, not that of the sorts.
std::vector<PropertyDef> arrangedBy(const CollectionViewConfig& config, const std::vector<PropertyDef>& properties) {
  std::set<std::string> uids;
  const std::size_t sorts = std::min(config.sorts.size(), CollectionViewConfig::kMaxSorts);
  for (std::size_t i = 0; i < sorts; ++i) uids.insert(config.sorts[i].property);
  if (config.group) uids.insert(config.group->property);
  std::vector<PropertyDef> arranged;
  for (const auto& property : properties) {
    if (uids.contains(property.uid)) arranged.push_back(property);
  }
  return arranged;
}

void addStoredValues(SqlSession& session, const std::vector<PropertyDef>& properties, std::vector<ViewEntry>& entries) {
  if (properties.empty() || entries.empty()) return;
  const auto at = positions(entries);
  for (const auto& property : properties) {
    if (property.propertyType() == PropertyType::relation) continue;
    // One scan per property reads its values for all pages; rows of pages outside the entries are
    // dropped.
    session.scan(kStoredValuesOf, {property.uid}, [&](const SqlCursor& row) {
      const auto entry = at.find(row.text(0));
      if (entry == at.end()) return;
      auto value = PropertyValue::tryParse(property.type, row.text(1));
      if (value) entries[entry->second].values.insert_or_assign(property.uid, std::move(*value));
    });
  }
}

// Takes the values by value so they can be moved into the entries. A property already set is
// overwritten, and pages outside the entries are skipped.
void addValues(ValuesByPage values, std::vector<ViewEntry>& entries) {
  if (values.empty()) return;
  const auto at = positions(entries);
  for (auto& [pageUid, byProperty] : values) {
    const auto entry = at.find(pageUid);
    if (entry == at.end()) continue;
    for (auto& [propertyUid, value] : byProperty) {
      entries[entry->second].values.insert_or_assign(propertyUid, std::move(value));
    }
  }
}

// Takes up to `rows` entries from the head of the whole list, then from the head of each group.
// With rows 2, list a, b, c and groups (a, c) and (b), it picks a, b, then c; a cap of 2 would
// stop after b.
std::vector<std::string> leading(const EntryQueryResult& result, std::size_t rows, std::size_t cap) {
  std::set<std::string> picked;
  std::vector<std::string> uids;
  const auto take = [&](const ViewEntry& entry) {
    if (uids.size() < cap && picked.insert(entry.uid).second) uids.push_back(entry.uid);
  };
  for (std::size_t i = 0; i < rows && i < result.entries.size(); ++i) take(result.entries[i]);
  if (result.groups) {
    for (const auto& group : *result.groups) {
      for (std::size_t i = 0; i < rows && i < group.entries.size(); ++i) take(group.entries[i]);
    }
  }
  return uids;
}

std::vector<std::string> unloaded(const EntryQueryResult& result) {
  std::vector<std::string> uids;
  for (const auto& entry : result.entries) {
    // Having a page in the result is the mark of a loaded entry; Places::fill sets it.
    if (!result.pages.contains(entry.uid)) uids.push_back(entry.uid);
  }
  return uids;
}

// Walks the entries and groups once and notes positions only for the given uids. The result itself
// is not kept, so fill has to be given one with the same arrangement.
Places::Places(const EntryQueryResult& result, const std::vector<std::string>& uids) {
  places_.reserve(uids.size());
  for (const auto& uid : uids) places_.emplace(uid, Place{});
  for (std::size_t i = 0; i < result.entries.size(); ++i) {
    if (const auto place = places_.find(result.entries[i].uid); place != places_.end()) place->second.entry = i;
  }
  if (!result.groups) return;
  for (std::size_t g = 0; g < result.groups->size(); ++g) {
    const auto& entries = (*result.groups)[g].entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto place = places_.find(entries[i].uid);
      if (place == places_.end()) continue;
      place->second.group = g;
      place->second.inGroup = i;
    }
  }
}

void Places::fill(EntryQueryResult& result, std::vector<Page> pages, ValuesByPage values) const {
  for (auto& page : pages) {
    const auto place = places_.find(page.uid);
    if (place == places_.end()) continue;
    EntryValues loaded;
    // The loaded values replace the ones attached for arranging; a page without any ends up with
    // an empty set.
    if (auto found = values.find(page.uid); found != values.end()) loaded = EntryValues(std::move(found->second));
    // The entry and its copy in its group share one map of values.
    if (place->second.group != kNowhere) {
      (*result.groups)[place->second.group].entries[place->second.inGroup].values = loaded;
    }
    // Must follow the group's copy, because the move empties `loaded`.
    if (place->second.entry != kNowhere) result.entries[place->second.entry].values = std::move(loaded);
    std::string uid = page.uid;
    result.pages.insert_or_assign(std::move(uid), std::move(page));
  }
}

}  // namespace vellumo::EntryRows
