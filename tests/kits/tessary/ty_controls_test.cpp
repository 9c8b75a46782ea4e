// The desktop controls on real input: buttons, form controls, menus,
// tooltips, dialogs, toasts and the search field.
#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "kits/tessary/ui/ty_toaster.h"
#include "kits/tessary/ui/ty_tooltip.h"
#include "kit_test_window.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using vellumo::kits::kit_test::settle;

// The common ground for the control tests. The base fixture supplies the window, place() for
// putting a widget into it, and `timers`, which move only when a test advances them. `other` is a
// plain button off to the side: tests start Tab from it, click it as something outside a menu, and
// open dialogs and toasts from it. Menus, dialogs and toasts end up in the window's overlay host,
// which host() returns for counting entries and finding the current route.
class Controls : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  void SetUp() override {
    KitWindowTest::SetUp();
    other = place(new QPushButton("other"), {700, 10, 80, 30});
  }
  OverlayHost* host() { return OverlayHost::of(&window); }
  QAccessibleInterface* a11y(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
  // The window in the light or the dark default theme, its background filled.
  const FwTheme& useTheme(bool dark) {
    const FwTheme& theme = dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
    // Provided on the window, so the controls placed in it follow the same theme as the returned
    // reference.
    AppTheme::provide(&window, AppTheme::data(dark ? FwBrightness::dark : FwBrightness::light, theme));
    QPalette shade = window.palette();
    // The fill gives grabbed pixels a known base: translucent colours are compared with their mix
    // over this very background.
    shade.setColor(QPalette::Window, theme.background.toQColor());
    window.setPalette(shade);
    window.setAutoFillBackground(true);
    return theme;
  }

  QPushButton* other = nullptr;
};

TEST_F(Controls, ButtonHoverPressTabAndActivation) {
  int pressed = 0;
  auto* b = place(new TyButton("OK", TyButtonKind::secondary), {10, 10, 100, 32});
  // No callback has been set yet, and that alone disables the button. The click below must
  // therefore leave `pressed` at 0, or the later counts would be one too high.
  EXPECT_TRUE(b->states().disabled);
  EXPECT_EQ(b->colors().background, FwTheme::defaultLight().buttonDisabledBackground);
  QTest::mouseClick(b, Qt::LeftButton);
  b->setOnPressed([&] { ++pressed; });
  EXPECT_EQ(b->sizeHint(), QSize(64, 32));  // a short label keeps the minimum
  QTest::mouseMove(b, {5, 5});
  QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
  EXPECT_TRUE(b->states().pressed);
  // The pressed fill is the text colour at 10 percent laid over the button's own background, so it
  // follows the theme instead of being a fixed colour.
  EXPECT_EQ(b->colors().fill(), TyLooks::composite(FwTheme::defaultLight().text.withAlpha(0.10),
                                                   FwTheme::defaultLight().buttonBackground));
  QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(b->hasFocus());  // a click does not move the focus
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(b->hasFocus());
  EXPECT_TRUE(b->states().focused);
  QTest::keyClick(b, Qt::Key_Space);
  QTest::keyClick(b, Qt::Key_Return);
  // One mouse click, one Space and one Return make three.
  EXPECT_EQ(pressed, 3);
  auto* iface = a11y(b);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name), "OK");
}

// The fill starts moving when the state changes, so a button first painted
// after 120 ms shows the new state's colour, not the start of its fade.
TEST_F(Controls, ButtonFillsEaseFromTheStateChangeNotFromTheNextPaint) {
  const FwTheme& t = FwTheme::defaultLight();
  QTest::mouseMove(&window, {600, 350});  // away from where earlier tests left the pointer
  auto* b = place(new TyButton("OK", TyButtonKind::secondary), {10, 10, 100, 32});
  auto* chip = place(new TyFilterChip("Archived"), {10, 60, 100, 28});
  auto* icon = place(new TyIconButton(FwIcons::close, "Close"), {10, 100, 28, 28});
  b->setOnPressed([] {});
  chip->setOnChanged([](bool) {});
  icon->setOnPressed([] {});
  // Translucent fills are seen over the page.
  QPalette page = window.palette();
  page.setColor(QPalette::Window, t.background.toQColor());
  window.setPalette(page);
  window.setAutoFillBackground(true);
  // Grabs the button's area of the window and not the button itself, so a translucent fill comes
  // out blended with the page. `at` counts from the widget's top left corner and has to miss the
  // label, as (4, 16) does in a button 100 wide.
  auto fillOf = [this](QWidget* w, QPoint at) { return window.grab(w->geometry()).toImage().pixelColor(at).rgb(); };
  const QColor rest = t.buttonBackground.toQColor();
  EXPECT_EQ(fillOf(b, {4, 16}), rest.rgb());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // All three controls enter hover at the same moment, and no manual time has passed yet.
  for (QWidget* w : std::initializer_list<QWidget*>{b, chip, icon}) QApplication::sendEvent(w, &enter);
  timers.advance(60ms);
  const QRgb halfway = fillOf(b, {4, 16});
  // At 60 of 120 ms the colour must be neither the resting one nor the finished hover colour.
  EXPECT_NE(halfway, rest.rgb());
  EXPECT_NE(halfway, TyLooks::composite(TyColors::hoverOverlay(t), t.buttonBackground).toQColor().rgb());
  // Now 130 ms after the enter. The chip and the icon are grabbed for the first time here, so a
  // fade that began with the paint would still show their resting fill.
  timers.advance(70ms);
  EXPECT_EQ(fillOf(b, {4, 16}), TyLooks::composite(TyColors::hoverOverlay(t), t.buttonBackground).toQColor().rgb());
  EXPECT_EQ(fillOf(chip, {50, 4}), TyLooks::composite(TyColors::hoverOverlay(t), t.background).toQColor().rgb());
  EXPECT_EQ(fillOf(icon, {3, 14}), TyLooks::composite(TyColors::hoverOverlay(t), t.background).toQColor().rgb());
  QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
  // The press starts a fade of its own, which again needs more than 120 ms to finish.
  timers.advance(130ms);
  EXPECT_EQ(fillOf(b, {4, 16}), TyLooks::composite(TyColors::pressedOverlay(t), t.buttonBackground).toQColor().rgb());
  QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
}

