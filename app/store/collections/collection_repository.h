// CollectionRepository: how the collections feature reads and writes schemas,
// values and relation links.
//
// Every operation runs on the database worker inside the caller's unit of
// work (the session passed in; "collections" for collection edits), so a
// value, its search row and the entry's edit mark commit together. Every
// time it stamps comes from now(), every clock stamp from the HlcSource, and
// every written or deleted synced row is reported to sync.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_view.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/properties/property_value.h"
#include "model/collections/relation_link.h"
#include "store/pages/collection_view_adder.h"
#include "store/collections/collection_view_query.h"
#include "store/collections/property_value_record.h"
#include "store/collections/property_value_store.h"

namespace vellumo {

class HlcSource;
class SqlSession;
class StoreContext;

class CollectionRepository final : public CollectionViewAdder {
 public:
  using Time = PropertyDef::Time;

  // Borrows both, which must outlive this object; the clock is the
  // context's.
  CollectionRepository(const StoreContext& context, HlcSource& stamps) : context_(context), stamps_(stamps) {}
  CollectionRepository(const CollectionRepository&) = delete;
  CollectionRepository& operator=(const CollectionRepository&) = delete;

  Time now() const;

  // Schema reads, by sort key then uid.
  std::vector<PropertyDef> propertiesOf(SqlSession& session, const std::string& collectionUid,
                                        bool includeDeleted = false) const;
  std::optional<PropertyDef> propertyByUid(SqlSession& session, const std::string& uid) const;
  std::vector<PropertyOption> optionsOf(SqlSession& session, const std::string& propertyUid,
                                        bool includeDeleted = false) const;
  // Deleted options are included unless the caller says otherwise.
  std::vector<PropertyOption> optionsOfProperties(SqlSession& session, const std::vector<std::string>& propertyUids,
                                                  bool includeDeleted = true) const;
  std::vector<CollectionView> viewsOf(SqlSession& session, const std::string& collectionUid) const;
  // Deleted or not; none when there is no such row.
  std::optional<CollectionView> viewByUid(SqlSession& session, const std::string& uid) const;

  // Appends a property, option or view after the last one of its parent
  // (deleted ones included) with a new uid and stamp. `config` must be an
  // object.
  PropertyDef addProperty(SqlSession& session, const std::string& collectionUid, nlohmann::ordered_json config,
                          const std::string& name, PropertyType type) const;
  PropertyOption addOption(SqlSession& session, const std::string& name, const std::string& propertyUid,
                           std::optional<StatusGroup> statusGroup = std::nullopt,
                           std::optional<std::string> color = std::nullopt) const;
  CollectionView addView(SqlSession& session, const std::string& collectionUid, CollectionViewConfig config,
                         const std::string& name, ViewType type) const;
  // A new collection's first view: a table with the default configuration.
  void addFirstView(SqlSession& session, const std::string& collectionUid, const std::string& name) const override;
  // Save a changed record as given, with a new updatedAt and stamp; answer
  // the saved copy.
  PropertyDef updateProperty(SqlSession& session, PropertyDef property) const;
  PropertyOption saveOption(SqlSession& session, PropertyOption option) const;
  CollectionView saveView(SqlSession& session, CollectionView view) const;

  // Writes or clears one value. With neither a value nor a legacy value the
  // row goes (tombstoned when there was one) with its search row; otherwise
  // the row holds the value's JSON (or "null") with its projection, the
  // legacy value exactly as passed (none clears it), and a search row while
  // the property is not deleted. With markEdited the entry's edit time moves.
  void setValue(SqlSession& session, const std::string& pageUid, const PropertyDef& property,
                const std::optional<PropertyValue>& value, bool markEdited = true,
                const std::optional<std::string>& legacyValue = std::nullopt) const;
  // Reads every stored value of the property again under its current type
  // and writes it back with its own legacy value, marking no entry edited:
  // projections and search rows follow renamed options, a deletion or a
  // restore. A stored value that does not fit the type is never deleted: a
  // row without a legacy value keeps it as its legacy value (value "null"),
  // a row with one is left as it is; both lose their search row, and the
  // rewrite logs one "collections" warning.
  void reencodeValues(SqlSession& session, const PropertyDef& property) const;
  // The rewrite reads and writes the values this many rows at a time.
  static constexpr std::size_t kReencodeChunk = 500;

  // One value of a batch written by setValues; `stored` is where its row
  // was read in this transaction, when it was.
  struct ValueWrite {
    std::string pageUid;
    std::optional<PropertyValue> value;
    std::optional<std::string> legacyValue;
    std::optional<StoredValueRow> stored;
  };
  // setValue for each write in order, marking no entry edited, with the
  // property's options read once for the whole batch, its rows reported to
  // sync at once and its search rows rewritten only where the text changes.
  void setValues(SqlSession& session, const PropertyDef& property, const std::vector<ValueWrite>& writes) const;

  // The values of the property that keep a legacy value, and discarding
  // those legacy values for good (see LegacyValues).
  std::int64_t countLegacyValues(SqlSession& session, const std::string& propertyUid) const;
  void discardLegacyValues(SqlSession& session, const std::string& propertyUid) const;

  std::optional<PropertyValueRecord> valueOf(SqlSession& session, const std::string& pageUid,
                                             const std::string& propertyUid) const;
  std::vector<PropertyValueRecord> valuesOfProperty(SqlSession& session, const std::string& propertyUid) const;
  // Every value of the property with where its row lies, in file order
  // (records without their update times and clock stamps).
  std::vector<StoredValue> storedValuesOfProperty(SqlSession& session, const std::string& propertyUid) const;
  std::vector<PropertyValueRecord> valuesOfPages(SqlSession& session, const std::vector<std::string>& pageUids) const;
  void eachValueTextOfPages(SqlSession& session, const std::vector<std::string>& pageUids,
                            const PropertyValueStore::EachValueText& each) const;

  // Adds the link after the last one of (from, property) unless it exists;
  // a new link marks the source edited.
  void addRelationLink(SqlSession& session, const std::string& fromPageUid, const std::string& propertyUid,
                       const std::string& toPageUid) const;
  // Removes the link (tombstoned when there was one) and marks the source
  // edited in either case.
  void removeRelationLink(SqlSession& session, const std::string& fromPageUid, const std::string& propertyUid,
                          const std::string& toPageUid) const;
  // By sort key, then target.
  std::vector<RelationLink> linksFrom(SqlSession& session, const std::string& fromPageUid,
                                      const std::string& propertyUid) const;
  std::vector<RelationLink> relationLinksFrom(SqlSession& session, const std::vector<std::string>& pageUids) const;

  // The uids of the entries a view's query selects at now(), in query order
  // (CollectionViewQuery::entriesSql). A read outside any transaction.
  std::vector<std::string> entryUids(SqlSession& session, const EntryQuery& query) const;

 private:
  void writeValues(SqlSession& session, const PropertyDef& property, const std::vector<ValueWrite>& writes,
                   const std::map<std::string, PropertyOption>& liveOptions, Time time) const;
  std::map<std::string, PropertyOption> liveOptionsFor(SqlSession& session, const PropertyDef& property) const;
  void markPageEdited(SqlSession& session, const std::string& pageUid) const;

  const StoreContext& context_;
  HlcSource& stamps_;
};

}  // namespace vellumo
