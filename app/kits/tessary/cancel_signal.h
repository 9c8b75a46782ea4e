// CancelSignal: the cancellation token of one run of a long operation.
//
// The operation registers callbacks and tests isCancelled() between steps;
// cancel() sets the flag once and runs the callbacks once, in order.
#pragma once
#include <functional>
#include <vector>

namespace vellumo::kits {

class CancelSignal {
 public:
  void onCancel(std::function<void()> callback);
  void cancel();
  bool isCancelled() const { return cancelled_; }

 private:
  bool cancelled_ = false;
  std::vector<std::function<void()>> callbacks_;
};

}  // namespace vellumo::kits
