#include "platform/clock.h"

namespace vellumo {

Clock::TimePoint SystemClock::now() const {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

SystemClock& SystemClock::instance() {
  // Never destroyed: a database worker may still finish a job while the
  // process exits, after the static objects have begun to go.
  static SystemClock* const clock = new SystemClock;
  return *clock;
}

}  // namespace vellumo
