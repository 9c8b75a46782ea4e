// The rows, the disclosure, the menu button and the tab bar on real input,
// and the actions every desktop control offers assistive technology.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "kits/fenwyk/fw_media_info.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_tooltip.h"
#include "kit_test_window.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using vellumo::kits::kit_test::settle;

// Tests place controls in the base fixture's window, drive them with mouse, key and accessibility
// events, and step animations by advancing the timers by hand. Menus live in the window's overlay
// host and not under their control, so the helpers look for them there.
class Rows : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    // A focus stop that belongs to no control under test. It is made first, so in Qt's creation
    // order Tab leads from it to what a test places next.
    other = place(new QPushButton("other"), {700, 10, 80, 30});
  }
  void TearDown() override {
    // Closing one menu may tear down another, such as its submenu, while this loop runs. The
    // guarded pointers then read null, the cast gives null, and that menu is skipped.
    std::vector<QPointer<QWidget>> menus;
    for (auto* m : menus_()) menus.emplace_back(m);
    for (auto& m : menus)
      if (auto* menu = dynamic_cast<TyMenuPopup*>(m.data()); menu && !menu->isClosed()) menu->closeMenu();
    KitWindowTest::TearDown();
  }
  static QAccessibleInterface* a11y(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
  // Works on objects that have an accessible interface with actions; the result keeps the order in
  // which the control offers them.
  static QStringList actions(QObject* o) { return a11y(o)->actionInterface()->actionNames(); }
  // Goes the way a screen reader would, then settles, so menus the action opened or closed are up
  // to date on return. A raw pointer to a menu may be dead by then.
  static void perform(QObject* o, const QString& action) {
    a11y(o)->actionInterface()->doAction(action);
    settle();
  }
  // The menus of the window (the popup has no meta-object of its own).
  std::vector<TyMenuPopup*> menus_() {
    std::vector<TyMenuPopup*> out;
    // The search goes by object name among plain widgets, and the cast then picks out the popups.
    // Closed menus that are not yet torn down are found too.
    for (auto* w : OverlayHost::of(&window)->findChildren<QWidget*>(QStringLiteral("ty-menu")))
      if (auto* m = dynamic_cast<TyMenuPopup*>(w)) out.push_back(m);
    return out;
  }
  // Settles first so that a menu just asked for has come up. Closed menus still waiting for
  // teardown are passed over, and null means that no menu is open, which several tests check for.
  TyMenuPopup* openMenu() {
    settle();
    for (auto* m : menus_())
      if (!m->isClosed()) return m;
    return nullptr;
  }
  const FwTheme& theme = FwTheme::defaultLight();
  QPushButton* other = nullptr;
};

// These are Qt's fixed action names, not the localized ones, and doAction expects the same
// strings.
const QString kPress = QAccessibleActionInterface::pressAction();
const QString kToggle = QAccessibleActionInterface::toggleAction();
const QString kShowMenu = QAccessibleActionInterface::showMenuAction();

TEST_F(Rows, ListRowFillsFollowSelectedPressedHovered) {
  int taps = 0;
  auto* row = place(new TyListRow("Inbox"), {10, 10, 300, 32});
  row->setOnTap([&] { ++taps; });
  // The fill eases over 120 ms to the colour of the states now.
  const auto eased = [&] {
    // The first repaint notices the changed states and starts the ease, 200 ms carries it past its
    // end, and the second repaint draws the final colour. Without the first, the time would pass
    // before the ease had begun.
    row->repaint();
    timers.advance(200ms);
    row->repaint();
    return row->fillNow();
  };
  EXPECT_EQ(eased(), (FwColor{0, 0, 0, 0}));
  QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), QPointF(20, 10));
  QApplication::sendEvent(row, &enter);
  EXPECT_EQ(eased(), TyColors::hoverOverlay(theme));
  // Pressed without a release, so the row is hovered and pressed at once in the next checks, and
  // then selected as well.
  QTest::mousePress(row, Qt::LeftButton, {}, {20, 10});
  EXPECT_TRUE(row->states().pressed);
  EXPECT_EQ(eased(), TyColors::pressedOverlay(theme));
  row->setSelected(true);
  EXPECT_EQ(eased(), TyColors::accentOverlay(theme));  // selected and pressed: selected
  QTest::mouseRelease(row, Qt::LeftButton, {}, {20, 10});
  EXPECT_EQ(taps, 1);
  // Under reduced motion the fill changes at once.
  FwMediaInfo::provide(&window, {true});
  // The pointer never left the row, so the fill drops from the accent to the hover colour. The
  // timers are not advanced here: one repaint must be enough.
  row->setSelected(false);
  row->repaint();
  EXPECT_EQ(row->fillNow(), TyColors::hoverOverlay(theme));
  // The click moved the focus to the row; a button's click does not.
  EXPECT_TRUE(row->hasFocus());
  auto* button = place(new TyButton("OK", TyButtonKind::secondary), {10, 60, 80, 32});
  button->setOnPressed([] {});
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(row->hasFocus());
}

