// CollectionViewAdder: what creating a collection page needs of the
// collection store: its first view.
#pragma once

#include <string>

namespace vellumo {

class SqlSession;

class CollectionViewAdder {
 public:
  virtual ~CollectionViewAdder() = default;
  // On the database worker, inside the caller's unit of work: adds a table
  // view named `name` with the default view configuration (no columns,
  // filters, sorts or group, card preview "none", cells not wrapped) to the
  // collection, stamped and reported to sync.
  virtual void addFirstView(SqlSession& session, const std::string& collectionUid, const std::string& name) const = 0;
};

}  // namespace vellumo
