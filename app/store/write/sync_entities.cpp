/*
 * Supplies one shared table of synced entities and the record fields that tie them together. It is
 * built on the first call and returned by reference, so callers see the same list.
 */
#include "store/write/sync_entities.h"

namespace vellumo {

const std::vector<SyncEntity>& SyncEntities::all() {
  // Order matters: each reference names an earlier entity or, for page, page itself.
  static const std::vector<SyncEntity> entities = {
      {"page", {{"parentUid", "page"}, {"collectionUid", "page"}}},
      {"block", {{"pageUid", "page"}}},
      {"property", {{"collectionUid", "page"}}},
      {"property_option", {{"propertyUid", "property"}}},
      {"property_value", {{"pageUid", "page"}, {"propertyUid", "property"}}},
      {"relation_link", {{"fromPageUid", "page"}, {"propertyUid", "property"}, {"toPageUid", "page"}}},
      {"view", {{"collectionUid", "page"}}},
      {"attachment", {{"pageUid", "page"}, {"blockUid", "block"}}},
      // The synced settings have no table of this store.
      {"settings", {}},
  };
  return entities;
}

}  // namespace vellumo