TEST_F(Controls, IconButtonTooltipWaitsSixHundredMsAndShowsTheShortcut) {
  auto* b = place(new TyIconButton(FwIcons::close, "Bold"), {10, 10, 28, 28});
  b->setShortcut(TyShortcut::primary(Qt::Key_B));
  b->setOnPressed([] {});
  TyTooltip* tip = TyTooltip::of(b);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text(), QStringLiteral("Bold  Ctrl+B"));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(b, &enter);
  // 599 ms is the last moment without a tip, and the single millisecond after it completes the
  // 600.
  timers.advance(599ms);
  EXPECT_FALSE(tip->isShowing());
  timers.advance(1ms);
  ASSERT_TRUE(tip->isShowing());
  EXPECT_GT(tip->tipWidget()->geometry().top(), b->geometry().bottom());
  QTest::mouseClick(tip->tipWidget(), Qt::LeftButton);  // a tap dismisses it
  EXPECT_FALSE(tip->isShowing());
  // The second round shows the tip again, this time to check that the pointer's leaving hides it.
  QApplication::sendEvent(b, &enter);
  timers.advance(600ms);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(b, &leave);
  EXPECT_FALSE(tip->isShowing());
  AppTheme mac = AppTheme::data(FwBrightness::light, FwTheme::defaultLight());
  mac.platform = FwTargetPlatform::macOS;
  AppTheme::provide(&window, mac);
  // The text follows the theme's platform although the tooltip was made before the change: the
  // same shortcut now reads with the Command sign.
  EXPECT_EQ(tip->text(), QStringLiteral("Bold  \u2318B"));
  // The accessible name is the bare label, without the shortcut that the tip adds.
  EXPECT_EQ(a11y(b)->text(QAccessible::Name), "Bold");
}

TEST_F(Controls, ToolbarArrowsMoveTheFocus) {
  auto* bar = place(new TyToolbar, {10, 60, 200, 32});
  auto* a = new TyToolbarButton(FwIcons::close, "A");
  auto* b = new TyToolbarButton(FwIcons::close, "B");
  a->setOnPressed([] {});
  b->setOnPressed([] {});
  bar->addControl(a);
  bar->addSeparator();
  bar->addControl(b);
  a->setFocus();
  // The separator between the two buttons takes no part: one arrow press goes from a straight to
  // b.
  QTest::keyClick(a, Qt::Key_Right);
  EXPECT_TRUE(b->hasFocus());
  QTest::keyClick(b, Qt::Key_Left);
  EXPECT_TRUE(a->hasFocus());
}

TEST_F(Controls, CheckboxRadioSwitchAndChipReportTheNextValue) {
  auto* box = place(new TyCheckbox("Include attachments"), {10, 10, 300, 28});
  std::vector<bool> seen;
  box->setOnChanged([&](bool v) { seen.push_back(v); });
  QTest::mouseClick(box, Qt::LeftButton, {}, {8, 14});
  // The control hands out the value it would have next, the opposite of its current one, and waits
  // for its owner to set it.
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_FALSE(box->value());  // the caller sets it
  box->setValue(true);
  auto* iface = a11y(box);
  EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  EXPECT_TRUE(iface->state().checked);
  EXPECT_EQ(iface->text(QAccessible::Name), "Include attachments");

  auto* radio = place(new TyRadio("None"), {10, 50, 200, 28});
  radio->setSelected(true);
  int chosen = 0;
  QTest::mouseClick(radio, Qt::LeftButton, {}, {8, 14});
  EXPECT_EQ(chosen, 0);  // no callback: disabled
  radio->setOnChosen([&] { ++chosen; });
  QTest::mouseClick(radio, Qt::LeftButton, {}, {8, 14});
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(a11y(radio)->role(), QAccessible::RadioButton);

  auto* sw = place(new TySwitch, {10, 90, 60, 30});
  sw->setSwitchSemanticLabel("Sync");
  QTest::mouseClick(sw, Qt::LeftButton);
  // The click before this line had no callback to run, and the switch stays disabled until one is
  // set.
  EXPECT_TRUE(sw->states().disabled);
  bool next = false;
  sw->setOnChanged([&](bool v) { next = v; });
  QTest::mouseClick(sw, Qt::LeftButton);
  EXPECT_TRUE(next);
  EXPECT_EQ(a11y(sw)->text(QAccessible::Name), "Sync");

  auto* chip = place(new TyFilterChip("Archived"), {10, 130, 120, 28});
  chip->setChipSelected(true);
  // Starts as true, so that false can only come from the callback. The selected chip offers its
  // opposite.
  bool chipNext = true;
  chip->setOnChanged([&](bool v) { chipNext = v; });
  QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_FALSE(chipNext);
}

