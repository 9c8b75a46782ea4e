// SchemaPurgeStore: deleting collection schema for good, with everything
// that hangs on it.
//
// Every removed synced row is tombstoned before it goes, so another device
// deletes the same rows. Runs on the database worker inside the caller's
// unit of work; the trash purge calls purgeCollectionSchema on the
// collection pages it removes, maintenance calls purgeProperties on the
// properties deleted long enough ago.
#pragma once

#include <string>
#include <vector>

#include "store/pages/collection_schema_purge.h"

namespace vellumo {

class StoreContext;

class SchemaPurgeStore final : public CollectionSchemaPurge {
 public:
  // Borrows `context`, which must outlive this object.
  explicit SchemaPurgeStore(const StoreContext& context) : context_(context) {}
  SchemaPurgeStore(const SchemaPurgeStore&) = delete;
  SchemaPurgeStore& operator=(const SchemaPurgeStore&) = delete;

  // Removes the properties with their values, relation links, options and
  // value search rows, each synced row tombstoned first. Unknown uids are
  // ignored; an empty list runs nothing.
  void purgeProperties(SqlSession& session, const std::vector<std::string>& propertyUids) const;
  // Removes the collections' views and properties, the pairs of those
  // properties in other collections, and the relation properties of other
  // collections that target them, all through purgeProperties.
  void purgeCollectionSchema(SqlSession& session, const std::vector<std::string>& collectionUids) const override;

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
