// The first-frame report that ends the start trace: once, after the window
// has been painted, and not before it is shown.
#include "startup/ui/first_frame_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QVBoxLayout>

namespace vellumo {
namespace {

// Runs the event loop until `done` holds or `ms` have passed.
bool processUntil(const std::function<bool()>& done, int ms = 2000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(FirstFrameWatchTest, ReportsOnceAfterTheWindowIsFirstPaintedAndNeverBefore) {
  QWidget window;
  window.resize(300, 200);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("Vellumo"));
  int reports = 0;
  FirstFrameWatch::install(window, [&] { ++reports; });

  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 0);

  window.show();
  ASSERT_TRUE(processUntil([&] { return reports > 0; }));
  window.repaint();
  window.update();
  processUntil([] { return false; }, 200);
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace vellumo