TEST_F(Rows, ListRowHeightsAndLeadingSlot) {
  auto* icon = new QWidget;
  icon->setFixedSize(16, 16);
  auto* row = place(new TyListRow("Inbox"), {10, 10, 300, 32});
  row->setLeading(icon);
  EXPECT_EQ(row->sizeHint().height(), 32);
  // The slot starts after 8 of padding, and a 16 high icon in a 32 high row leaves (32 - 16) / 2 =
  // 8 above it.
  EXPECT_EQ(icon->geometry(), QRect(8, 8, 16, 16));  // centred in the 16-point slot
  EXPECT_DOUBLE_EQ(row->textBox().left(), 8 + 16 + 8);
  row->setSubtitle("12 pages");
  // 44 with a subtitle: the lines of 14- and 12-pixel text fit inside it.
  EXPECT_EQ(row->sizeHint().height(), 44);
  // A larger size hint does not resize a widget placed by hand, so the test gives the row its new
  // height before looking at the icon again.
  row->resize(300, row->sizeHint().height());
  // With a subtitle the leading sits on the title's line, above the centre.
  EXPECT_LT(icon->geometry().center().y(), row->height() / 2);
  auto* a = a11y(row);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), "Inbox");
  EXPECT_EQ(a->text(QAccessible::Description), "12 pages");
}

TEST_F(Rows, ListRowContextMenuOnlyWithItems) {
  int renamed = 0;
  auto* row = place(new TyListRow("Inbox"), {10, 10, 300, 32});
  row->setOnTap([] {});
  // Without items a right click opens nothing, and assistive technology is not offered the menu
  // either.
  QTest::mouseClick(row, Qt::RightButton, {}, {40, 10});
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_FALSE(actions(row).contains(kShowMenu));
  row->setMenuItems({TyMenuItem{.label = "Rename", .onSelected = [&] { ++renamed; }}});
  QTest::mouseClick(row, Qt::RightButton, {}, {40, 10});
  TyMenuPopup* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const QPoint at = menu->mapToGlobal(menu->rect().topLeft());
  const QPoint click = row->mapToGlobal(QPoint(40, 10));
  EXPECT_LE(std::abs(at.x() - click.x()), 12);  // the panel opens at the pointer
  menu->closeMenu();
  settle();
  // Assistive technology opens it too, and chooses its row.
  EXPECT_EQ(actions(row).mid(0, 2), (QStringList{kPress, kShowMenu}));
  perform(row, kShowMenu);
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(actions(menu->row(0)), QStringList{kPress});
  // A chosen menu closes and is then torn down: only a guarded pointer may
  // look at it afterwards.
  const QPointer<TyMenuPopup> chosen(menu);
  perform(menu->row(0), kPress);
  EXPECT_EQ(renamed, 1);
  EXPECT_TRUE(chosen.isNull() || chosen->isClosed());
  EXPECT_EQ(openMenu(), nullptr);
  // From the keyboard: Shift+F10 opens it, Escape closes it and the focus
  // goes back to the row.
  row->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row, Qt::Key_F10, Qt::ShiftModifier);
  const QPointer<TyMenuPopup> fromKeys(openMenu());
  ASSERT_NE(fromKeys, nullptr);
  settle();
  // The open menu has taken the focus, so the key goes to whatever holds it now and not to the
  // row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(fromKeys.isNull() || fromKeys->isClosed());
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_TRUE(row->hasFocus());
  // Still 1 from the choice made above: Escape closed the menu without choosing.
  EXPECT_EQ(renamed, 1);
}

