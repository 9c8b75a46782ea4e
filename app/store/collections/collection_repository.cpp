/*
 * Writes the collections' schema records, values and relation links, stamping each with a time and
 * a clock stamp before it goes to the store classes; most reads pass straight through to those
 * classes. Every value write, single, batched or re-encoded, ends in writeValues, which changes
 * the rows, reports them to sync and then updates search. The methods keep no state between calls
 * and open no transaction here, so a caller that needs several of them to commit together passes
 * the same session inside one unit of work.
 */
#include "store/collections/collection_repository.h"

#include "log/diagnostic_log.h"
#include "platform/clock.h"
#include "store/search_index/search_index_writer.h"
#include "store/write/block_store.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/legacy_values.h"
#include "store/engine/derived_uid.h"
#include "store/engine/new_id.h"
#include "store/collections/property_value_store.h"
#include "store/collections/relation_link_store.h"
#include "store/sort_key/sort_key.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"

#include <algorithm>

namespace vellumo {
namespace {

// The value text of a row that keeps only a legacy value.
constexpr const char* kNoValue = "null";
constexpr const char* kArea = "collections";

// Gives the sort key for appending: one after `last` with no upper bound, or a first key when the
// parent has no children yet.
std::string keyAfter(const std::optional<std::string>& last) {
  return last ? SortKey::between(*last, std::nullopt) : SortKey::between(std::nullopt, std::nullopt);
}

}  // namespace

CollectionRepository::Time CollectionRepository::now() const { return context_.clock().now(); }

std::vector<PropertyDef> CollectionRepository::propertiesOf(SqlSession& session, const std::string& collectionUid,
                                                            bool includeDeleted) const {
  return CollectionSchemaStore::propertiesOf(session, collectionUid, includeDeleted);
}

std::optional<PropertyDef> CollectionRepository::propertyByUid(SqlSession& session, const std::string& uid) const {
  return CollectionSchemaStore::propertyByUid(session, uid);
}

std::vector<PropertyOption> CollectionRepository::optionsOf(SqlSession& session, const std::string& propertyUid,
                                                            bool includeDeleted) const {
  return CollectionSchemaStore::optionsOfProperty(session, propertyUid, includeDeleted);
}

std::vector<PropertyOption> CollectionRepository::optionsOfProperties(SqlSession& session,
                                                                      const std::vector<std::string>& propertyUids,
                                                                      bool includeDeleted) const {
  return CollectionSchemaStore::optionsOfProperties(session, propertyUids, includeDeleted);
}

std::vector<CollectionView> CollectionRepository::viewsOf(SqlSession& session, const std::string& collectionUid) const {
  return CollectionSchemaStore::viewsOf(session, collectionUid);
}

std::optional<CollectionView> CollectionRepository::viewByUid(SqlSession& session, const std::string& uid) const {
  return CollectionSchemaStore::viewByUid(session, uid);
}

// The new record goes through the same store call as a later save. The caller gets back the record
// as written, with its new uid, sort key and stamp.
PropertyDef CollectionRepository::addProperty(SqlSession& session, const std::string& collectionUid,
                                              nlohmann::ordered_json config, const std::string& name,
                                              PropertyType type) const {
  PropertyDef def;
  def.uid = newId();
  def.collectionUid = collectionUid;
  def.name = name;
  // The type is stored as its key text; a type without a key is stored as empty text.
  def.type = std::string(type.key().value_or(""));
  def.config = std::move(config);
  def.sortKey = keyAfter(CollectionSchemaStore::maxSortKey(session, CollectionSchemaStore::Ordered::properties,
                                                           collectionUid));
  def.createdAt = now();
  // Copied rather than read from the clock again, so a new property has equal creation and update
  // times.
  def.updatedAt = def.createdAt;
  def.hlc = stamps_.nextStamp();
  CollectionSchemaStore(context_).updateProperty(session, def);
  return def;
}

PropertyOption CollectionRepository::addOption(SqlSession& session, const std::string& name,
                                               const std::string& propertyUid, std::optional<StatusGroup> statusGroup,
                                               std::optional<std::string> color) const {
  PropertyOption option;
  option.uid = newId();
  option.propertyUid = propertyUid;
  option.name = name;
  option.color = std::move(color);
  option.statusGroup = statusGroup;
  // The last key is looked up among this property's options only, so options of different
  // properties are ordered independently.
  option.sortKey =
      keyAfter(CollectionSchemaStore::maxSortKey(session, CollectionSchemaStore::Ordered::options, propertyUid));
  option.updatedAt = now();
  option.hlc = stamps_.nextStamp();
  CollectionSchemaStore(context_).updateOption(session, option);
  return option;
}

CollectionView CollectionRepository::addView(SqlSession& session, const std::string& collectionUid,
                                             CollectionViewConfig config, const std::string& name,
                                             ViewType type) const {
  CollectionView view;
  view.uid = newId();
  view.collectionUid = collectionUid;
  view.name = name;
  view.type = type;
  view.config = std::move(config);
  view.sortKey =
      keyAfter(CollectionSchemaStore::maxSortKey(session, CollectionSchemaStore::Ordered::views, collectionUid));
  view.updatedAt = now();
  view.hlc = stamps_.nextStamp();
  // saveView uses this same store call for views that already exist; the new uid is what makes
  // this one an addition.
  CollectionSchemaStore(context_).insertView(session, view);
  return view;
}

void CollectionRepository::addFirstView(SqlSession& session, const std::string& collectionUid,
                                        const std::string& name) const {
  addView(session, collectionUid, CollectionViewConfig::empty(), name, ViewType::table);
}

// Works on its own copy, so the caller's record keeps the old time and stamp. Go on with the
// returned one.
PropertyDef CollectionRepository::updateProperty(SqlSession& session, PropertyDef property) const {
  property.updatedAt = now();
  property.hlc = stamps_.nextStamp();
  CollectionSchemaStore(context_).updateProperty(session, property);
  return property;
}

PropertyOption CollectionRepository::saveOption(SqlSession& session, PropertyOption option) const {
  option.updatedAt = now();
  option.hlc = stamps_.nextStamp();
  CollectionSchemaStore(context_).updateOption(session, option);
  return option;
}

CollectionView CollectionRepository::saveView(SqlSession& session, CollectionView view) const {
  view.updatedAt = now();
  view.hlc = stamps_.nextStamp();
  CollectionSchemaStore(context_).insertView(session, view);
  return view;
}

// Maps option uid to option for turning values into their columns. A property type without options
// gets an empty map and costs no query.
std::map<std::string, PropertyOption> CollectionRepository::liveOptionsFor(SqlSession& session,
                                                                          const PropertyDef& property) const {
  std::map<std::string, PropertyOption> options;
  if (!property.propertyType().hasOptions()) return options;
  for (PropertyOption& option : CollectionSchemaStore::optionsOfProperty(session, property.uid)) {
    // Copied before the option, uid included, is moved into the map.
    std::string uid = option.uid;
    options.emplace(std::move(uid), std::move(option));
  }
  return options;
}

// A batch of one. The time is read once and used for both the value row and the page's edit mark,
// so the two agree.
void CollectionRepository::setValue(SqlSession& session, const std::string& pageUid, const PropertyDef& property,
                                    const std::optional<PropertyValue>& value, bool markEdited,
                                    const std::optional<std::string>& legacyValue) const {
  std::map<std::string, PropertyOption> options;
  // Clearing needs no options, because writeValues looks at them only for a write that has a
  // value.
  if (value || legacyValue) options = liveOptionsFor(session, property);
  const Time time = now();
  writeValues(session, property, {{pageUid, value, legacyValue, std::nullopt}}, options, time);
  if (markEdited) BlockStore(context_).markPageEdited(session, pageUid, time);
}

// Sorts each write into one of three cases: a value, only a legacy value, or neither, which
// removes the row. The rows are changed first through the unreported store calls, and their uids
// are collected for sync afterwards. For example, with a value for page A, nothing for page B and
// only a legacy value for page C, `written` gets A and C, `removed` gets B if it had a row, and
// `texts` gets all three.
void CollectionRepository::writeValues(SqlSession& session, const PropertyDef& property,
                                       const std::vector<ValueWrite>& writes,
                                       const std::map<std::string, PropertyOption>& liveOptions,
                                       Time time) const {
  // A deleted property's values are still stored, but their search text is passed as none.
  const bool searchable = !property.deletedAt;
  std::vector<std::string> written;
  std::vector<std::string> removed;
  std::vector<PropertyValueText> texts;
  written.reserve(writes.size());
  texts.reserve(writes.size());
  for (const ValueWrite& write : writes) {
    if (!write.value && !write.legacyValue) {
      // Only a row that really existed gets a tombstone; clearing an absent value reports nothing
      // to sync.
      if (PropertyValueStore::removeUnreported(session, write.pageUid, property.uid)) {
        // The row's uid is derived from the page and the property, so it can be named after the
        // row is gone.
        removed.push_back(DerivedUid::propertyValue(write.pageUid, property.uid));
      }
      // Passed even when no row was removed, so a search text left for this page is cleared as
      // well.
      texts.push_back({write.pageUid, std::nullopt});
      continue;
    }
    // Without a value the columns are default ones, so a row that keeps only a legacy value has
    // empty projections and no search text.
    const PropertyValueColumns columns =
        write.value ? PropertyValueColumns::of(*write.value, liveOptions) : PropertyValueColumns{};
    const std::string json = write.value ? write.value->toJsonText() : std::string(kNoValue);
    // Every row gets its own clock stamp while the whole batch shares one time. A known row
    // location is handed on in `stored`; setValue passes none.
    written.push_back(PropertyValueStore::writeUnreported(session, columns, stamps_.nextStamp(), write.legacyValue,
                                                          write.pageUid, property.uid, time, json, write.stored));
    texts.push_back({write.pageUid, searchable ? columns.searchText : std::nullopt});
  }
  // The unreported calls above leave this to the end. Leaving the method before these two calls
  // would change rows that sync never hears of.
  context_.enqueue(session, PropertyValueStore::kEntity, written);
  context_.tombstone(session, PropertyValueStore::kEntity, removed);
  SearchIndexWriter::indexPropertyValues(session, property.uid, texts);
}

// Works through the rows in chunks, so only one chunk of values is in memory at a time. All chunks
// share one time, and each goes through writeValues like any other batch.
void CollectionRepository::reencodeValues(SqlSession& session, const PropertyDef& property) const {
  // The options stay as they are for the whole rewrite, so they are read once.
  const std::map<std::string, PropertyOption> options = liveOptionsFor(session, property);
  // The row ids are collected before the first write, so the rewriting cannot change which rows
  // the loop visits.
  const std::vector<std::int64_t> rowIds = PropertyValueStore::rowIdsOfProperty(session, property.uid);
  const Time time = now();
  bool unreadable = false;
  for (std::size_t first = 0; first < rowIds.size(); first += kReencodeChunk) {
    // Cuts the last chunk to what is left: 1200 rows give chunks of 500, 500 and 200, the last
    // running from 1000 to min(1200, 1500) = 1200. With no rows the loop does not run.
    const std::size_t last = std::min(rowIds.size(), first + kReencodeChunk);
    const std::vector<std::int64_t> chunk(rowIds.begin() + static_cast<std::ptrdiff_t>(first),
                                          rowIds.begin() + static_cast<std::ptrdiff_t>(last));
    std::vector<ValueWrite> writes;
    writes.reserve(chunk.size());
    for (StoredValue& stored : PropertyValueStore::storedValuesAt(session, chunk)) {
      PropertyValueRecord& record = stored.record;
      std::optional<PropertyValue> parsed = PropertyValue::tryParse(property.type, record.value);
      // The text "null" means the row has no value, so it passes even when parsing yields nothing
      // and does not count as unreadable. Such a row keeps its legacy value; if it has none
      // either, the write is empty and writeValues removes the row.
      if (parsed || record.value == kNoValue) {
        writes.push_back({std::move(record.pageUid), std::move(parsed), std::move(record.legacyValue), stored.row});
        continue;
      }
      // A value that does not fit the type (another device's shape, a type
      // changed without converting) is kept, never deleted: as the legacy
      // value when the row has none, so a change back brings it back; a row
      // that already holds one keeps that. Either way the row's value becomes
      // none, with its projections cleared and nothing to show in search.
      unreadable = true;
      // `kept` is always a string, so the write below always has a legacy value and writeValues
      // cannot take its removal branch. For example, if the row holds "soon", the type rejects it
      // and there is no legacy value, then "soon" becomes the legacy value.
      std::string kept = record.legacyValue.value_or(record.value);
      writes.push_back({std::move(record.pageUid), std::nullopt, std::move(kept), stored.row});
    }
    writeValues(session, property, writes, options, time);
  }
  // Logged after the loop, so there is one warning however many rows were unreadable.
  if (unreadable) DiagnosticLog::warn(kArea, "unreadable_value");
}

// The options are read before the writes are looked at, even for a batch that only clears values.
void CollectionRepository::setValues(SqlSession& session, const PropertyDef& property,
                                     const std::vector<ValueWrite>& writes) const {
  writeValues(session, property, writes, liveOptionsFor(session, property), now());
}

std::int64_t CollectionRepository::countLegacyValues(SqlSession& session, const std::string& propertyUid) const {
  return LegacyValues::count(session, propertyUid);
}

void CollectionRepository::discardLegacyValues(SqlSession& session, const std::string& propertyUid) const {
  LegacyValues::discard(session, context_, stamps_, propertyUid);
}

std::optional<PropertyValueRecord> CollectionRepository::valueOf(SqlSession& session, const std::string& pageUid,
                                                                 const std::string& propertyUid) const {
  return PropertyValueStore::valueOf(session, pageUid, propertyUid);
}

std::vector<PropertyValueRecord> CollectionRepository::valuesOfProperty(SqlSession& session,
                                                                        const std::string& propertyUid) const {
  return PropertyValueStore::valuesOfProperty(session, propertyUid);
}

std::vector<StoredValue> CollectionRepository::storedValuesOfProperty(SqlSession& session,
                                                                      const std::string& propertyUid) const {
  return PropertyValueStore::storedValuesOfProperty(session, propertyUid);
}

std::vector<PropertyValueRecord> CollectionRepository::valuesOfPages(SqlSession& session,
                                                                     const std::vector<std::string>& pageUids) const {
  return PropertyValueStore::valuesOfPages(session, pageUids);
}

void CollectionRepository::eachValueTextOfPages(SqlSession& session, const std::vector<std::string>& pageUids,
                                                const PropertyValueStore::EachValueText& each) const {
  PropertyValueStore::eachValueTextOfPages(session, pageUids, each);
}

// Reads the existing links first, both to find a duplicate and to find the key to append after.
void CollectionRepository::addRelationLink(SqlSession& session, const std::string& fromPageUid,
                                           const std::string& propertyUid, const std::string& toPageUid) const {
  const std::vector<RelationLink> links = RelationLinkStore::relationLinksOf(session, fromPageUid, propertyUid);
  for (const RelationLink& link : links) {
    // Returns before the edit mark, so adding a link that already exists leaves the page's edit
    // time alone.
    if (link.toPageUid == toPageUid) return;
  }
  std::optional<std::string> last;
  // Walks back from the end to the nearest link with a valid sort key, since a new key cannot be
  // built from an unreadable one. If the last of three links has an invalid key, it is logged and
  // the second link's key is used. If no key is valid, `last` stays none and the new link gets a
  // first key.
  for (auto link = links.rbegin(); link != links.rend() && !last; ++link) {
    if (SortKey::isValid(link->sortKey)) last = link->sortKey;
    else DiagnosticLog::warn("store", "unreadable_sort_key");
  }
  const RelationLink link{fromPageUid, propertyUid, toPageUid, keyAfter(last), now(), stamps_.nextStamp()};
  RelationLinkStore(context_).insert(session, link);
  markPageEdited(session, fromPageUid);
}

// Does not check for the link first; the store call deals with a missing one.
void CollectionRepository::removeRelationLink(SqlSession& session, const std::string& fromPageUid,
                                              const std::string& propertyUid, const std::string& toPageUid) const {
  RelationLinkStore(context_).deleteRelationLink(session, fromPageUid, propertyUid, toPageUid);
  markPageEdited(session, fromPageUid);
}

std::vector<RelationLink> CollectionRepository::linksFrom(SqlSession& session, const std::string& fromPageUid,
                                                          const std::string& propertyUid) const {
  return RelationLinkStore::relationLinksOf(session, fromPageUid, propertyUid);
}

std::vector<RelationLink> CollectionRepository::relationLinksFrom(SqlSession& session,
                                                                  const std::vector<std::string>& pageUids) const {
  return RelationLinkStore::relationLinksFrom(session, pageUids);
}

// Takes a fresh time. setValue calls the block store itself instead, to reuse the time it gave the
// value row.
void CollectionRepository::markPageEdited(SqlSession& session, const std::string& pageUid) const {
  BlockStore(context_).markPageEdited(session, pageUid, now());
}

std::vector<std::string> CollectionRepository::entryUids(SqlSession& session, const EntryQuery& query) const {
  // The current time is read once per call and given to the query, so all entries are selected
  // against the same moment.
  return CollectionViewQuery::entriesSql(session, query, now());
}

}  // namespace vellumo
