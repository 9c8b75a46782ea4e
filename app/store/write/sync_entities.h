// SyncEntities: the synced entities in the order the sync engine walks them,
// with the references that make a record depend on another.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

struct SyncParent {
  std::string field;   // the record field holding the other uid
  std::string entity;  // the entity it refers to
  friend bool operator==(const SyncParent&, const SyncParent&) = default;
};

struct SyncEntity {
  std::string name;
  std::vector<SyncParent> references;
};

struct SyncEntities {
  // page, block, property, property_option, property_value, relation_link,
  // view, attachment, settings.
  static const std::vector<SyncEntity>& all();
};

}  // namespace vellumo
