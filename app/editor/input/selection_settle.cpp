/*
 * Delays showing through a timer but hides at once, with both paths ending in setShown().
 */
#include "editor/input/selection_settle.h"

namespace vellumo {

void SelectionSettle::selectionChanged(bool hasRange, bool focused) {
  if (!hasRange || !focused) {
    settle_.reset();
    setShown(false);
    return;
  }
  if (shown_) {
    if (changed_) changed_();
    return;
  }
  settle_ = timers_.start(kSettle, [this] { setShown(true); });
}

void SelectionSettle::dismiss() {
  settle_.reset();
  setShown(false);
}

void SelectionSettle::setShown(bool shown) {
  // Hiding what is already hidden stays silent, so callers need not check first.
  if (shown == shown_) return;
  shown_ = shown;
  if (changed_) changed_();
}

}  // namespace vellumo
