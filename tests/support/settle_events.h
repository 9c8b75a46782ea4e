// Lets the event loop run a few rounds: posted events, deferred deletes and
// zero-time timers of the code under test get their turn; or until a
// condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <functional>

namespace vellumo::testing {

inline void settleEvents(int rounds = 6) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

// Lets the event loop run until `holds` is true or `limit` has passed;
// whether it holds at the end.
inline bool settleUntil(const std::function<bool()>& holds,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  QDeadlineTimer deadline(limit);
  while (!holds() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::yieldCurrentThread();
  }
  return holds();
}

}  // namespace vellumo::testing
