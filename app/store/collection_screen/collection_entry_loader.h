// CollectionEntryLoader: one collection entry with everything its
// properties panel shows: the entry page, its collection's schema, the
// decoded values (relation values included) and the properties whose stored
// value cannot be read.
#pragma once

#include <QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "model/collections/collection_schema.h"
#include "model/properties/property_value.h"
#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class CollectionRepository;
class PageRepository;

struct CollectionEntry {
  Page page;
  CollectionSchema schema;
  std::map<std::string, PropertyValue> values;  // by property uid
  std::set<std::string> unreadable;              // property uids
  bool operator==(const CollectionEntry& other) const {
    return page == other.page && values == other.values && unreadable == other.unreadable &&
           schema.properties() == other.schema.properties() && schema.options() == other.schema.options();
  }
};

class CollectionEntryLoader {
 public:
  // Borrows all three, which must outlive this object.
  CollectionEntryLoader(AppDatabase& database, const PageRepository& pages, const CollectionRepository& collections)
      : database_(database), pages_(pages), collections_(collections) {}
  CollectionEntryLoader(const CollectionEntryLoader&) = delete;
  CollectionEntryLoader& operator=(const CollectionEntryLoader&) = delete;
  virtual ~CollectionEntryLoader() = default;

  // None when the page is gone or is no collection entry.
  virtual QCoro::Task<std::optional<CollectionEntry>> load(std::string pageUid) const;

 private:
  AppDatabase& database_;
  const PageRepository& pages_;
  const CollectionRepository& collections_;
};

}  // namespace vellumo