TEST_F(Rows, TabMovesFromTheRowIntoItsActions) {
  auto* row = place(new TyListRow("Inbox"), {10, 10, 300, 32});
  row->setOnTap([] {});
  auto* more = new TyIconButton(FwIcons::verticalEllipses, "More");
  more->setOnPressed([] {});
  auto* lead = new TyIconButton(FwIcons::folder, "Folder");
  lead->setOnPressed([] {});
  row->setLeading(lead);
  settle();
  // The leading button has a callback and could be pressed, yet it is no focus stop of its own, so
  // Tab goes from the row straight to the actions.
  EXPECT_EQ(lead->focusPolicy(), Qt::NoFocus);  // one stop without actions
  row->setActions({more});
  // The button sits in a container, so the container's x is added. The row is 300 wide with 8 of
  // padding, and QRect::right() is the last pixel inside, hence 300 - 8 - 1 = 291.
  EXPECT_EQ(more->geometry().right() + more->parentWidget()->x(), 300 - 8 - 1);
  row->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row, Qt::Key_Tab);
  EXPECT_TRUE(more->hasFocus());
  QTest::keyClick(more, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(row->hasFocus());
}

TEST_F(Rows, FormRowSideBySideFromFourHundredForty) {
  auto* control = new TyButton("Choose", TyButtonKind::secondary);
  auto* row = place(new TyFormRow("Start of the week", control), {10, 10, 440, 40});
  row->setDescription("Used by calendars.");
  // The height depends on the description and the width, so it is asked for again after either
  // changes.
  row->resize(440, row->heightForWidth(440));
  EXPECT_TRUE(row->layoutFor(440).sideBySide);
  EXPECT_EQ(row->labelColumn()->width(), 220);
  // The 220 label column and a gap of 16.
  EXPECT_EQ(control->x(), 236);
  // One pixel under the breakpoint stacks the row: the control moves to the left edge, below the
  // label.
  row->resize(439, row->heightForWidth(439));
  EXPECT_FALSE(row->layoutFor(439).sideBySide);
  EXPECT_EQ(control->x(), 0);
  EXPECT_GT(control->y(), row->labelColumn()->geometry().bottom());
  row->setTrailingControl(true);
  // Sixty wide letters ask for far more than half the row, so the cap applies: 300 of 600. The
  // button then ends at the row's last pixel, 599.
  auto* wide = new TyButton(QString(60, QLatin1Char('W')), TyButtonKind::secondary);
  auto* trailing = place(new TyFormRow("Sync", wide), {10, 200, 600, 40});
  trailing->setTrailingControl(true);
  EXPECT_LE(wide->width(), 300);
  EXPECT_EQ(wide->geometry().right(), 599);
  auto* label = a11y(row->labelColumn());
  EXPECT_EQ(label->text(QAccessible::Name), "Start of the week");
  EXPECT_EQ(label->text(QAccessible::Description), "Used by calendars.");
}

