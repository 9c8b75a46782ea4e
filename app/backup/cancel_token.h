// CancelToken: the cancellation a progress dialog and a long step share.
// Made fresh for each command and never reset. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vellumo {

class CancelToken {
 public:
  using Callback = std::function<void()>;
  using CallbackId = std::uint64_t;

  bool isCancelled() const { return cancelled_; }
  // The first call sets the flag, then runs every registered callback once,
  // in the order they were added, and forgets them; later calls do nothing.
  void cancel();
  // The id removes the callback again.
  CallbackId addCallback(Callback callback);
  void removeCallback(CallbackId id);

 private:
  bool cancelled_ = false;
  CallbackId nextId_ = 1;
  std::vector<std::pair<CallbackId, Callback>> callbacks_;
};

}  // namespace vellumo
