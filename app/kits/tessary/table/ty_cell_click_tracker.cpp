/*
 * Matches each release with the press stored by arm() and rates the result as a click or a double
 * click. The release uses up the stored press even when it does not match, so one press never
 * completes two taps. The last click and its timer live on between taps.
 */
#include "kits/tessary/table/ty_cell_click_tracker.h"

#include <QtCore/QLineF>
#include <utility>

namespace vellumo::kits {

void TyCellClickTracker::arm(const TyCellPosition& cell, std::uint64_t pointerId, QPointF position) {
  pending_ = Pending{cell, pointerId, position};
}

std::optional<TyCellActivation> TyCellClickTracker::release(const TyCellPosition& cell, std::uint64_t pointerId,
                                                            QPointF position) {
  const auto tap = std::exchange(pending_, std::nullopt);
  if (!tap || tap->cell != cell || tap->pointer != pointerId) return std::nullopt;
  if (QLineF(tap->position, position).length() > kTapSlop) return std::nullopt;
  const bool windowOpen = window_ && window_->isActive();
  if (lastClicked_ == cell && windowOpen && QLineF(lastPosition_, position).length() <= kDoubleClickDistance) {
    // Forgetting the click here makes a third quick tap a plain click: taps at 0, 200 and 400 ms
    // give click, doubleClick, click.
    window_.reset();
    lastClicked_.reset();
    return TyCellActivation::doubleClick;
  }
  lastClicked_ = cell;
  lastPosition_ = position;
  window_ = timers_.start(kDoubleClickTime, [this] { lastClicked_.reset(); });
  return TyCellActivation::click;
}

void TyCellClickTracker::cancel() {
  window_.reset();
  lastClicked_.reset();
  pending_.reset();
}

}  // namespace vellumo::kits
