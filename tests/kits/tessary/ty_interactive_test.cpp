// TyInteractive on real input: hover, press, activation, keyboard focus
// ring, context menus.
#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/ui/ty_interactive.h"

using namespace vellumo::kits;

namespace {

// Feeds synthetic mouse, key and enter or leave events to one TyInteractive region and checks the
// state, callbacks and pixels that come out. The fixture builds a themed 200 by 100 window holding
// the region and a plain button beside it, and the tests set just the callbacks they need, since
// having an action decides whether the region is enabled. Keyboard mode is shared outside the
// region: a key turns it on and a mouse click turns it off, so in the focus test the order of
// inputs decides the result.
class Interactive : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 100);
    // The theme sits on the window, above the region. The ring test expects this theme's white
    // accent, so another brightness here would change the pixel it looks for.
    AppTheme::provide(&window, AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
    other = new QPushButton("other", &window);
    other->setGeometry(120, 10, 60, 30);
    region = new TyInteractive(&window);
    region->setGeometry(10, 10, 80, 30);
    window.show();
    // Qt gives keyboard focus to widgets of the active window, so without this the hasFocus checks
    // could fail however the region behaves.
    QApplication::setActiveWindow(&window);
    // A fatal failure in SetUp makes gtest skip the test body, so no input is sent to a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QImage shot() { return region->grab().toImage(); }

  // Owns the child widgets through Qt parenting, which is why the raw pointers below are never
  // deleted.
  QWidget window;
  QPushButton* other = nullptr;
  TyInteractive* region = nullptr;
};

TEST_F(Interactive, WithoutOnPressedItIsDisabledButStillOpensItsMenu) {
  EXPECT_TRUE(region->states().disabled);
  EXPECT_EQ(region->cursor().shape(), Qt::ArrowCursor);
  region->setSemanticLabel("Rename");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(region);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name), "Rename");
  EXPECT_TRUE(iface->state().disabled);
  // The interface fetched earlier is asked again without a new query, so its state has to follow
  // the callback live. Clearing the callback afterwards disables the region again for the menu
  // check.
  region->setOnPressed([] {});
  EXPECT_FALSE(iface->state().disabled);
  region->setOnPressed({});
  QTest::mouseClick(region, Qt::LeftButton);
  QPoint menuAt;
  region->setOnContextMenu([&](QPoint p) { menuAt = p; });
  QTest::mouseClick(region, Qt::RightButton, {}, QPoint(5, 6));
  EXPECT_EQ(menuAt, region->mapToGlobal(QPoint(5, 6)));
}