// Adds a menu opener to the control fixture. `closed` counts the close callbacks, so a test can
// tell one closing from several.
class Menus : public Controls {
 protected:
  // Takes a point in the opener's coordinates and converts it, since show() is given a global one.
  // Pending events are settled first and then 300 ms pass, so timed opening steps are over before
  // a test looks at the popup. The test that needs to know checks the returned pointer for null.
  TyMenuPopup* open(QWidget* opener, std::vector<TyMenuEntry> entries, QPoint local = {5, 5}) {
    auto* popup = TyContextMenu::show(opener, entries, opener->mapToGlobal(local), [this] { ++closed; });
    settle();
    timers.advance(300ms);
    return popup;
  }
  int closed = 0;
};

TEST_F(Menus, ShowsNormalisedRowsAndNavigatesByKeyboard) {
  auto* opener = place(new TyButton("More", TyButtonKind::secondary), {10, 10, 100, 32});
  opener->setOnPressed([] {});
  opener->setFocus();
  QString chosen;
  // The label is captured by value, because the parameter is gone by the time the row is chosen,
  // while `chosen` is captured by reference.
  auto item = [&](QString label) { return TyMenuItem{.label = label, .onSelected = [&chosen, label] { chosen = label; }}; };
  // Seven entries go in and four rows come out: the dividers at both ends are dropped and the two
  // in a row become one.
  std::vector<TyMenuEntry> entries{TyMenuDivider{}, item("Alpha"), TyMenuDivider{}, TyMenuDivider{},
                                   TyMenuItem{.label = "Beta", .enabled = false}, item("Gamma"), TyMenuDivider{}};
  TyMenuPopup* menu = open(opener, entries);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->rowCount(), 4);  // Alpha, divider, Beta, Gamma
  EXPECT_TRUE(menu->row(1)->isDivider());
  EXPECT_TRUE(menu->hasFocus());
  EXPECT_EQ(a11y(menu)->role(), QAccessible::PopupMenu);
  EXPECT_EQ(a11y(menu->row(3))->role(), QAccessible::MenuItem);
  EXPECT_TRUE(a11y(menu->row(2))->state().disabled);
  QTest::keyClick(menu, Qt::Key_Down);
  // With nothing highlighted at first, Down goes to the first row.
  EXPECT_EQ(menu->highlighted(), 0);
  QTest::keyClick(menu, Qt::Key_Down);  // skips the divider and the disabled row
  EXPECT_EQ(menu->highlighted(), 3);
  QTest::keyClick(menu, Qt::Key_Down);  // wraps
  EXPECT_EQ(menu->highlighted(), 0);
  // The letter is matched against the start of the labels without regard to case, and jumps from
  // Alpha to Gamma.
  QTest::keyClicks(menu, "g");  // type-ahead
  EXPECT_EQ(menu->highlighted(), 3);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(chosen, "Gamma");
  EXPECT_EQ(closed, 1);
  settle();
  EXPECT_TRUE(opener->hasFocus());  // focus back on the opener
  // Choosing a row also takes the popup out of the overlay, so nothing is left over the window.
  EXPECT_EQ(host()->overlayCount(), 0);
}

TEST_F(Menus, EscapeClosesAndAnOutsideClickIsNotSwallowed) {
  auto* field = place(new QLineEdit, {10, 10, 200, 30});
  field->setFocus();
  TyMenuPopup* menu = open(field, {TyMenuItem{.label = "Copy", .onSelected = [] {}}});
  ASSERT_TRUE(menu->hasFocus());
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_EQ(closed, 1);
  settle();
  EXPECT_TRUE(field->hasFocus());

  int clicked = 0;
  QObject::connect(other, &QPushButton::clicked, [&] { ++clicked; });
  open(field, {TyMenuItem{.label = "Copy", .onSelected = [] {}}});
  // A single click does two things here: it closes the menu, which brings `closed` to 2, and it
  // still presses the button it landed on.
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(clicked, 1);  // the click reached the button under it
}

TEST_F(Menus, APrimaryClickOnTheOpenerClosesWithoutReopening) {
  auto* opener = place(new TyButton("…", TyButtonKind::text), {10, 10, 64, 32});
  int opened = 0;
  opener->setOnPressed([&] {
    // Counts only menus that really opened, because show() can return null.
    if (TyContextMenu::show(opener, {TyMenuItem{.label = "Hidden step", .onSelected = [] {}}},
                            opener->mapToGlobal(QPoint(0, 32)), [this] { ++closed; }))
      ++opened;
  });
  QTest::mouseClick(opener, Qt::LeftButton);
  settle();
  EXPECT_EQ(opened, 1);
  // This click lands outside the popup but on its opener. It may close the menu and must not bring
  // it back with the same press, so `opened` stays at 1 while `closed` goes to 1.
  QTest::mouseClick(opener, Qt::LeftButton);  // closes it, does not reopen
  settle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opened, 1);
  QTest::mouseClick(opener, Qt::LeftButton);  // the next click opens again
  settle();
  EXPECT_EQ(opened, 2);

  // A secondary press on the opener leaves no record: its menu opens.
  opener->setOnContextMenu([&](QPoint at) {
    if (TyContextMenu::show(opener, {TyMenuItem{.label = "Rename", .onSelected = [] {}}}, at)) ++opened;
  });
  // The menu from the third click is still open at this point, and a right click on the opener
  // must nevertheless lead to the context menu.
  QTest::mouseClick(opener, Qt::RightButton);
  settle();
  EXPECT_EQ(opened, 3);
}

