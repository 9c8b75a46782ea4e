// Lets the event loop run a few rounds: posted events, deferred deletes and
// zero-time timers of the code under test get their turn.
#pragma once

#include <QCoreApplication>

namespace vellumo::testing {

inline void settleEvents(int rounds = 6) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

}  // namespace vellumo::testing
