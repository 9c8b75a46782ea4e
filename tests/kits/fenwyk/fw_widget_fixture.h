// A window for kit widget tests: manual clock and timers in the kit's time
// scope, a switch for reduced motion, recorded feedback, and pointer input.
#pragma once
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <vector>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_kit_time.h"
#include "kits/fenwyk/fw_media_info.h"
#include "support/manual_time.h"

namespace vellumo::testing {

// Ties a test window to time that only the test moves: SetUp hands the window its clock and timers
// before a test body can create widgets in it. `timers` holds a reference to `clock`, so the clock
// must stay declared first. The feedback sink is static and captures this fixture, so TearDown has
// to replace it before the object dies. The static pointer helpers send their events straight to
// one widget, with timestamps that are independent of the manual clock.
struct FwWidgetTest : ::testing::Test {
  ManualClock clock;
  ManualTimerSource timers{clock};
  QWidget window;
  std::vector<kits::FwFeedbackKind> feedback;

  void SetUp() override {
    window.resize(480, 720);
    kits::FwKitTime::provide(&window, clock, timers);
    kits::FwFeedback::setSink([this](kits::FwFeedbackKind k) { feedback.push_back(k); });
  }
  void TearDown() override { kits::FwFeedback::setSink({}); }

  void reduceMotion(bool on) { kits::FwMediaInfo::provide(&window, {on}); }
  void theme(kits::FwBrightness b) {
    kits::AppTheme::provide(&window, kits::AppTheme::data(b, b == kits::FwBrightness::dark ? kits::FwTheme::defaultDark()
                                                                                          : kits::FwTheme::defaultLight()));
  }

  static void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons, quint64 timestamp = 0) {
    // A move is caused by no button, while `buttons` gives the state after the event: left held
    // for a press or a move, none for a release.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    e.setTimestamp(timestamp);
    QApplication::sendEvent(w, &e);
  }
  // A left-button drag from `from` by `by` in `steps` moves, `ms` apart.
  static void drag(QWidget* w, QPointF from, QPointF by, int steps = 4, int ms = 16, quint64 start = 1000) {
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, start);
    // Each position is a fraction of the whole way, so rounding does not add up: `by` = (40, 0)
    // with the defaults moves to 10, 20, 30 and 40 at times 1016, 1032, 1048 and 1064. The release
    // repeats the last position and time.
    for (int i = 1; i <= steps; ++i)
      mouse(w, QEvent::MouseMove, from + by * (double(i) / steps), Qt::LeftButton, start + quint64(i * ms));
    mouse(w, QEvent::MouseButtonRelease, from + by, Qt::NoButton, start + quint64(steps * ms));
  }
  static void click(QWidget* w, QPointF pos) {
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, 1);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton, 2);
  }
  static void click(QWidget* w) { click(w, QRectF(w->rect()).center()); }
};

}  // namespace vellumo::testing
