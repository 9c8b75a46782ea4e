// FwKitTime: the clock and timer source the kit's animated controls use.
//
// The window root provides the injected pair; tests provide manual ones.
// Without a scope the process's system clock and Qt timers serve.
#pragma once
#include "kits/runtime/kit_scope.h"
#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

struct FwKitTime {
  const Clock* clock = nullptr;
  TimerSource* timers = nullptr;

  static void provide(QObject* host, const Clock& clock, TimerSource& timers) {
    KitScope<FwKitTime>::provide(host, FwKitTime{&clock, &timers});
  }
  static FwKitTime of(const QObject* context) {
    const FwKitTime* t = KitScope<FwKitTime>::maybeOf(context);
    return t ? *t : FwKitTime{&SystemClock::instance(), &QtTimerSource::instance()};
  }
  friend bool operator==(const FwKitTime&, const FwKitTime&) = default;
};

}  // namespace vellumo::kits
