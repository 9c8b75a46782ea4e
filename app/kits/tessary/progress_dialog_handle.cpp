/*
 * Holds the progress, message and cancelled flag of one operation and calls the registered
 * listeners whenever update() or the first cancel changes them.
 */
#include "kits/tessary/progress_dialog_handle.h"

namespace vellumo::kits {

void ProgressDialogHandle::update(std::optional<double> progress, std::optional<QString> message) {
  progress_ = progress;
  if (message) message_ = std::move(message);
  notify();
}

bool ProgressDialogHandle::markCancelled() {
  if (cancelled_) return false;
  cancelled_ = true;
  notify();
  return true;
}

void ProgressDialogHandle::requestCancel(const std::function<void()>& onCancel) {
  if (!onCancel || cancelled_) return;
  markCancelled();
  onCancel();
}

void ProgressDialogHandle::listen(QObject* owner, std::function<void()> listener) {
  listeners_.push_back({QPointer<QObject>(owner), std::move(listener)});
}

void ProgressDialogHandle::close() {
  // The closer is moved out before it runs, so a close() called from inside it finds none and does
  // nothing.
  auto closer = std::move(closer_);
  closer_ = {};
  if (closer) closer();
}

void ProgressDialogHandle::notify() {
  std::erase_if(listeners_, [](const Listener& l) { return l.owner.isNull(); });
  // Iterating a copy lets a listener register another one meanwhile.
  const auto now = listeners_;
  for (const auto& l : now)
    if (l.owner && l.fn) l.fn();
}

}  // namespace vellumo::kits
