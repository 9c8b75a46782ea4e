/*
 * Keeps callbacks for one cancellation; cancel() runs a copy of the list, and a callback
 * registered afterwards is dropped unrun.
 */
#include "kits/tessary/cancel_signal.h"

namespace vellumo::kits {

void CancelSignal::onCancel(std::function<void()> callback) {
  if (cancelled_) return;
  callbacks_.push_back(std::move(callback));
}

void CancelSignal::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  const auto callbacks = callbacks_;
  for (const auto& c : callbacks)
    if (c) c();
  callbacks_.clear();
}

}  // namespace vellumo::kits