TEST_F(Interactive, ClickActivatesAndPressIsShownWhileHeld) {
  int pressed = 0;
  region->setOnPressed([&] { ++pressed; });
  EXPECT_EQ(region->cursor().shape(), Qt::PointingHandCursor);
  QTest::mousePress(region, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(region->states().pressed);
  QTest::mouseRelease(region, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_FALSE(region->states().pressed);
  EXPECT_EQ(pressed, 1);
  // Released outside: no activation.
  QTest::mousePress(region, Qt::LeftButton, {}, QPoint(4, 4));
  // The region is 80 wide, so x = 150 lies outside it even though the release is still delivered
  // to it.
  QTest::mouseRelease(region, Qt::LeftButton, {}, QPoint(150, 4));
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(region->hasFocus());  // focusOnTap is off
}

TEST_F(Interactive, FocusRingShowsOnlyInKeyboardMode) {
  int pressed = 0;
  region->setOnPressed([&] { ++pressed; });
  region->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(region->hasFocus());
  QTest::keyClick(region, Qt::Key_Tab, Qt::NoModifier);  // any key: keyboard mode
  // Tab can carry the focus on to the next widget, so it is put back before the ring is checked.
  region->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(KeyboardMode::isOn());
  EXPECT_TRUE(region->states().focused);
  // The ring is the accent (white in the dark default) along the edge.
  EXPECT_EQ(shot().pixelColor(40, 0).rgb(), QColor(Qt::white).rgb());

  // A click elsewhere ends keyboard mode. The region then takes focus with the same Tab reason as
  // before, which shows that the mode and not the focus reason decides the ring.
  QTest::mouseClick(other, Qt::LeftButton);
  region->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(KeyboardMode::isOn());
  EXPECT_TRUE(region->hasFocus());
  EXPECT_FALSE(region->states().focused);
  EXPECT_NE(shot().pixelColor(40, 0).rgb(), QColor(Qt::white).rgb());

  QTest::keyClick(region, Qt::Key_Space);
  EXPECT_EQ(pressed, 1);
  QTest::keyClick(region, Qt::Key_Return);
  EXPECT_EQ(pressed, 2);
  // The Space and Return presses switched keyboard mode on again, so the ring is back without any
  // change of focus.
  EXPECT_TRUE(region->states().focused);
}

TEST_F(Interactive, ShiftF10OpensTheMenuAtTheCentre) {
  QPoint menuAt;
  region->setOnContextMenu([&](QPoint p) { menuAt = p; });
  region->setFocus();
  QTest::keyClick(region, Qt::Key_F10, Qt::ShiftModifier);
  // For the 80 by 30 region QRect::center() is (39, 14), because integer rectangles end at 79 and
  // 29.
  EXPECT_EQ(menuAt, region->mapToGlobal(region->rect().center()));
}

TEST_F(Interactive, ControlClickOnAppleOpensTheMenuWithoutActivating) {
  int pressed = 0, menus = 0;
  region->setOnPressed([&] { ++pressed; });
  region->setOnContextMenu([&](QPoint) { ++menus; });
  QTest::mouseClick(region, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(menus, 0);  // Linux: an ordinary tap
  EXPECT_EQ(pressed, 1);
  AppTheme mac = AppTheme::data(FwBrightness::dark, FwTheme::defaultDark());
  mac.platform = FwTargetPlatform::macOS;
  // Providing the theme again on the window must reach a region that already exists; the callbacks
  // stay as they were.
  AppTheme::provide(&window, mac);
  QTest::mouseClick(region, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(pressed, 1);
}

TEST_F(Interactive, NestedRegionsOpenOnlyTheInnerMenu) {
  int outerMenus = 0, innerMenus = 0;
  region->setOnContextMenu([&](QPoint) { ++outerMenus; });
  auto* inner = new TyInteractive(region);
  // Covers the left half of the 80 wide region, leaving the right half free for the second inner
  // region. mouseClick without a position hits the middle of its widget.
  inner->setGeometry(0, 0, 40, 30);
  inner->show();
  inner->setOnContextMenu([&](QPoint) { ++innerMenus; });
  QTest::mouseClick(inner, Qt::RightButton);
  EXPECT_EQ(innerMenus, 1);
  EXPECT_EQ(outerMenus, 0);
  // An inner region without a menu lets the outer one answer.
  auto* plain = new TyInteractive(region);
  plain->setGeometry(40, 0, 40, 30);
  plain->show();
  QTest::mouseClick(plain, Qt::RightButton);
  EXPECT_EQ(outerMenus, 1);
}

TEST_F(Interactive, HoverIsReportedOnRealChangesOnly) {
  std::vector<bool> heard;
  region->setOnHoverChanged([&](bool h) { heard.push_back(h); });
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(region, &enter);
  // The repeated enter leaves hovered as it was, so the callback stays silent and the list ends as
  // one true and one false.
  QApplication::sendEvent(region, &enter);
  EXPECT_TRUE(region->states().hovered);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(region, &leave);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(Interactive, AutofocusTakesFocusAfterTheFirstFrameAndTheRegionIsOneStop) {
  auto* field = new QLineEdit(region);
  auto* open = new TyInteractive(&window);
  open->setOnPressed([] {});
  open->setAutofocus(true);
  open->setGeometry(10, 50, 80, 30);
  open->show();
  // Focus arrives some time after show(), so the test polls for up to two seconds instead of
  // checking at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return open->hasFocus(); }, 2000));
  field->show();
  QApplication::processEvents();
  EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
}

}  // namespace
