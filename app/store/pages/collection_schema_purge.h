// CollectionSchemaPurge: what deleting pages for good needs of the
// collection store.
//
// The trash purge removes collection pages; their schema must go first,
// in the same unit of work, so that no property, option, view or relation
// pair is left pointing at a page that no longer exists.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

class SqlSession;

class CollectionSchemaPurge {
 public:
  virtual ~CollectionSchemaPurge() = default;
  // On the database worker, inside the caller's unit of work: removes for
  // good the properties, options and views of the given collection pages and
  // the relation properties of other collections that point into them, with
  // everything hanging on those, each removed row tombstoned. Nothing happens
  // for an empty list.
  virtual void purgeCollectionSchema(SqlSession& session, const std::vector<std::string>& collectionUids) const = 0;
};

}  // namespace vellumo