TEST_F(Rows, StaticDisclosureIsAHeaderWithoutFocusOrHover) {
  auto* d = place(new TyDisclosure("Favourites"), {10, 10, 300, 28});
  EXPECT_EQ(d->height(), 28);
  // The toggle area exists only while there is an onToggle. Without it nothing inside takes hover
  // or focus, and the whole is announced as a heading.
  EXPECT_EQ(d->toggleArea(), nullptr);
  EXPECT_EQ(d->focusPolicy(), Qt::NoFocus);
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_FALSE(d->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(a11y(d)->role(), QAccessible::Heading);
  EXPECT_EQ(a11y(d)->text(QAccessible::Name), "Favourites");
}

TEST_F(Rows, DisclosureTogglesByClickAndKeysAndTurnsItsChevron) {
  bool collapsed = false;
  auto* d = place(new TyDisclosure("Favourites"), {10, 10, 300, 28});
  // The callback plays the owner: it flips its own flag and hands the result back through
  // setCollapsed, from which the chevron and the spoken state follow.
  d->setOnToggle([&] {
    collapsed = !collapsed;
    d->setCollapsed(collapsed);
  });
  TyInteractive* area = d->toggleArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(d->chevronTurns(), 0);
  // The description tells what a press will do, not the present state, so an expanded section says
  // Collapse.
  EXPECT_EQ(a11y(area)->text(QAccessible::Description), "Collapse");
  EXPECT_TRUE(a11y(area)->state().expanded);
  QTest::mouseClick(area, Qt::LeftButton);
  EXPECT_TRUE(collapsed);
  timers.advance(64ms);
  // After 64 of 120 ms the chevron is at about -0.133 of a turn on its way to -0.25.
  EXPECT_NEAR(d->chevronTurns(), -0.25 * 64 / 120, 0.01);  // linear over 120 ms
  // 164 ms in all is past the end, so the value must be exact and not merely near.
  timers.advance(100ms);
  EXPECT_EQ(d->chevronTurns(), -0.25);
  auto* a = a11y(area);
  EXPECT_EQ(a->text(QAccessible::Name), "Favourites");
  EXPECT_EQ(a->text(QAccessible::Description), "Expand");
  EXPECT_TRUE(a->state().expandable);
  EXPECT_FALSE(a->state().expanded);
  EXPECT_EQ(a->actionInterface()->localizedActionDescription(kPress), "Expand");
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(area->hasFocus());
  // The section is collapsed at this point. Space expands it, Return collapses it and the
  // accessible press expands it again, so a key that toggled twice would show.
  QTest::keyClick(area, Qt::Key_Space);
  EXPECT_FALSE(collapsed);
  QTest::keyClick(area, Qt::Key_Return);
  EXPECT_TRUE(collapsed);
  perform(area, kPress);
  EXPECT_FALSE(collapsed);
  // Under reduced motion the chevron turns at once.
  FwMediaInfo::provide(&window, {true});
  // No time is advanced after this click, so the chevron has to be at its end already.
  QTest::mouseClick(area, Qt::LeftButton);
  EXPECT_EQ(d->chevronTurns(), -0.25);
}

TEST_F(Rows, MenuButtonReportsItsBottomLeftAndSpeaksOneLabel) {
  // Starts at a point that neither expected report below equals, so a press that reported nothing
  // would fail the check.
  QPointF at(-1, -1);
  auto* b = place(new TyMenuButton("Ana Lima"), {10, 100, 240, 40});
  b->setOnPressed([&](QPointF p) { at = p; });
  EXPECT_EQ(a11y(b)->text(QAccessible::Name), "Ana Lima");
  b->setSecondaryText("ana@example.org");
  EXPECT_EQ(a11y(b)->text(QAccessible::Name), "Ana Lima, ana@example.org");
  QTest::mouseClick(b, Qt::LeftButton);
  // The button is 40 high, so (0, 40) is its bottom left corner, given in global coordinates so
  // that a menu can open right below it.
  EXPECT_EQ(at, QPointF(b->mapToGlobal(QPoint(0, 40))));
  EXPECT_FALSE(b->hasFocus());
  auto* avatar = new QWidget;
  b->setAvatar(avatar);
  // The button speaks one label for itself, so the avatar is hidden from assistive technology.
  EXPECT_TRUE(a11y(avatar)->state().invisible);
  QTest::mouseClick(b, Qt::RightButton);
  EXPECT_EQ(openMenu(), nullptr);
  b->setMenuItems({TyMenuItem{.label = "Sign out", .onSelected = [] {}}});
  QTest::mouseClick(b, Qt::RightButton);
  EXPECT_NE(openMenu(), nullptr);
  // Not laid out: the press reports (0, 0).
  auto* loose = new TyMenuButton("Ana Lima");
  loose->setOnPressed([&](QPointF p) { at = p; });
  // Pressed through its accessible action, because it was never placed in the window and has no
  // position to click.
  perform(loose, kPress);
  EXPECT_EQ(at, QPointF(0, 0));
  // It has no parent to destroy it.
  delete loose;
}

// The five tabs have icons, so the bar can go compact. The second carries a badge of 0, which is a
// real badge and differs from the empty braces of the others.
std::vector<TyPanelTab> fiveTabs() {
  return {{"Properties", FwIcons::info, {}},
          {"Comments", FwIcons::chatBubble, TyPanelTab::badgeOf(0)},
          {"History", FwIcons::clock, {}},
          {"Links", FwIcons::link, {}},
          {"Outline", FwIcons::list, {}}};
}

TEST_F(Rows, TabBarSelectsAnnouncesAndMovesFocusWithArrows) {
  std::vector<int> selected;
  auto* bar = place(new TyTabBar, {10, 10, 800, 32});
  bar->setTabs(fiveTabs());
  bar->setOnSelect([&](int i) { selected.push_back(i); });
  settle();
  EXPECT_FALSE(bar->isCompact());
  QTest::mouseClick(bar->tab(2), Qt::LeftButton);
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_EQ(bar->selectedIndex(), 0);  // the owner decides
  // A click just reports the index. The bar moves its selection when the owner sets it, as here.
  bar->setSelectedIndex(1);
  auto* second = a11y(bar->tab(1));
  EXPECT_EQ(second->role(), QAccessible::PageTab);
  EXPECT_EQ(second->text(QAccessible::Name), "Comments, tab 2 of 5");
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(a11y(bar->tab(0))->state().selected);
  EXPECT_EQ(a11y(bar)->role(), QAccessible::PageTabList);
  perform(bar->tab(3), kPress);
  EXPECT_EQ(selected, (std::vector<int>{2, 3}));
  // A badge of 0 shows and widens its tab.
  const auto m = bar->measures();
  ASSERT_TRUE(m[1].badgeWidth.has_value());
  EXPECT_FALSE(m[0].badgeWidth.has_value());
  // The rule gives fractions while widgets have whole pixels, hence the tolerance of 1.
  EXPECT_NEAR(bar->tab(1)->width(), TyTabBarRules::tabWidth(m[1], false), 1);

  bar->tab(0)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar->tab(0), Qt::Key_Right);
  EXPECT_TRUE(bar->tab(1)->hasFocus());
  QTest::keyClick(bar->tab(1), Qt::Key_Right);
  EXPECT_TRUE(bar->tab(2)->hasFocus());
  QTest::keyClick(bar->tab(2), Qt::Key_Left);
  EXPECT_TRUE(bar->tab(1)->hasFocus());
  // With a modifier held the arrow is not the bar's to take, so the focus has to stay where it is.
  for (auto mod : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
    QTest::keyClick(bar->tab(1), Qt::Key_Right, mod);
    EXPECT_TRUE(bar->tab(1)->hasFocus()) << int(mod);
  }
  EXPECT_TRUE(selected.size() == 2);  // arrows only move the focus
}