TEST_F(Menus, AMenuTallerThanTheWindowStaysInsideItAndScrolls) {
  // A window 400 high: a submenu of 22 rows (624 high) opened from a row
  // low in its menu keeps 8 from the window's edges and scrolls its rows.
  window.resize(900, 400);
  settle();
  auto* opener = place(new QLineEdit, {10, 10, 200, 30});
  QString chosen;
  std::vector<TyMenuEntry> languages;
  for (int i = 0; i < 22; ++i) {
    const QString label = QStringLiteral("Language %1").arg(i);
    languages.emplace_back(TyMenuItem{.label = label, .onSelected = [&chosen, label] { chosen = label; }});
  }
  std::vector<TyMenuEntry> entries{TyMenuItem{.label = "Copy", .onSelected = [] {}},
                                   TyMenuItem{.label = "Wrap", .onSelected = [] {}},
                                   TySubmenu{.label = "Language", .items = languages}};
  TyMenuPopup* menu = open(opener, entries, {5, 300});
  // Measures the visible panel and not the popup widget, which is larger by kShadow at the top and
  // left. The panel is mapped to the window and must keep 8 from its upper and lower edges.
  const auto inside = [&](const TyMenuPopup* popup) {
    const QRect panel(popup->mapTo(&window, QPoint(int(TyMenuPopup::kShadow), int(TyMenuPopup::kShadow))),
                      popup->panelSize());
    EXPECT_GE(panel.top(), 8);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1.
    EXPECT_LE(panel.bottom() + 1, window.height() - 8);
  };
  inside(menu);  // the root menu flipped above the point
  // With nothing highlighted, Up goes to the last row, which is the submenu, and Right then opens
  // it.
  QTest::keyClick(menu, Qt::Key_Up);
  QTest::keyClick(menu, Qt::Key_Right);
  settle();
  TyMenuPopup* sub = menu->openSubmenu();
  ASSERT_NE(sub, nullptr);
  timers.advance(300ms);
  // The panel is cut to 400 - 16 = 384, the window less 8 above and 8 below, so 240 of the 624 are
  // left to scroll.
  EXPECT_EQ(sub->panelSize().height(), window.height() - 16);
  inside(sub);
  EXPECT_EQ(sub->scrollOffset(), 0);
  // The keyboard's highlight brings the last row into view; Enter picks it.
  QTest::keyClick(sub, Qt::Key_End);
  EXPECT_EQ(sub->highlighted(), 21);
  EXPECT_GT(sub->scrollOffset(), 0);
  const QRect last(sub->row(21)->mapTo(sub, QPoint(0, 0)), sub->row(21)->size());
  // Both sides are in the popup's coordinates: the panel starts at kShadow, so its lower edge is
  // kShadow plus its height, and the last row must end at or above it.
  EXPECT_LE(last.bottom() + 1, int(TyMenuPopup::kShadow) + sub->panelSize().height());
  // The wheel scrolls back to the top, and no further.
  QWheelEvent wheel(QPointF(20, 20), sub->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120 * 20), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(sub, &wheel);
  EXPECT_EQ(sub->scrollOffset(), 0);
  QTest::keyClick(sub, Qt::Key_End);
  QTest::keyClick(sub, Qt::Key_Return);
  // The choice is the row under the highlight after scrolling, index 21, which shows that the
  // offset does not shift what Enter picks.
  EXPECT_EQ(chosen, "Language 21");
}

TEST_F(Menus, SubmenusOpenByKeyboardAndLeftCloses) {
  auto* opener = place(new QLineEdit, {10, 10, 200, 30});
  bool moved = false;
  TyMenuPopup* menu = open(opener, {TySubmenu{.label = "Move to", .items = {TyMenuItem{.label = "Inbox", .onSelected = [&] { moved = true; }}}},
                                    TyMenuItem{.label = "Delete", .onSelected = [] {}}});
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Right);
  settle();
  TyMenuPopup* sub = menu->openSubmenu();
  ASSERT_NE(sub, nullptr);
  // Opened by keyboard, the submenu starts with its first row highlighted, so Enter works at once.
  EXPECT_EQ(sub->highlighted(), 0);
  QTest::keyClick(sub, Qt::Key_Left);
  settle();
  // Left closes just the submenu. Its parent stays open and takes the focus back.
  EXPECT_EQ(menu->openSubmenu(), nullptr);
  EXPECT_TRUE(menu->hasFocus());
  QTest::keyClick(menu, Qt::Key_Right);
  settle();
  QTest::keyClick(menu->openSubmenu(), Qt::Key_Return);
  EXPECT_TRUE(moved);
  // Choosing inside the submenu closes parent and child together but reports a single close.
  EXPECT_EQ(closed, 1);
}

