// TrashStore: what database maintenance needs of the trash: deleting for
// good the groups that have lain in it too long, on every opening.
#pragma once

#include <QCoroTask>

namespace vellumo {

class TrashStore {
 public:
  virtual ~TrashStore() = default;
  // Deletes the trash groups whose root was trashed before the purge cutoff
  // (purge_cutoff.h) and answers how many roots went. A failure of the write
  // reaches the caller; nothing of it remains.
  virtual QCoro::Task<int> purgeExpired() = 0;
};

}  // namespace vellumo
