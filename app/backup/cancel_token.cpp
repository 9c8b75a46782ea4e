#include "backup/cancel_token.h"

#include <algorithm>

namespace vellumo {

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // A callback may add or remove others: run the list as it was.
  const auto callbacks = std::exchange(callbacks_, {});
  for (const auto& [id, callback] : callbacks)
    if (callback) callback();
}

CancelToken::CallbackId CancelToken::addCallback(Callback callback) {
  const CallbackId id = nextId_++;
  callbacks_.emplace_back(id, std::move(callback));
  return id;
}

void CancelToken::removeCallback(CallbackId id) {
  std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace vellumo
