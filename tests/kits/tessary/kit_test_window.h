// A shown window with the light default theme and manual kit time, for the
// desktop controls' widget tests.
#pragma once
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "support/manual_time.h"

namespace vellumo::kits::kit_test {

// Lets zero-delay frame callbacks and posted events run.
inline void settle() {
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

class KitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TyKitTime::install(&clock, &timers);
    window.resize(900, 700);
    AppTheme::provide(&window, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    settle();
    TyKitTime::install(nullptr, nullptr);
  }
  template <class T>
  T* place(T* w, QRect at) {
    w->setParent(&window);
    w->setGeometry(at);
    w->show();
    return w;
  }

  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  QWidget window;
};

}  // namespace vellumo::kits::kit_test
