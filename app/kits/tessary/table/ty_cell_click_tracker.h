// TyCellClickTracker: turns presses and releases on data cells into click
// and double-click activations.
//
// A press with the primary button arms a pending tap for its cell and
// pointer; the release completes it when it comes on the same cell, from
// the same pointer, at most 18 points from the press. A completed tap is a
// double click when it follows a click on the same cell within 300 ms and
// 100 points, else a click (which starts the 300 ms window again). The
// window runs on the injected timer source. Positions are global points.
#pragma once
#include <QtCore/QPointF>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "kits/tessary/table/ty_cell_position.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

class TyCellClickTracker {
 public:
  static constexpr double kTapSlop = 18;
  static constexpr double kDoubleClickDistance = 100;
  static constexpr std::chrono::milliseconds kDoubleClickTime{300};

  explicit TyCellClickTracker(TimerSource& timers) : timers_(timers) {}
  TyCellClickTracker(const TyCellClickTracker&) = delete;
  TyCellClickTracker& operator=(const TyCellClickTracker&) = delete;

  void clearPending() { pending_.reset(); }
  // A primary press on `cell` (after clearPending).
  void arm(const TyCellPosition& cell, std::uint64_t pointerId, QPointF position);
  // A release on `cell`: the activation it completes, if any.
  std::optional<TyCellActivation> release(const TyCellPosition& cell, std::uint64_t pointerId, QPointF position);
  // Forgets the last click and stops its window (the table is going away).
  void cancel();

 private:
  struct Pending {
    TyCellPosition cell;
    std::uint64_t pointer = 0;
    QPointF position;
  };
  TimerSource& timers_;
  std::optional<Pending> pending_;
  TyOptionalCell lastClicked_;
  QPointF lastPosition_;
  std::unique_ptr<PendingTimer> window_;
};

}  // namespace vellumo::kits
