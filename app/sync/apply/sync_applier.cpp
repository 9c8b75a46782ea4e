/*
 * Builds one record adapter per synced entity, keeps ownership of them and looks them up by name.
 * owned_ holds the adapters and order_ lists plain pointers to them in the same sequence.
 */
#include "sync/apply/sync_applier.h"

#include <utility>

#include "store/write/sync_entities.h"

namespace vellumo {

SyncApplier::SyncApplier(const Clock& clock, SyncEntityAdapter::Label label,
                         std::unique_ptr<SyncRecordAdapter> settings) {
  for (const SyncEntity& entity : SyncEntities::all()) {
    if (entity.name == "settings") {
      // Without a settings adapter the entity is left out, and find("settings") answers nullptr.
      if (settings) owned_.push_back(std::move(settings));
      continue;
    }
    // Other entities get an empty label, which turns conflict copies off in their adapters.
    owned_.push_back(std::make_unique<SyncEntityAdapter>(entity.name, entity.references, clock,
                                                         entity.name == "block" ? label : SyncEntityAdapter::Label{}));
  }
  for (const auto& adapter : owned_) order_.push_back(adapter.get());
}

SyncRecordAdapter* SyncApplier::find(const std::string& entity) const {
  for (SyncRecordAdapter* adapter : order_) {
    if (adapter->entity() == entity) return adapter;
  }
  return nullptr;
}

void SyncApplier::attach(SyncHooks hooks) {
  for (SyncRecordAdapter* adapter : order_) adapter->attach(hooks);
}

}  // namespace vellumo
