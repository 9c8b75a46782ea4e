// TyKitTime: the clock and timer source the desktop kit's widgets run their
// delays and animations on (tooltip delays, toast lifetimes, fills, menu
// reveals). The process's Qt sources unless a test installs manual ones.
#pragma once
#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

struct TyKitTime {
  static const Clock& clock();
  static TimerSource& timers();
  // Both must outlive every kit widget created while they are installed;
  // null restores the process's sources.
  static void install(const Clock* clock, TimerSource* timers);
};

}  // namespace vellumo::kits
