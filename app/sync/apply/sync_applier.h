// SyncApplier: the record adapters of every synced entity, in the order the
// engine walks them (page, block, property, property_option,
// property_value, relation_link, view, attachment, settings), found by
// entity name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sync/apply/record_adapter.h"
#include "sync/apply/sync_entity_adapter.h"

namespace vellumo {

class Clock;

class SyncApplier {
 public:
  // The eight entity adapters; `label` names the block adapter's conflict
  // copies. `settings`, when given, answers for "settings". Borrows `clock`.
  SyncApplier(const Clock& clock, SyncEntityAdapter::Label label, std::unique_ptr<SyncRecordAdapter> settings = {});
  SyncApplier(const SyncApplier&) = delete;
  SyncApplier& operator=(const SyncApplier&) = delete;

  // The adapter of `entity`, or nullptr.
  SyncRecordAdapter* find(const std::string& entity) const;
  const std::vector<SyncRecordAdapter*>& all() const { return order_; }
  // Hands the engine's hooks to every adapter (conflict copies and settings
  // stamps need them).
  void attach(SyncHooks hooks);

 private:
  std::vector<std::unique_ptr<SyncRecordAdapter>> owned_;
  std::vector<SyncRecordAdapter*> order_;
};

}  // namespace vellumo
