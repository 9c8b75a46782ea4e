// A gallery of the rows, the disclosure, the menu button and the tab bar in
// the light and dark defaults, at rest, hovered, pressed, focused (keyboard
// mode) and disabled, with form rows wide and narrow and a crowded tab bar,
// written as PNGs (into $VELLUMO_GALLERY_DIR when set) for review.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "gallery_support.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_disclosure.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace vellumo::kits::gallery;

namespace {


// Each tab has an icon, because a bar may go compact only when none of its tabs lacks one. The
// badge of 3 on the second tab puts a badge in the pictures. The crowded and scrolled bars further
// down extend this same list.
std::vector<TyPanelTab> tabs() {
  return {{"Properties", FwIcons::info, {}}, {"Comments", FwIcons::chatBubble, TyPanelTab::badgeOf(3)},
          {"Links", FwIcons::link, {}}};
}

// No layout places the label, so it takes its size from its text here and the caller just moves
// it. The parent owns it.
QLabel* caption(const QString& text, const FwTheme& theme, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QPalette lp = l->palette();
  lp.setColor(QPalette::WindowText, theme.textSecondary.toQColor());
  l->setPalette(lp);
  l->adjustSize();
  return l;
}

TEST(TyRowsGallery, RowsDisclosureMenuButtonAndTabsInEveryStateAndBothThemes) {
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  // Kit time now comes from these two locals, so eases move when the test advances the timers and
  // not with the real clock. Install them before the controls are built.
  TyKitTime::install(&clock, &timers);
  for (const Themed& th : bothThemes()) {
    // The window owns what is built on it below and goes at the end of the pass, so the second
    // theme starts from new controls.
    QWidget window;
    prepareWindow(window, th, {1240, 620});
    const char* states[] = {"rest", "hovered", "pressed", "focused", "disabled"};
    // Per column: the controls whose state is shown, in order.
    std::vector<std::vector<TyInteractive*>> columns(5);
    for (int s = 0; s < 5; ++s) {
      // The fifth column is disabled by leaving the callbacks out, not by a call that disables: a
      // control with nothing to report to shows as disabled.
      const bool enabled = s != 4;
      // Columns are 230 wide at a pitch of 245, which leaves 15 between them. The last starts at
      // 990 and ends at 1220, inside the window's 1240.
      const int x = 10 + s * 245, w = 230;
      caption(QString::fromLatin1(states[s]), th.theme, &window)->move(x, 6);
      auto& col = columns[std::size_t(s)];
      int y = 30;
      auto* row = new TyListRow(QStringLiteral("Meeting notes"), &window);
      row->setLeading(new FwIcon(FwIcons::folder, 16));
      if (enabled) row->setOnTap([] {});
      row->setGeometry(x, y, w, 32);
      col.push_back(row);
      y += 36;
      auto* sub = new TyListRow(QStringLiteral("Weekly review"), &window);
      sub->setSubtitle(QStringLiteral("Edited 2 hours ago"));
      sub->setLeading(new FwIcon(FwIcons::clock, 16));
      // The action keeps its own callback in the disabled column too, so there the row is off
      // while its button is not.
      auto* more = new TyIconButton(FwIcons::verticalEllipses, QStringLiteral("More"));
      more->setOnPressed([] {});
      sub->setActions({more});
      if (enabled) sub->setOnTap([] {});
      // Ask for the height after the subtitle is set, since a subtitle raises it from 32 to 44.
      // The next y follows from the height actually given.
      sub->setGeometry(x, y, w, sub->sizeHint().height());
      col.push_back(sub);
      y += sub->height() + 4;
      auto* selected = new TyListRow(QStringLiteral("Selected row"), &window);
      selected->setSelected(true);
      if (enabled) selected->setOnTap([] {});
      selected->setGeometry(x, y, w, 32);
      col.push_back(selected);
      y += 40;
      auto* open = new TyDisclosure(QStringLiteral("Favourites"), &window);
      if (enabled) open->setOnToggle([] {});
      open->setGeometry(x, y, w, 28);
      // The part that takes hover, press and focus is the toggle area, not the disclosure itself.
      // It is null without onToggle, so the disabled column stores null and the loops below must
      // skip it.
      col.push_back(open->toggleArea() ? open->toggleArea() : nullptr);
      y += 32;
      auto* shut = new TyDisclosure(QStringLiteral("Archived pages"), &window);
      shut->setCollapsed(true);
      auto* add = new TyIconButton(FwIcons::folderPlus, QStringLiteral("Add"));
      add->setOnPressed([] {});
      shut->setTrailing(add);
      if (enabled) shut->setOnToggle([] {});
      shut->setGeometry(x, y, w, 28);
      col.push_back(shut->toggleArea() ? shut->toggleArea() : nullptr);
      y += 32;
      // Without a callback in any column this is a plain header with no state to show, so it is
      // not added to the column's list.
      auto* header = new TyDisclosure(QStringLiteral("Static header"), &window);
      header->setGeometry(x, y, w, 28);
      y += 40;
      auto* account = new TyMenuButton(QStringLiteral("Ana Lima"), &window);
      account->setSecondaryText(QStringLiteral("ana.lima@example.org"));
      if (enabled) account->setOnPressed([](QPointF) {});
      account->setGeometry(x, y, w, account->sizeHint().height());
      col.push_back(account);
      y += account->height() + 10;
      auto* bar = new TyTabBar(&window);
      bar->setTabs(tabs());
      bar->setSelectedIndex(0);
      if (enabled) bar->setOnSelect([](int) {});
      bar->setGeometry(x, y, w, 32);
      // The state goes on an unselected tab; disabled shows the bar without onSelect.
      col.push_back(bar->tab(1));
    }
    // Below: form rows wide and narrow, and a crowded bar.
    int y = 410;
    auto* sync = new TySwitch(QString(), nullptr);
    sync->setValue(true);
    sync->setOnChanged([](bool) {});
    auto* trailing = new TyFormRow(QStringLiteral("Sync this device"), sync, &window);
    trailing->setDescription(QStringLiteral("Changes are sent when the device is online."));
    trailing->setTrailingControl(true);
    // Set the description and the control's place before asking for the height, and ask with the
    // width the row will get. At 600 the row is past the 440 breakpoint and lies side by side.
    trailing->setGeometry(10, y, 600, trailing->heightForWidth(600));
    y += trailing->height() + 8;
    auto* field = new TyTextField(nullptr);
    field->setPlaceholder(QStringLiteral("Untitled"));
    auto* labelled = new TyFormRow(QStringLiteral("Default page title"), field, &window);
    labelled->setGeometry(10, y, 600, labelled->heightForWidth(600));
    y += labelled->height() + 8;
    auto* choose = new TyButton(QStringLiteral("Choose folder…"), TyButtonKind::secondary);
    choose->setOnPressed([] {});
    auto* wide = new TyFormRow(QStringLiteral("Backup folder"), choose, &window);
    wide->setDescription(QStringLiteral("Backups are written here every day."));
    wide->setGeometry(10, y, 600, wide->heightForWidth(600));
    auto* narrowSwitch = new TySwitch(QString(), nullptr);
    narrowSwitch->setOnChanged([](bool) {});
    auto* narrow = new TyFormRow(QStringLiteral("Open links in a new tab"), narrowSwitch, &window);
    narrow->setDescription(QStringLiteral("Narrow rows put the control under the label."));
    // 300 is under the 440 breakpoint, so the switch is stacked below the label.
    narrow->setGeometry(640, 410, 300, narrow->heightForWidth(300));
    auto* crowded = new TyTabBar(&window);
    auto many = tabs();
    many.push_back({QStringLiteral("History"), FwIcons::clock, {}});
    many.push_back({QStringLiteral("Outline"), FwIcons::list, {}});
    crowded->setTabs(many);
    crowded->setSelectedIndex(1);
    crowded->setOnSelect([](int) {});
    crowded->setCompactWhenCrowded(true);
    // Four unselected tabs shrunk to 36 and four gaps of 2 take 152 of the 260, which leaves 108
    // for the selected tab with its label and badge.
    crowded->setGeometry(960, 410, 260, 32);
    auto* scrolled = new TyTabBar(&window);
    scrolled->setTabs(many);
    // This bar was not asked to go compact, so it has to scroll to bring its last tab into view.
    scrolled->setSelectedIndex(4);
    scrolled->setOnSelect([](int) {});
    scrolled->setGeometry(960, 470, 260, 32);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Revealing the selected tab waits for a frame, so queued work gets a few rounds before the
    // picture is taken.
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    for (auto* c : columns[1])
      if (c) {
        // The event goes straight to the control without moving a pointer, which lets the whole
        // column be hovered at the same time.
        QEnterEvent e(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(c, &e);
      }
    // The buttons stay down until the picture is saved; the matching releases come after that.
    for (auto* c : columns[2])
      if (c) QTest::mousePress(c, Qt::LeftButton, {}, {4, 4});
    // Paint once so that the fills start easing, then let them arrive.
    window.repaint();
    // 300 ms is well past the 120 ms a row's fill takes.
    timers.advance(std::chrono::milliseconds(300));
    QImage shot = window.grab().toImage();
    KeyboardMode::set(true);
    // Just one widget can hold the focus, so a single grab cannot show this column. Each control
    // is focused in turn and painted over its place in the finished shot while it still has the
    // focus.
    for (auto* c : columns[3]) {
      if (!c) continue;
      c->setFocus(Qt::TabFocusReason);
      EXPECT_TRUE(c->states().focused);
      QPainter p(&shot);
      // Over the bare background, so translucent fills are not doubled.
      const QRegion shown = c->visibleRegion().translated(c->mapTo(&window, QPoint(0, 0)));
      // The region was moved into window coordinates, which are also those of the shot.
      for (const QRect& r : shown) p.fillRect(r, th.theme.background.toQColor());
      // Only what shows of it: a tab scrolled half out stays clipped.
      c->render(&p, c->mapTo(&window, QPoint(0, 0)), c->visibleRegion(), QWidget::DrawChildren);
    }
    // Turned off again so that the next theme's grab is not made in keyboard mode.
    KeyboardMode::set(false);
    const QString path = outDir() + QStringLiteral("/tessary-rows-%1.png").arg(QLatin1String(th.name));
    ASSERT_TRUE(shot.save(path));
    for (auto* c : columns[2])
      if (c) QTest::mouseRelease(c, Qt::LeftButton, {}, {4, 4});
    // What a designer checks by eye, checked here too: the crowded bar
    // shrank, the scrolled bar shows its selected tab whole.
    EXPECT_TRUE(crowded->isCompact());
    // A tab's geometry is in the coordinates of the scrolled content, so the offset is taken off
    // to get its place in the view. A tab at 400, 90 wide, with an offset of 230 lands at 170 and
    // its last pixel at 259, inside the 260.
    const QRect last = scrolled->tab(4)->geometry().translated(-int(scrolled->scrollOffset()), 0);
    EXPECT_GE(last.left(), 0);
    EXPECT_LE(last.right(), scrolled->width());
  }
  // The clock and the timers are locals of this test, so the kit has to let go of them before they
  // are destroyed.
  TyKitTime::install(nullptr, nullptr);
}

}  // namespace