TEST_F(Menus, ShiftF10AndTheMenuKeyOpenAContextMenu) {
  auto* row = place(new TyInteractive, {10, 10, 200, 30});
  int opened = 0;
  row->setOnContextMenu([&](QPoint at) {
    if (TyContextMenu::show(row, {TyMenuItem{.label = "Open", .onSelected = [] {}}}, at)) ++opened;
  });
  row->setFocus();
  QTest::keyClick(row, Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(opened, 1);
  // The handler keeps no pointer to its popup. The open menu holds the focus, so it is found that
  // way, and Escape has to go there.
  QWidget* menu = QApplication::focusWidget();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(row->hasFocus());
  QTest::keyClick(row, Qt::Key_Menu);
  settle();
  EXPECT_EQ(opened, 2);
}

// Adds a dialog maker and counters to the control fixture. `saved` and `cancelled` count the
// action callbacks, and `results` collects what each dialog made by dialog() closes with, an
// invalid QVariant when it closes without an answer.
class Dialogs : public Controls {
 protected:
  // Opens a small dialog that has a Cancel action in either case. `withDefault` adds Save marked
  // as the default, and `defaultHasCallback` decides whether Save can run: without a callback it
  // is there but not ready. `defaultHasCallback` has no effect when `withDefault` is false.
  TyDialog* dialog(bool withDefault, bool defaultHasCallback) {
    auto* d = new TyDialog("Rename", TyDialogSize::small);
    std::vector<TyDialogAction> actions{{"Cancel", [this] { ++cancelled; }, TyButtonKind::secondary, false}};
    if (withDefault) actions.push_back({"Save", defaultHasCallback ? std::function<void()>([this] { ++saved; }) : nullptr,
                                        TyButtonKind::text, true});
    d->setActions(actions);
    TyDialog::open(other, d, [this](const QVariant& r) { results.push_back(r); });
    settle();
    return d;
  }
  int saved = 0, cancelled = 0;
  std::vector<QVariant> results;
};

TEST_F(Dialogs, EnterRunsTheDefaultActionUnlessAnEditorOrControlTakesIt) {
  auto* d = dialog(true, true);
  ASSERT_TRUE(d->hasFocus());  // focused after the first frame
  // The default action runs its callback but leaves the dialog open, which the rest of the test
  // relies on.
  QTest::keyClick(d, Qt::Key_Return);
  EXPECT_EQ(saved, 1);
  auto* content = new QWidget;
  auto* line = new QLineEdit(content);
  auto* multi = new QPlainTextEdit(content);
  multi->move(0, 40);
  d->setContent(content);
  settle();
  line->setFocus();
  // A single-line editor has no use of its own for Enter, so the key goes on to the dialog and
  // Save runs a second time.
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(saved, 2);
  multi->setFocus();
  // A multi-line editor takes Enter as a line break: `saved` stays at 2 and the text gains a
  // newline.
  QTest::keyClick(multi, Qt::Key_Return);
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(multi->toPlainText(), "\n");
  d->actionButtons()[0]->setFocus();
  // A focused action button comes before the default one, so Cancel runs here although Save is the
  // default. The keypad's Enter counts like Return.
  QTest::keyClick(d->actionButtons()[0], Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(a11y(d)->role(), QAccessible::Dialog);
  EXPECT_EQ(a11y(d)->text(QAccessible::Name), "Rename");
  EXPECT_EQ(d->surfaceGeometry().width(), 400);
  QTest::keyClick(d, Qt::Key_Escape);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].isValid());
}

TEST_F(Dialogs, WithoutAReadyDefaultEnterDoesNothing) {
  auto* a = dialog(false, false);
  QTest::keyClick(a, Qt::Key_Return);
  // Closes the first dialog, so that the Enter further down can only concern the second one.
  QTest::keyClick(a, Qt::Key_Escape);
  auto* b = dialog(true, false);
  QTest::keyClick(b, Qt::Key_Return);
  // Adding both counters shows in one check that neither action ran, for the dialog without a
  // default and for the one whose default has no callback.
  EXPECT_EQ(saved + cancelled, 0);
}

TEST_F(Dialogs, ConfirmAndUnsavedChangesCompleteWithTheirResults) {
  std::vector<std::optional<bool>> answers;
  auto* confirm = TyConfirmDialog::open(other, "Delete?", "It goes to the trash.", "Delete", "Cancel",
                                        [&](std::optional<bool> r) { answers.push_back(r); });
  settle();
  ASSERT_EQ(confirm->actionButtons().size(), 2u);
  EXPECT_EQ(confirm->actionButtons()[0]->label(), "Cancel");
  // The declining action stands to the left of the confirming one, in the same order as the list.
  EXPECT_LT(confirm->actionButtons()[0]->geometry().left(), confirm->actionButtons()[1]->geometry().left());
  QTest::keyClick(confirm, Qt::Key_Return);
  auto* unsaved = TyUnsavedChangesDialog::open(other, [&](std::optional<bool> r) { answers.push_back(r); });
  settle();
  // Enter picks this dialog's default, which answers false, unlike the confirmation before it.
  QTest::keyClick(unsaved, Qt::Key_Return);
  auto* closing = TyConfirmDialog::open(other, "Delete?", "", "Delete", "Cancel", [&](std::optional<bool> r) { answers.push_back(r); });
  settle();
  QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
  // One answer for each dialog, in order: true from Enter on the confirmation, false from Enter on
  // the unsaved changes, and no value from the close button, which is kept apart from a refusal.
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true, false, std::nullopt}));
}

