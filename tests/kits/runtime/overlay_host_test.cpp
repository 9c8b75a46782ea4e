// The route and overlay host, the input-mode filter, focus helpers and
// accessibility, on real widgets.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/kit_scope.h"
#include "kits/runtime/ui/focus_helpers.h"
#include "kits/runtime/ui/global_input_handlers.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/runtime/ui/view_key.h"
#include "support/manual_time.h"

using namespace vellumo::kits;

namespace {

// Checks overlays, scopes, input mode, focus and accessibility on real widgets, so a QApplication
// must exist. `Tint` is a plain marker value that tells which scope a widget sees. Deferred work
// runs in two ways: one overlay test gives its host a frame scheduler on manual timers and
// advances them itself, while the other lets Qt process its events. Routes and overlay entries are
// created without a parent and handed to the host, which takes them off the screen again.
struct Tint {
  int value = 0;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// The watch does not report the value it starts with. Moving the control changes its nearest
// `Tint` from 1 to 2, which is heard once, and both scopes change after its deletion without a
// call, so only {2} remains.
TEST(KitScopeWidgets, AWatcherFollowsItsWidgetToAnotherParentAndEndsWithIt) {
  QWidget left;
  QWidget right;
  KitScope<Tint>::provide(&left, {1});
  KitScope<Tint>::provide(&right, {2});
  auto* control = new QWidget(&left);
  std::vector<int> heard;
  ASSERT_TRUE(KitScope<Tint>::watch(control, control, [&](const Tint& t) { heard.push_back(t.value); }));
  control->setParent(&right);  // moved into another scope: told at once
  control->setParent(&right);  // the same parent again: nothing new
  EXPECT_EQ(KitScope<Tint>::maybeOf(control)->value, 2);
  delete control;  // its watch ends with it
  KitScope<Tint>::provide(&right, {3});
  KitScope<Tint>::provide(&left, {4});
  EXPECT_EQ(heard, std::vector<int>{2});
}

TEST(OverlayHost, ARouteTakesFocusOnTheNextFrameOfItsHostsTimers) {
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  FrameScheduler frames(timers);
  QWidget window;
  window.resize(400, 300);
  auto* opener = new QLineEdit(&window);
  window.show();
  // A widget reports focus only while its window is the active one, so this must come before the
  // focus checks.
  QApplication::setActiveWindow(&window);
  opener->setFocus();
  // Installing the host with this scheduler puts the route's focus request under the test's
  // control: it waits as the one pending callback until the timers advance by 0 ms.
  OverlayHost* host = OverlayHost::install(&window, frames);
  auto* route = new QLineEdit();
  std::vector<QString> completions;
  host->push(opener, route, [&](const QVariant& r) { completions.push_back(r.toString()); });
  EXPECT_FALSE(route->hasFocus());
  EXPECT_EQ(frames.pendingCount(), 1u);
  timers.advance(std::chrono::milliseconds(0));
  EXPECT_TRUE(route->hasFocus());
  // The guarded pointer turns null once the widget is destroyed, so it can prove below that the
  // deletion has not happened by the time pop() returns.
  QPointer<QLineEdit> popped(route);
  EXPECT_TRUE(host->pop(QVariant("done")));
  EXPECT_EQ(completions, std::vector<QString>{"done"});  // inside pop()
  // Gone from the screen at once, with the focus it held, though deleted later.
  ASSERT_TRUE(popped);
  EXPECT_FALSE(popped->isVisible());
  // Focus is left with no widget; pop() does not hand it back to `opener`.
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST(OverlayHost, PopReportsResultsRemoveTakesAnyRoute) {
  QWidget window;
  window.resize(400, 300);
  QWidget* opener = new QWidget(&window);
  KitScope<Tint>::provide(opener, {9});
  // No host was installed here, so of() supplies one for the window. Asking from the child or from
  // the window itself gives the same host.
  OverlayHost* host = OverlayHost::of(opener);
  EXPECT_EQ(OverlayHost::of(&window), host);
  EXPECT_EQ(host->geometry(), window.rect());

  QVariant first, second;
  int firstCalls = 0, secondCalls = 0;
  auto* a = new QWidget;
  auto* b = new QWidget;
  host->push(opener, a, [&](const QVariant& r) { first = r; ++firstCalls; });
  host->push(opener, b, [&](const QVariant& r) { second = r; ++secondCalls; });
  EXPECT_EQ(host->routeCount(), 2);
  EXPECT_TRUE(host->isCurrent(b));
  EXPECT_EQ(KitScope<Tint>::maybeOf(a)->value, 9);  // the opener's scopes came along
  EXPECT_EQ(a->geometry(), host->rect());

  // Only the top route can be popped, while this takes `a` from under `b` and leaves `b` current.
  EXPECT_TRUE(host->removeRoute(a));  // from below the top
  EXPECT_TRUE(a->isHidden());
  EXPECT_EQ(firstCalls, 1);
  // A removed route completes with an invalid QVariant, so its callback can tell this from a pop
  // that carries a result. The second removal returns false and does not complete it again.
  EXPECT_FALSE(first.isValid());
  EXPECT_TRUE(host->isCurrent(b));
  EXPECT_FALSE(host->removeRoute(a));
  EXPECT_TRUE(host->pop(QString("ok")));
  EXPECT_EQ(second.toString(), "ok");
  EXPECT_FALSE(host->pop());
  EXPECT_EQ(secondCalls, 1);
  EXPECT_FALSE(host->isVisible());

  // The window changes size while the host has no entries. By the time an overlay is inserted, the
  // host must cover the new size.
  window.resize(500, 350);
  QApplication::processEvents();
  auto* entry = new QWidget;
  entry->setGeometry(10, 10, 50, 20);
  host->insertOverlay(opener, entry);
  EXPECT_EQ(host->overlayCount(), 1);
  EXPECT_EQ(host->geometry(), window.rect());
  host->removeOverlay(entry);
  EXPECT_TRUE(entry->isHidden());
  EXPECT_EQ(host->overlayCount(), 0);
}

TEST(GlobalInputHandlers, KeysTurnKeyboardModeOnAndPointersOff) {
  GlobalInputHandlers::ensureInstalled();
  GlobalInputHandlers::ensureInstalled();
  ASSERT_TRUE(GlobalInputHandlers::isInstalled());
  QWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  // The mode is shared state that another test may have left on, so it starts from off to make the
  // key press a real change.
  KeyboardMode::set(false);
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_TRUE(KeyboardMode::isOn());
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_FALSE(KeyboardMode::isOn());
  // A bare pointer move must not switch the mode back on after the click turned it off.
  QTest::mouseMove(field, QPoint(3, 3));
  EXPECT_FALSE(KeyboardMode::isOn());
}

TEST(FocusHelpers, SkipTraversalAndRovingStops) {
  QWidget window;
  auto* before = new QPushButton("before", &window);
  std::vector<QWidget*> items;
  for (int i = 0; i < 3; ++i) items.push_back(new QPushButton(QString::number(i), &window));
  items[1]->setEnabled(false);
  auto* after = new QPushButton("after", &window);
  TraversalGroup group;
  group.add(before);
  for (auto* w : items) group.add(w);
  group.add(after);
  // The group counts the disabled button too: one before, three items and one after make five.
  EXPECT_EQ(group.members().size(), 5u);

  RovingStops stops(Qt::Horizontal, false, &window);
  // Of the items, only the current one stays a Tab stop, so the first is reachable and the last is
  // marked to be skipped. The arrow key later moves focus and swaps these two marks.
  stops.setItems(items);
  EXPECT_EQ(stops.currentItem(), items[0]);
  EXPECT_FALSE(skipsTraversal(items[0]));
  EXPECT_TRUE(skipsTraversal(items[2]));
  window.show();
  QApplication::setActiveWindow(&window);
  items[0]->setFocus();
  QTest::keyClick(items[0], Qt::Key_Right);
  EXPECT_EQ(stops.currentItem(), items[2]);  // the disabled one is skipped
  EXPECT_TRUE(items[2]->hasFocus());
  EXPECT_TRUE(skipsTraversal(items[0]));
  // The mark also works on a widget outside the roving set.
  setSkipTraversal(after, true);
  EXPECT_TRUE(skipsTraversal(after));
}

TEST(KitAccessible, DeclaredRoleLabelAndFlagsReachAssistiveTechnology) {
  QWidget window;
  auto* w = new QWidget(&window);
  setViewKey(w, "kit-thing");
  EXPECT_EQ(findByViewKey(&window, "kit-thing"), w);
  setAccessibleRole(w, QAccessible::Button);
  setAccessibleLabel(w, "Close");
  setAccessibleFlags(w, {.selected = true});
  // Reads the values back through Qt's own accessibility interface, as a screen reader would, so
  // the declarations on a plain QWidget are shown to get through and not merely to be stored.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name), "Close");
  EXPECT_TRUE(iface->state().selected);
  EXPECT_EQ(declaredRole(w), QAccessible::Button);
}

}  // namespace
