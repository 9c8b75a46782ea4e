// Runs the event loop until `done` holds, failing the test after 30 s:
// layout frames and loads arrive through it.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace vellumo::testing {

inline void waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) QCoreApplication::processEvents();
  ASSERT_TRUE(done());
}

}  // namespace vellumo::testing