// The title gets all the height it needs above the actions, with or without
// a message below it, one line or wrapped over two.
TEST_F(Dialogs, TheTitleIsNeverSqueezedByTheBody) {
  const QString oneLine = QStringLiteral("Some changes haven’t been saved yet.");
  const QString wrapped = QStringLiteral("A title long enough to wrap over two lines in a small dialog, and more");
  for (const auto& [title, message] : std::vector<std::pair<QString, QString>>{
           {oneLine, QString()}, {wrapped, QString()}, {oneLine, QStringLiteral("The last words are kept.")}}) {
    auto* d = new TyDialog(title, TyDialogSize::small);
    if (!message.isEmpty()) d->setMessage(message);
    d->setShowClose(true);
    d->setActions({{"Wait", [] {}, TyButtonKind::secondary, false}, {"Quit Anyway", [] {}, TyButtonKind::primary, true}});
    TyDialog::open(other, d, [](const QVariant&) {});
    settle();
    QLabel* label = nullptr;
    // The title label is looked up by its text, which works because no other label of the dialog
    // carries the same words.
    for (QLabel* found : d->findChildren<QLabel*>()) {
      if (found->text() == title) label = found;
    }
    ASSERT_NE(label, nullptr) << title.toStdString();
    // heightForWidth() is the height the text needs at the width it was given. For the wrapped
    // title that covers two lines, so a label squeezed to one line fails here.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << title.toStdString();
    const QRect onSurface(label->mapTo(d, QPoint(0, 0)), label->size());
    EXPECT_TRUE(d->surfaceGeometry().contains(onSurface)) << title.toStdString();
    // Mapped to the dialog like the title above, so both positions are comparable: the title has
    // to end before the action buttons begin.
    EXPECT_LE(onSurface.bottom(), d->actionButtons()[0]->mapTo(d, QPoint(0, 0)).y()) << title.toStdString();
    // Each case closes its dialog, so the next one is not measured with another still open.
    d->closeWithoutResult();
    settle();
  }
}