TEST_F(Rows, CrowdedTabBarShrinksUnselectedTabsToIconsWithTooltips) {
  // Insets of 20, an icon of 16 and a gap of 6 make 42 for a tab before its label. Five need 210,
  // so the bar is crowded at 200 whatever the font.
  auto* bar = place(new TyTabBar, {10, 10, 200, 32});
  bar->setTabs(fiveTabs());
  bar->setSelectedIndex(2);
  EXPECT_FALSE(bar->isCompact());  // not asked for: it scrolls instead
  bar->setCompactWhenCrowded(true);
  EXPECT_TRUE(bar->isCompact());
  EXPECT_FALSE(bar->tab(2)->isCompact());  // the selected tab keeps its label
  EXPECT_TRUE(bar->tab(0)->isCompact());
  // The insets of 20 and the icon of 16.
  EXPECT_EQ(bar->tab(0)->width(), 36);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(bar->tab(0), &enter);
  // Long enough for the tooltip to appear. It stands in for the label that the compact tab no
  // longer shows.
  timers.advance(600ms);
  ASSERT_NE(TyTooltip::of(bar->tab(0)), nullptr);
  EXPECT_TRUE(TyTooltip::of(bar->tab(0))->isShowing());
  EXPECT_EQ(TyTooltip::of(bar->tab(0))->text(), "Properties");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar->tab(0), &leave);
  // Wide enough again: labels come back.
  bar->resize(900, 32);
  EXPECT_FALSE(bar->isCompact());
  EXPECT_FALSE(bar->tab(0)->isCompact());
  // One tab without an icon: never compact, whatever the width.
  auto tabs = fiveTabs();
  // A tab without an icon would have nothing left to show, so one such tab keeps the whole bar
  // from going compact.
  tabs[4].icon.reset();
  bar->setTabs(tabs);
  bar->resize(120, 32);
  EXPECT_FALSE(bar->isCompact());
}

