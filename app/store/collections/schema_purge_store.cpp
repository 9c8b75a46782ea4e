/*
 * Deletes properties and views permanently, working through the uids in slices, and tombstones the
 * synced rows first. purgeCollectionSchema gathers property uids from three places: the
 * collections' own properties, the pairs named in their configs, and relations elsewhere that
 * target the collections. It removes the views slice by slice and then hands the whole property
 * list to purgeProperties, which clears each dependent table before the properties themselves.
 * Both methods rely on the caller's unit of work to make the many statements one change.
 */
#include "store/collections/schema_purge_store.h"

#include "model/collections/property_config.h"
#include "model/collections/property_def.h"
#include "store/engine/chunked.h"
#include "store/collections/collection_schema_store.h"
#include "store/collections/property_value_store.h"
#include "store/collections/relation_link_store.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

// Each completed with the placeholders of one slice and ")" (the search
// statements with "))"). A value's search ref is "p:" + page uid + ":" +
// property uid, so the property uid starts at character 36.
constexpr const char* kDeleteValueWords =
    "DELETE FROM search_words WHERE rowid IN (SELECT id FROM search_rows WHERE kind = 'p' AND substr(ref, 36) IN (";
constexpr const char* kDeleteValueGrams =
    "DELETE FROM search_grams WHERE rowid IN (SELECT id FROM search_rows WHERE kind = 'p' AND substr(ref, 36) IN (";
// SQLite's substr counts from 1: "p:" takes characters 1 and 2, a 32-digit page uid 3 to 34 and
// the colon 35, so the property uid begins at 36.
constexpr const char* kDeleteValueRows = "DELETE FROM search_rows WHERE kind = 'p' AND substr(ref, 36) IN (";
constexpr const char* kDeleteValues = "DELETE FROM property_values WHERE property_uid IN (";
constexpr const char* kDeleteLinks = "DELETE FROM relation_links WHERE property_uid IN (";
constexpr const char* kDeleteOptions = "DELETE FROM property_options WHERE property_uid IN (";
constexpr const char* kDeleteProperties = "DELETE FROM properties WHERE uid IN (";
constexpr const char* kDeleteViews = "DELETE FROM views WHERE collection_uid IN (";
constexpr const char* kPropertiesOfCollections = "SELECT uid, config FROM properties WHERE collection_uid IN (";
// A config that is not JSON (configs come from other devices) would make
// json_extract fail the whole purge; CASE keeps it from being read.
constexpr const char* kRelationsInto =
    "SELECT uid FROM properties WHERE type = 'relation' AND "
    "CASE WHEN json_valid(config) THEN json_extract(config, '$.target') END IN (";

// `count` must equal the number of arguments bound to the statement, so callers take both from the
// same slice.
std::string inList(const char* head, std::size_t count, const char* tail = ")") {
  return head + placeholders(count) + tail;
}

SqlArgs argsOf(std::span<const std::string> slice) { return SqlArgs(slice.begin(), slice.end()); }

}  // namespace

void SchemaPurgeStore::purgeProperties(SqlSession& session, const std::vector<std::string>& propertyUids) const {
  // The list may name a property twice. A relation whose target is its own collection, for
  // example, is found once as a property of that collection and once as a relation into it.
  const std::vector<std::string> uids = distinctUids(propertyUids, true);
  if (uids.empty()) return;
  // The uids of values, links and options are read from the tables themselves, so all tombstones
  // must be written before the loop below deletes those rows; afterwards there would be nothing
  // left to list.
  context_.tombstone(session, PropertyValueStore::kEntity,
                     StoreContext::uidsWhereIn(session, "property_values", "property_uid", uids));
  context_.tombstone(session, RelationLinkStore::kEntity,
                     StoreContext::uidsWhereIn(session, "relation_links", "property_uid", uids));
  context_.tombstone(session, CollectionSchemaStore::kOptionEntity,
                     StoreContext::uidsWhereIn(session, "property_options", "property_uid", uids));
  context_.tombstone(session, CollectionSchemaStore::kPropertyEntity, uids);
  for (const auto slice : chunked(uids)) {
    const SqlArgs args = argsOf(slice);
    // Words and grams are found through their search_rows entries, so both go before that table is
    // touched. In the other order the subqueries would match nothing and the index entries would
    // stay behind.
    session.execute(inList(kDeleteValueWords, slice.size(), "))"), args);
    session.execute(inList(kDeleteValueGrams, slice.size(), "))"), args);
    session.execute(inList(kDeleteValueRows, slice.size()), args);
    session.execute(inList(kDeleteValues, slice.size()), args);
    session.execute(inList(kDeleteLinks, slice.size()), args);
    session.execute(inList(kDeleteOptions, slice.size()), args);
    session.execute(inList(kDeleteProperties, slice.size()), args);
  }
}

void SchemaPurgeStore::purgeCollectionSchema(SqlSession& session, const std::vector<std::string>& collectionUids) const {
  const std::vector<std::string> collections = distinctUids(collectionUids, true);
  if (collections.empty()) return;
  std::vector<std::string> properties;
  for (const auto slice : chunked(collections)) {
    const SqlArgs args = argsOf(slice);
    for (const SqlRow& row : session.select(inList(kPropertiesOfCollections, slice.size()), args)) {
      properties.push_back(row.text("uid"));
      // The pair usually sits in another collection, where the query by collection uid does not
      // reach it. Taking it along keeps a two-way relation from surviving with only one side.
      if (auto pair = PropertyConfig::pair(PropertyDef::parseConfig(row.text("config")))) {
        properties.push_back(std::move(*pair));
      }
    }
    // A one-way relation has no pair that would lead to it from this side, so it is found by the
    // target in its config.
    for (const SqlRow& row : session.select(inList(kRelationsInto, slice.size()), args)) {
      properties.push_back(row.text("uid"));
    }
    const std::vector<std::string> slicedCollections(slice.begin(), slice.end());
    context_.tombstone(session, CollectionSchemaStore::kViewEntity,
                       StoreContext::uidsWhereIn(session, "views", "collection_uid", slicedCollections));
    session.execute(inList(kDeleteViews, slice.size()), args);
  }
  // Runs once, after the last slice. A relation between collections of two different slices turns
  // up in both, and the single call lets the duplicate be dropped.
  purgeProperties(session, properties);
}

}  // namespace vellumo