TEST_F(Dialogs, ProgressPanelCancelsOnceAndEscapeCancelsInsteadOfClosing) {
  int cancels = 0;
  auto handle = TyProgressDialog::show(other, "Exporting", [&] { ++cancels; });
  settle();
  auto* panel = dynamic_cast<TyProgressDialog*>(host()->currentRoute());
  ASSERT_NE(panel, nullptr);
  // The fraction is shown as a percentage: 0.45 reads 45%.
  handle->update(0.45, QStringLiteral("page 9 of 20"));
  EXPECT_EQ(panel->percentLabel()->text(), "45%");
  ASSERT_EQ(panel->actionButtons().size(), 1u);
  QTest::mouseClick(panel->actionButtons()[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(cancels, 1);
  ASSERT_EQ(panel->actionButtons().size(), 1u);
  // After the click there is still one button, now disabled and with a new label, so a second
  // click cannot cancel again.
  EXPECT_EQ(panel->actionButtons()[0]->label(), QStringLiteral("Cancelling\u2026"));
  EXPECT_TRUE(panel->actionButtons()[0]->states().disabled);
  // Cancelling has already been asked for, so Escape must neither call the handler again nor take
  // the panel away.
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(host()->currentRoute(), panel);  // the operation closes it
  handle->close();
  settle();
  EXPECT_EQ(host()->currentRoute(), nullptr);

  auto quiet = TyProgressDialog::show(other, "Restoring");
  settle();
  auto* bare = dynamic_cast<TyProgressDialog*>(host()->currentRoute());
  // Without a cancel handler there is no button to press, and Escape below has no effect: the
  // panel stays and is not marked as cancelled.
  EXPECT_TRUE(bare->actionButtons().empty());
  QTest::keyClick(bare, Qt::Key_Escape);
  EXPECT_EQ(host()->currentRoute(), bare);
  EXPECT_FALSE(quiet->isCancelled());
}

TEST_F(Controls, ToastsStackInTheCornerPauseOnHoverAndLeaveWithTheLast) {
  TyToaster toaster(timers);
  int undone = 0;
  toaster.show(other, "one");
  toaster.show(other, "two", TyToastKind::error);
  const int third = toaster.show(other, "three", TyToastKind::success, [&] { ++undone; });
  toaster.show(other, "four");
  auto* stack = dynamic_cast<TyToastStack*>(toaster.entry());
  ASSERT_NE(stack, nullptr);
  // Four toasts were shown and the first, with id 0, has lost its view to make room, while the
  // later ones keep theirs.
  EXPECT_EQ(stack->viewOf(0), nullptr);
  ASSERT_NE(stack->viewOf(third), nullptr);
  settle();
  const QRect g = stack->geometry();
  EXPECT_LE(g.right(), window.width() - 16 + 8);
  EXPECT_LE(g.bottom(), window.height() - 16 + 8);
  auto* undo = stack->viewOf(third)->findChild<TyButton*>("toast-undo");
  ASSERT_NE(undo, nullptr);
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(undone, 1);
  settle();
  QEvent enter(QEvent::Enter);
  // The pointer rests on the toast with id 1, "two", and that holds back its time to leave.
  QApplication::sendEvent(stack->viewOf(1), &enter);
  // Six seconds are enough for the toasts nobody hovers, so only the hovered one remains in the
  // list.
  timers.advance(6s);
  EXPECT_EQ(toaster.list().toasts().size(), 1u);  // the hovered one stays
  toaster.dismiss(1);
  // With the last toast gone the toaster lets go of its overlay entry at once, and the next show()
  // makes a new one.
  EXPECT_EQ(toaster.entry(), nullptr);
  settle();
  EXPECT_EQ(host()->overlayCount(), 0);
  toaster.show(other, "again");
  EXPECT_NE(toaster.entry(), nullptr);
}

TEST_F(Controls, SearchFieldEscapeClearsOnlyWhenThereIsText) {
  auto* dialogLike = place(new QWidget, {10, 10, 400, 60});
  int escapesSeen = 0;
  // Sits on the field's parent and counts the Escape presses that get there. Qt passes a key event
  // on to the parent when the focused widget ignores it, so a count means that the field did not
  // consume the key.
  struct Catcher : QObject {
    int* n;
    explicit Catcher(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++*n;
      // Returning false lets the event continue, so the filter watches without changing what
      // happens.
      return false;
    }
  } catcher(&escapesSeen);
  dialogLike->installEventFilter(&catcher);
  auto* field = new TySearchField("Search", dialogLike);
  field->setGeometry(0, 0, 300, 32);
  field->setShortcut(TyShortcut::primary(Qt::Key_K));
  field->show();
  std::vector<QString> changes;
  field->setOnChanged([&](const QString& t) { changes.push_back(t); });
  ASSERT_NE(field->shortcutHint(), nullptr);
  EXPECT_EQ(field->shortcutHint()->text(), "Ctrl+K");
  field->editor()->setFocus();
  QTest::keyClicks(field->editor(), "ab");
  // The clear button and the shortcut hint take turns: text brings the button and removes the
  // hint, and clearing the text brings the hint back.
  EXPECT_NE(field->clearButton(), nullptr);
  EXPECT_EQ(field->shortcutHint(), nullptr);
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  EXPECT_EQ(field->editor()->text(), "");
  // Clearing by Escape is reported like typing, so the owner learns that the text is empty.
  EXPECT_EQ(changes.back(), "");
  EXPECT_EQ(escapesSeen, 0);  // consumed
  EXPECT_NE(field->shortcutHint(), nullptr);
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  EXPECT_EQ(escapesSeen, 1);  // left to the parent
  EXPECT_TRUE(field->editor()->hasFocus());
  EXPECT_EQ(field->editor()->cursorPosition(), 0);

  auto* form = place(new TyTextField, {10, 100, 300, 60});
  form->setErrorText("Required");
  const auto& t = FwTheme::defaultLight();
  EXPECT_EQ(form->border().width, 1.5);
  EXPECT_EQ(form->border().color, t.text.toQColor());
  form->editor()->setFocus();
  // Focus outranks the error: the border goes from 1.5 in the text colour to 2 in the accent
  // colour although the error text is still set.
  EXPECT_EQ(form->border().width, 2);
  EXPECT_EQ(form->border().color, t.accent.toQColor());
}

}  // namespace

// How far the drawn pixels of `area` stray from the window's background at
// most: the ink of a label or icon.
double inkOf(QWidget& window, QRect area, const FwColor& background) {
  // Grabbing from the window includes the background below the control, so a translucent or empty
  // spot measures close to 0.
  const QImage image = window.grab(area).toImage();
  const double base = FwTheme::relativeLuminance(background);
  double most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The mask removes the alpha byte and leaves the three colour bytes.
      const double luminance = FwTheme::relativeLuminance(FwColor::rgb(c.rgb() & 0xFFFFFF));
      // Takes the largest distance and not the mean, so the result does not depend on how much of
      // the area the glyphs cover. The absolute value serves dark text on light as well as light
      // text on dark.
      most = std::max(most, std::abs(luminance - base));
    }
  }
  return most;
}

// The barrier over the window is the theme's own: a dark window gets a
// visibly lighter shade, a light one a darker one, also while a floating
// entry (a notice) was alone on the overlay before the dialog came.
TEST_F(Dialogs, TheBarrierShadesTheWindowInBothThemes) {
  for (const bool dark : {false, true}) {
    const FwTheme& theme = useTheme(dark);
    auto* notice = new QLabel("Backup ready");
    notice->setGeometry(600, 600, 200, 40);
    // The notice goes in before the dialog, so the overlay is already in use when the barrier has
    // to be added.
    host()->insertOverlay(&window, notice);
    settle();
    auto* d = new TyDialog("Restore this backup?", TyDialogSize::small);
    TyDialog::open(other, d, [](const QVariant&) {});
    settle();
    // One pixel near the window's top left corner, away from the notice at (600, 600), where just
    // the barrier lies over the background.
    const QColor corner = window.grab(QRect(4, 4, 1, 1)).toImage().pixelColor(0, 0);
    const QColor plain = theme.background.toQColor();
    const QColor barrier = TyLooks::subtleDivider(theme).toQColor();
    const double a = barrier.alphaF();
    // Ordinary blending by the barrier's opacity: with an opacity of 0.1, a background of 1.0
    // under a barrier of 0.0 gives 0.9.
    const auto mixed = [&](double under, double over) { return under * (1 - a) + over * a; };
    EXPECT_NEAR(corner.redF(), mixed(plain.redF(), barrier.redF()), 0.02) << (dark ? "dark" : "light");
    EXPECT_NEAR(corner.blueF(), mixed(plain.blueF(), barrier.blueF()), 0.02) << (dark ? "dark" : "light");
    // The checks above would also pass for a barrier too faint to see. This one asks for a
    // difference in lightness of more than 0.06 in either direction.
    EXPECT_GT(std::abs(corner.lightnessF() - plain.lightnessF()), 0.06) << (dark ? "dark" : "light");
    d->closeWithoutResult();
    // Removes the notice as well, so the second theme starts with neither an old entry nor an old
    // dialog.
    delete notice;
    settle();
  }
}

