// CollectionSchemaStore: the table-level reads and writes of a collection's
// schema: its properties, their options and its views.
//
// Runs on the database worker inside the caller's unit of work (the session
// passed in) and opens no transaction of its own. Writes are insert-or-update
// of every column on the uid, then reported to sync; the caller has already
// stamped updatedAt and hlc. Reads order by sort_key, then uid.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/collections/collection_view.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"

namespace vellumo {

class SqlSession;
class StoreContext;

class CollectionSchemaStore {
 public:
  static constexpr const char* kPropertyEntity = "property";
  static constexpr const char* kOptionEntity = "property_option";
  static constexpr const char* kViewEntity = "view";

  // The tables whose rows are appended after the last row of their parent.
  enum class Ordered { properties, options, views };

  // Borrows `context`, which must outlive this object.
  explicit CollectionSchemaStore(const StoreContext& context) : context_(context) {}
  CollectionSchemaStore(const CollectionSchemaStore&) = delete;
  CollectionSchemaStore& operator=(const CollectionSchemaStore&) = delete;

  // The collection's properties; deleted ones only when asked.
  static std::vector<PropertyDef> propertiesOf(SqlSession& session, const std::string& collectionUid,
                                               bool includeDeleted = false);
  // The property with `uid`, deleted or not.
  static std::optional<PropertyDef> propertyByUid(SqlSession& session, const std::string& uid);
  // Deleted ones included; each uid once, in slices of 500, no order inside
  // a slice.
  static std::vector<PropertyDef> propertiesByUids(SqlSession& session, const std::vector<std::string>& uids);
  static std::vector<PropertyOption> optionsOfProperty(SqlSession& session, const std::string& propertyUid,
                                                       bool includeDeleted = false);
  // Note the default: deleted options are included unless the caller says
  // otherwise. Each uid once, in slices of 500, ordered within a slice.
  static std::vector<PropertyOption> optionsOfProperties(SqlSession& session, const std::vector<std::string>& uids,
                                                         bool includeDeleted = true);
  // The live views of the collection.
  static std::vector<CollectionView> viewsOf(SqlSession& session, const std::string& collectionUid);
  // The view with `uid`, deleted or not.
  static std::optional<CollectionView> viewByUid(SqlSession& session, const std::string& uid);
  // The largest valid sort key among the rows of `parentUid` in `table`,
  // deleted ones included, so a new row never sorts before one that may be
  // restored; damaged keys are passed over with a warning.
  static std::optional<std::string> maxSortKey(SqlSession& session, Ordered table, const std::string& parentUid);

  // The config is written with its top-level keys sorted, so equal configs
  // give equal texts.
  void updateProperty(SqlSession& session, const PropertyDef& property) const;
  void updateOption(SqlSession& session, const PropertyOption& option) const;
  void insertView(SqlSession& session, const CollectionView& view) const;

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
