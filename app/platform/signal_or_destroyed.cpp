/*
 * Turns repeated wakes into one emission, latched before listeners run.
 */
#include "platform/signal_or_destroyed.h"

namespace vellumo {

void WakeSignal::wake() {
  if (awake_) return;
  awake_ = true;
  emit woken();
}

}  // namespace vellumo
