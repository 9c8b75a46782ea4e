// TyTitleBarClicks: the title bar's own double-click detection. The second
// press within 300 ms and 100 points of the first runs the action, on the
// press, not on its release; any other press starts a new window.
#pragma once
#include <QtCore/QPointF>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/timer_source.h"

namespace vellumo::kits {

class TyTitleBarClicks {
 public:
  static constexpr std::chrono::milliseconds kWindow{300};
  static constexpr double kSlop = 100;

  explicit TyTitleBarClicks(TimerSource& timers) : timers_(timers) {}
  TyTitleBarClicks(const TyTitleBarClicks&) = delete;
  TyTitleBarClicks& operator=(const TyTitleBarClicks&) = delete;

  // A press at `global`; true when it completes a double click.
  bool press(QPointF global);

 private:
  TimerSource& timers_;
  std::optional<QPointF> last_;
  std::unique_ptr<PendingTimer> pending_;
};

}  // namespace vellumo::kits
