/*
 * Two process-wide pointers select the clock and timer source; a null one falls back to the
 * default, so either can be replaced alone.
 */
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {
namespace {
const Clock* gClock = nullptr;
TimerSource* gTimers = nullptr;
}  // namespace

const Clock& TyKitTime::clock() { return gClock ? *gClock : SystemClock::instance(); }
TimerSource& TyKitTime::timers() { return gTimers ? *gTimers : QtTimerSource::instance(); }
void TyKitTime::install(const Clock* clock, TimerSource* timers) {
  gClock = clock;
  gTimers = timers;
}

}  // namespace vellumo::kits