// A window that comes back (a file panel closed over it) with the keyboard
// outside the dialog on top gives the keyboard to the dialog's field.
TEST_F(Dialogs, TheFieldTakesTheKeyboardBackWhenTheWindowIsActiveAgain) {
  auto* d = new TyDialog("Password-protected backup", TyDialogSize::small);
  auto* field = new QLineEdit;
  d->setContent(field);
  d->setInitialFocus(field);
  TyDialog::open(other, d, [](const QVariant&) {});
  settle();
  ASSERT_TRUE(field->hasFocus());
  QWidget panel;
  panel.resize(200, 100);
  panel.show();
  // A second top-level window takes the activation, so the dialog's window is inactive while the
  // focus inside it is changed.
  QApplication::setActiveWindow(&panel);
  settle();
  // What a window gets back on activation is its last focus: here the
  // workspace's control under the dialog.
  other->setFocus();
  QApplication::setActiveWindow(&window);
  settle();
  EXPECT_TRUE(field->hasFocus());
  // Types into whatever has the focus and not into `field` directly, so the text arrives only if
  // the keyboard really went back to the dialog.
  QTest::keyClicks(QApplication::focusWidget(), "secret");
  EXPECT_EQ(field->text(), "secret");
  d->closeWithoutResult();
  settle();

  // A panel that closed left the toolkit with no active window while the
  // window system gave the keyboard back to this one: the next dialog's
  // field still gets it.
  QApplication::setActiveWindow(nullptr);
  auto* next = new TyDialog("Password-protected backup", TyDialogSize::small);
  auto* again = new QLineEdit;
  next->setContent(again);
  next->setInitialFocus(again);
  TyDialog::open(other, next, [](const QVariant&) {});
  settle();
  // Opening the dialog has to make its window active again first, since the field cannot hold the
  // application's focus without that.
  EXPECT_EQ(QApplication::activeWindow(), &window);
  EXPECT_TRUE(again->hasFocus());
  next->closeWithoutResult();
  settle();
}

// In both themes a disabled chip, button and menu row read fainter than
// enabled ones: the dark theme's secondary text is as light as its text.
TEST_F(Controls, DisabledControlsReadAsDisabledInBothThemes) {
  for (const bool dark : {false, true}) {
    const FwTheme& theme = useTheme(dark);
    auto* onChip = place(new TyFilterChip("Archived"), {10, 300, 120, 28});
    // A callback is what enables these controls, so each pair differs in that alone: the second
    // chip and the second button get none.
    onChip->setOnChanged([](bool) {});
    auto* offChip = place(new TyFilterChip("Archived"), {150, 300, 120, 28});
    auto* onButton = place(new TyButton("Sync Now", TyButtonKind::text), {10, 340, 120, 32});
    onButton->setOnPressed([] {});
    auto* offButton = place(new TyButton("Sync Now", TyButtonKind::text), {150, 340, 120, 32});
    settle();
    // Gives the fades time to finish, so the pixels are those of the settled states.
    timers.advance(500ms);
    settle();
    // The inset leaves out the outline and keeps the label: 120 by 28 shrinks to 104 by 16. An
    // outline inside the area could otherwise set the maximum.
    const double chipOn = inkOf(window, onChip->geometry().adjusted(8, 6, -8, -6), theme.background);
    const double chipOff = inkOf(window, offChip->geometry().adjusted(8, 6, -8, -6), theme.background);
    const double buttonOn = inkOf(window, onButton->geometry().adjusted(4, 4, -4, -4), theme.background);
    const double buttonOff = inkOf(window, offButton->geometry().adjusted(4, 4, -4, -4), theme.background);
    // The disabled label may reach less than three quarters of the enabled one's contrast: if the
    // enabled chip measures 0.8, the disabled one must stay below 0.6.
    EXPECT_LT(chipOff, 0.75 * chipOn) << (dark ? "dark" : "light");
    EXPECT_LT(buttonOff, 0.75 * buttonOn) << (dark ? "dark" : "light");
    // Still legible.
    EXPECT_GT(chipOff, 0.1) << (dark ? "dark" : "light");
    // The next theme places its controls on the same spots, so these have to go or both sets would
    // be measured together.
    for (QWidget* w : std::initializer_list<QWidget*>{onChip, offChip, onButton, offButton}) delete w;
  }
}
