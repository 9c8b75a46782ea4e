// The kit window on a real X server with a real window manager: where it
// opens, what it restores, its minimum size, the bounds it reports, the
// close veto and the title bar's double click.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "kits/tessary/workspace/ty_window.h"
#include "kits/tessary/workspace/ui/ty_qt_window_bridge.h"
#include "kits/tessary/workspace/ui/ty_title_bar.h"
#include "support/manual_gate.h"

namespace vellumo::kits {
namespace {

constexpr int kSlack = 2;  // rounding of the window manager's placement

// Opens one real widget per test and collects the bounds that the window publishes. A fatal
// failure in SetUp keeps the test body from running, so without the X platform no test goes on to
// wait for a window manager.
class KitWindowOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs a real X display";
    widget = std::make_unique<QWidget>();
    bridge = std::make_shared<TyQtWindowBridge>(widget.get());
    window = std::make_unique<TyWindow>(bridge);
    QObject::connect(window.get(), &TyWindow::boundsChanged, [this](const TyWindowBounds& b) { seen.push_back(b); });
  }
  // The window is released before the widget it works on. The wait then runs the event loop, which
  // gives the closing time to reach the X server before the next test opens its own window.
  void TearDown() override {
    window.reset();
    widget.reset();
    QTest::qWait(50);
  }
  // A fatal assertion in a helper returns only from the helper. The calling test goes on, and its
  // own checks then report the state they find.
  void startAndWait(std::optional<TyWindowBounds> saved) {
    window->start({.saved = saved});
    // A loaded machine's window manager can take seconds to map and frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get(), 20000));
    // Each test checks the frame it needs; this only gives the manager time.
    static_cast<void>(
        QTest::qWaitFor([this] { return widget->frameGeometry().height() > widget->height(); }, 20000));
    QTest::qWait(150);  // the manager's own configure events
  }
  static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  std::unique_ptr<QWidget> widget;
  std::shared_ptr<TyQtWindowBridge> bridge;
  std::unique_ptr<TyWindow> window;
  std::vector<TyWindowBounds> seen;
};

TEST_F(KitWindowOnX11, FirstStartOpensTheDefaultSizeCentredWithItsMinimum) {
  startAndWait(std::nullopt);
  EXPECT_EQ(widget->windowTitle(), "Vellumo");
  EXPECT_EQ(widget->size(), QSize(1200, 800));
  // frameGeometry() includes the window manager's decorations while size() does not, so the
  // centring is judged on the framed window as a whole.
  const QPoint centre = widget->frameGeometry().center();
  EXPECT_NEAR(centre.x(), workArea().center().x(), 16);
  EXPECT_NEAR(centre.y(), workArea().center().y(), 32);
  EXPECT_GT(widget->frameGeometry().height(), widget->height()) << "the window manager's title bar stays";
  // This asks for less than the minimum. The window manager answers with a delay, so the size is
  // read only after the wait.
  widget->resize(500, 300);
  QTest::qWait(200);
  EXPECT_GE(widget->width(), 900);
  EXPECT_GE(widget->height(), 600);
}

TEST_F(KitWindowOnX11, RestoresAVisibleSavedFrame) {
  // The edges describe 1000 x 700. They are compared with geometry(), the area without
  // decorations, so a restored window must not move down by the height of its title bar.
  const TyWindowBounds saved{{120, 90, 1120, 790}, false};
  startAndWait(saved);
  EXPECT_NEAR(widget->geometry().x(), 120, kSlack);
  EXPECT_NEAR(widget->geometry().y(), 90, kSlack);
  EXPECT_EQ(widget->size(), QSize(1000, 700));
  EXPECT_FALSE(widget->isMaximized());
}

TEST_F(KitWindowOnX11, RestoresASavedMaximisedWindowMaximised) {
  startAndWait(TyWindowBounds{{100, 80, 1100, 780}, true});
  // Maximising is a request to the window manager and takes effect later, so the state is polled
  // instead of read once.
  QTRY_VERIFY_WITH_TIMEOUT(widget->isMaximized(), 2000);
  // The normal geometry is the frame the window returns to: 1100 - 100 = 1000 and 780 - 80 = 700.
  // It shows that the saved frame was applied before maximising.
  EXPECT_EQ(widget->normalGeometry().size(), QSize(1000, 700));
  const auto bounds = window->captureBounds();
  ASSERT_TRUE(bounds);
  EXPECT_TRUE(bounds->maximized);
}