TEST_F(Rows, TabSelectedOutOfViewScrollsIntoViewAfterTheFrame) {
  auto* bar = place(new TyTabBar, {10, 10, 200, 32});
  bar->setTabs(fiveTabs());
  settle();
  EXPECT_EQ(bar->scrollOffset(), 0);
  bar->setSelectedIndex(4);
  EXPECT_EQ(bar->scrollOffset(), 0);  // not before the frame
  settle();
  const QRect last = bar->tab(4)->geometry();
  // Scrolls no further than needed: the tab's end meets the end of the 200 wide view. A tab at 420
  // that is 90 wide gives 420 + 90 - 200 = 310.
  EXPECT_DOUBLE_EQ(bar->scrollOffset(), last.left() + last.width() - 200);
  // The same index again does not scroll back after the user scrolled.
  bar->setScrollOffset(0);
  // Revealing is tied to a change of the index, so setting the same one leaves the user's scroll
  // position alone.
  bar->setSelectedIndex(4);
  settle();
  EXPECT_EQ(bar->scrollOffset(), 0);
  bar->setSelectedIndex(0);
  settle();
  EXPECT_EQ(bar->scrollOffset(), 0);
}

TEST_F(Rows, TabContextMenuReportsTheTabAndPosition) {
  std::vector<int> asked;
  auto* bar = place(new TyTabBar, {10, 10, 800, 32});
  bar->setTabs(fiveTabs());
  // Without a handler a right click is simply dropped. Once there is one, the mouse and Shift+F10
  // both report the index of the tab they were used on.
  QTest::mouseClick(bar->tab(1), Qt::RightButton);
  EXPECT_TRUE(asked.empty());
  bar->setOnContextMenu([&](int i, QPoint) { asked.push_back(i); });
  QTest::mouseClick(bar->tab(1), Qt::RightButton);
  bar->tab(3)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar->tab(3), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(asked, (std::vector<int>{1, 3}));
}

TEST_F(Rows, ButtonsAndChoiceControlsOfferTheirActions) {
  int pressed = 0;
  auto* b = place(new TyButton("Save", TyButtonKind::primary), {10, 10, 100, 32});
  EXPECT_FALSE(actions(b).contains(kPress));  // disabled: nothing to do
  b->setOnPressed([&] { ++pressed; });
  EXPECT_EQ(actions(b), (QStringList{kPress, QAccessibleActionInterface::setFocusAction()}));
  perform(b, kPress);
  EXPECT_EQ(pressed, 1);

  auto* box = place(new TyCheckbox("Attachments"), {10, 60, 200, 28});
  // The callback hands the new value back through setValue, as an owner would, so the checks below
  // see the whole round trip.
  box->setOnChanged([box](bool v) { box->setValue(v); });
  EXPECT_TRUE(actions(box).contains(kToggle));
  perform(box, kToggle);
  EXPECT_TRUE(box->value());
  EXPECT_TRUE(a11y(box)->state().checked);

  auto* sw = place(new TySwitch("Sync"), {10, 100, 200, 28});
  // Without a callback the switch has nothing to offer, just like the button above.
  EXPECT_FALSE(actions(sw).contains(kToggle));
  sw->setOnChanged([sw](bool v) { sw->setValue(v); });
  perform(sw, kToggle);
  EXPECT_TRUE(sw->value());

  auto* radio = place(new TyRadio("Weekly"), {10, 140, 200, 28});
  radio->setOnChosen([radio] { radio->setSelected(true); });
  // A radio answers to the toggle action, like the checkbox and the switch.
  perform(radio, kToggle);
  EXPECT_TRUE(a11y(radio)->state().checked);

  // A submenu row opens its menu.
  auto* opener = place(new TyButton("Menu", TyButtonKind::secondary), {10, 180, 100, 32});
  TyMenuPopup* menu = TyContextMenu::show(opener, {TySubmenu{.label = "Move to", .items = {TyMenuItem{.label = "Inbox", .onSelected = [] {}}}}},
                                          opener->mapToGlobal(QPoint(0, 40)));
  ASSERT_NE(menu, nullptr);
  settle();
  // A row with a submenu offers to show it in place of a press. Both menus are still open when the
  // test ends, and TearDown closes them.
  EXPECT_EQ(actions(menu->row(0)), QStringList{kShowMenu});
  perform(menu->row(0), kShowMenu);
  EXPECT_NE(menu->openSubmenu(), nullptr);
}

}  // namespace
