// Waits for another thread, giving the core away while it waits, until
// `ready` holds; false when that takes far longer than any working layout
// thread could be held up. For tests that hold a layout thread on purpose.
#pragma once

#include <thread>

namespace vellumo::testing {

template <typename Ready>
bool heldUntil(Ready ready) {
  for (long turn = 0; turn < 50'000'000; ++turn) {
    if (ready()) return true;
    std::this_thread::yield();
  }
  return ready();
}

}  // namespace vellumo::testing