TEST_F(KitWindowOnX11, RefusesAFrameWithLessThanAQuarterOnTheDisplay) {
  const QRect area = workArea();
  // 299 of the frame's 1200 points lie on the display: the default, centred.
  const double left = area.right() + 1 - 299;
  startAndWait(TyWindowBounds{{left, double(area.top()), left + 1200, double(area.top()) + 800}, true});
  // The saved flag was true, but a refused frame is refused together with its flag.
  EXPECT_FALSE(widget->isMaximized());
  EXPECT_EQ(widget->size(), QSize(1200, 800));
  EXPECT_NEAR(widget->frameGeometry().center().x(), area.center().x(), 16);
}

TEST_F(KitWindowOnX11, ReportsBoundsOnMoveAndResize) {
  startAndWait(TyWindowBounds{{100, 100, 1100, 800}, false});
  // Drops the bounds published while the window opened. The first check below therefore tests for
  // an empty list before it reads the last entry.
  seen.clear();
  widget->move(220, 160);
  QTRY_VERIFY_WITH_TIMEOUT(!seen.empty() && std::abs(seen.back().rect.left - 220) <= kSlack, 2000);
  widget->resize(1050, 720);
  QTRY_VERIFY_WITH_TIMEOUT(seen.back().rect.width() == 1050 && seen.back().rect.height() == 720, 2000);
  widget->showMaximized();
  QTRY_VERIFY_WITH_TIMEOUT(seen.back().maximized, 2000);
  // While maximised, the published rectangle keeps the 1050 from the resize above and not the
  // screen's width, so saving these bounds keeps a useful frame for later.
  EXPECT_EQ(seen.back().rect.width(), 1050) << "the frame to come back to";
}

TEST_F(KitWindowOnX11, TheOwnerVetoesAClose) {
  startAndWait(std::nullopt);
  testing::ManualGate<bool> no;
  window->setOnCloseRequest([&] { return no.wait(); });
  widget->close();
  QTest::qWait(50);
  EXPECT_TRUE(widget->isVisible()) << "the close waits for the owner";
  no.open(false);
  // A close that wrongly went ahead would happen only once events are processed, so the test gives
  // it time before it checks that the window is still there.
  QTest::qWait(100);
  EXPECT_TRUE(widget->isVisible());

  // The first gate is already open with its answer, so the second close needs a new one.
  testing::ManualGate<bool> yes;
  window->setOnCloseRequest([&] { return yes.wait(); });
  widget->close();
  QTest::qWait(50);
  EXPECT_TRUE(widget->isVisible());
  yes.open(true);
  QTRY_VERIFY_WITH_TIMEOUT(!widget->isVisible(), 2000);
}

TEST_F(KitWindowOnX11, TitleBarDoubleClickTogglesMaximiseAndDragsGoToTheManager) {
  // Qt's parents own these objects: the layout belongs to the widget, and adding the bar to the
  // layout makes the widget its parent. Nothing here needs a delete.
  auto* layout = new QVBoxLayout(widget.get());
  auto* bar = new TyTitleBar(new QLabel("Title"), window.get());
  bar->setFixedHeight(36);
  layout->addWidget(bar);
  layout->addStretch(1);
  startAndWait(std::nullopt);
  // The two presses come about 60 ms and 20 points apart, close enough in time and distance to
  // count as a double click.
  QTest::mousePress(bar, Qt::LeftButton, {}, {300, 10});
  QTest::mouseRelease(bar, Qt::LeftButton, {}, {300, 10});
  QTest::qWait(60);
  QTest::mousePress(bar, Qt::LeftButton, {}, {320, 12});
  QTest::mouseRelease(bar, Qt::LeftButton, {}, {320, 12});
  QTRY_VERIFY_WITH_TIMEOUT(widget->isMaximized(), 2000);
  // Waits out the 300 ms in which another press would still count with an earlier one, so that the
  // next two presses form a pair of their own.
  QTest::qWait(400);
  QTest::mousePress(bar, Qt::LeftButton, {}, {300, 10});
  QTest::mouseRelease(bar, Qt::LeftButton, {}, {300, 10});
  QTest::qWait(60);
  QTest::mousePress(bar, Qt::LeftButton, {}, {300, 10});
  QTest::mouseRelease(bar, Qt::LeftButton, {}, {300, 10});
  QTRY_VERIFY_WITH_TIMEOUT(!widget->isMaximized(), 2000);

  bridge->startDragging();
  EXPECT_TRUE(bridge->lastDragStarted()) << "the window manager takes the move";
}

}  // namespace
}  // namespace vellumo::kits
