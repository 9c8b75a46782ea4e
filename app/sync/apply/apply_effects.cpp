/*
 * Folds one set of apply effects into another: flags are or-ed, block uids united per page,
 * settings appended in order and unreadable counts added.
 */
#include "sync/apply/record_adapter.h"

namespace vellumo {

void ApplyEffects::merge(ApplyEffects&& other) {
  dataChanged = dataChanged || other.dataChanged;
  for (auto& [page, uids] : other.changedBlocks) changedBlocks[page].merge(uids);
  for (auto& [page, uids] : other.removedBlocks) removedBlocks[page].merge(uids);
  settings.insert(settings.end(), std::make_move_iterator(other.settings.begin()),
                  std::make_move_iterator(other.settings.end()));
  unreadable += other.unreadable;
}

}  // namespace vellumo
