// ExpiredTrashPurge: deleting for good the trash groups that have lain in
// the trash too long; database maintenance runs it on every opening.
#pragma once

#include <QCoroTask>

namespace vellumo {

class ExpiredTrashPurge {
 public:
  virtual ~ExpiredTrashPurge() = default;
  // Deletes the trash groups whose root was trashed before the purge cutoff
  // (purge_cutoff.h) and answers how many roots went. A failure of the write
  // reaches the caller; nothing of it remains.
  virtual QCoro::Task<int> purgeExpired() = 0;
};

}  // namespace vellumo
