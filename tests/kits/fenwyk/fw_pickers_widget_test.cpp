// The picker widgets on real input: the colour picker's fields, save button
// and favourite removal through the confirm sheet; the chooser's rows; the
// categories row; the text and number fields; the icon picker; the button.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "fw_widget_fixture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_bottom_sheet.h"
#include "kits/fenwyk/ui/fw_button.h"
#include "kits/fenwyk/ui/fw_categories_row.h"
#include "kits/fenwyk/ui/fw_color_chooser.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/fenwyk/ui/fw_color_surfaces_view.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_icon_picker.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/fenwyk/ui/fw_text_field.h"
#include "kits/fenwyk/ui/fw_text_toolbars.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/runtime/ui/view_key.h"

using namespace vellumo::kits;
using vellumo::testing::FwWidgetTest;

namespace {

// Drives the picker and control widgets with clicks and key presses and checks what reaches their
// callbacks. Lambdas store each reported value in a vector or counter, so a test can check both
// the last value and how many reports came. Text edits are reported from a zero-delay timer, so
// the fixture's timers must be advanced before a test reads them. Here picked and favorites
// collect the colour picker's reports in order, and each entry of favorites is a whole list, not a
// single change.
struct PickerWidget : FwWidgetTest {
  std::vector<FwPickedColor> picked;
  std::vector<std::vector<FwColor>> favorites;
  // Both callbacks capture this, so the picker must not report after the fixture is gone. The 50
  // is the limit on favourites that the full-list test fills exactly. The window is shown before
  // returning because typing and dragging need a visible widget.
  FwColorPicker* make(FwColor initial, std::vector<FwColor> favs = {}) {
    auto* p = new FwColorPicker(initial, {}, [this](const FwPickedColor& c) { picked.push_back(c); }, std::move(favs),
                                [this](const std::vector<FwColor>& f) { favorites.push_back(f); }, 50, &window);
    p->resize(420, 640);
    window.show();
    return p;
  }
  // Types at the cursor without clearing, so callers select the old text first when they want it
  // replaced. Advancing by 0 ms runs the pending report, and picked is up to date on return.
  void type(FwTextField* field, const QString& text) {
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), text);
    timers.advance(std::chrono::milliseconds(0));
  }
};

TEST_F(PickerWidget, TypingHexKeepsTheHueAndTheAreaDragCommits) {
  FwColorPicker* p = make(FwColor::rgb(0x3399CC));
  // This is the hue the colour already has: for 51, 153, 204 it is 60 * (4 + (51 - 153) / 153) =
  // 200.
  p->model().hueChanged(200);
  FwTextField* hex = p->hexField();
  hex->editor()->selectAll();
  // A grey has no hue of its own, so converting #808080 back cannot give 200. The value checked
  // below can only come from the model keeping its earlier hue.
  type(hex, "#808080");
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked.back().color.toHex(), "#808080");
  EXPECT_EQ(p->model().hsv().hue, 200);
  // Letters outside hex and an eighth character are dropped.
  hex->editor()->selectAll();
  // Both z keys are refused, so the digits around them join up as #000000, which is seven
  // characters with the sign. Black has no hue either, so 200 has to survive a second time.
  type(hex, "#00zz0000q");
  EXPECT_EQ(hex->text(), "#000000");
  EXPECT_EQ(p->model().hsv().hue, 200);
  // A drag in the area reports colours of the kept hue.
  drag(p->area(), {0, 0}, {double(p->area()->width()), 0});
  // The top right corner stands for full saturation and full brightness. With hue 200 that gives
  // red 0, green 255 * 2/3 = 170 and blue 255, or #00AAFF.
  EXPECT_EQ(picked.back().color.toHex(), FwHsvColor({1, 200, 1, 1}).toColor().toHex());
}

TEST_F(PickerWidget, HsbHueFieldRefuses360) {
  FwColorPicker* p = make(FwColor::rgb(0xFF0000));
  p->model().formatTapped(2);
  p->model().setColor(FwColor::rgb(0xFF0000));
  FwTextField* h = p->channelField(0);
  ASSERT_NE(h, nullptr);
  h->editor()->selectAll();
  // The keys arrive one by one: 3 and 36 are accepted, but the final 0 would make 360, so that key
  // is refused. The field neither clamps to 359 nor wraps to 0, and the model stays at 36.
  type(h, "360");
  EXPECT_EQ(h->text(), "36");
  EXPECT_EQ(p->model().hsv().hue, 36);
  // View keys number the channels from 0, with the same index that channelField takes.
  EXPECT_EQ(findByViewKey(p, "fw-color-picker-channel-2"), p->channelField(2));
}

TEST_F(PickerWidget, AFullListDisablesSaveAndRemovalAsksFirst) {
  std::vector<FwColor> favs;
  // The values 0, 3, 6 up to 147 are all different, and so is the one put in at index 1. Removing
  // by hex text therefore matches exactly one entry.
  for (int i = 0; i < 50; ++i) favs.push_back(FwColor::rgb(std::uint32_t(i * 3)));
  favs[1] = FwColor::rgb(0x0A0B0C);
  FwColorPicker* p = make(FwColor::rgb(0xABCDEF), favs);
  EXPECT_FALSE(p->saveButton()->isActive());
  // A click on the inactive button must report nothing, not a list of 51 or an unchanged one.
  click(p->saveButton());
  EXPECT_TRUE(favorites.empty());

  OverlayHost* host = OverlayHost::of(p);
  // Asking only opens the sheet as a route on the overlay host. The list is reported after the
  // confirm button is pressed, and the keep button leaves it as it was.
  p->removeFavoriteAsked("#0A0B0C");
  ASSERT_EQ(host->routeCount(), 1);
  auto* keep = dynamic_cast<FwButton*>(findByViewKey(host->currentRoute(), "app-confirm-bottom-sheet-keep"));
  ASSERT_NE(keep, nullptr);
  keep->click();
  EXPECT_TRUE(favorites.empty());
  p->removeFavoriteAsked("#0A0B0C");
  dynamic_cast<FwButton*>(findByViewKey(host->currentRoute(), "app-confirm-bottom-sheet-confirm"))->click();
  ASSERT_EQ(favorites.size(), 1u);
  // 50 less 1 is 49, below the limit, so the save button turns active again without the picker
  // being rebuilt.
  EXPECT_EQ(favorites[0].size(), 49u);
  EXPECT_TRUE(p->saveButton()->isActive());
  click(p->saveButton());
  ASSERT_EQ(favorites.size(), 2u);
  // Saving puts the current colour, here still the initial one, at the front of the list and
  // reports the whole list.
  EXPECT_EQ(favorites[1].front().toHex(), "#ABCDEF");
}

TEST_F(PickerWidget, APickerBuiltOutsideItsWindowShowsItsHintInThatWindowsTheme) {
  theme(FwBrightness::dark);
  // As a dialog builds it: without a parent, placed in the window later.
  auto* p = new FwColorPicker(FwColor::rgb(0x3399CC), {}, {}, {}, {}, 50);
  // Until this call the picker has no parent, so a theme lookup from it cannot reach the window's
  // dark scope. A colour taken in the constructor and never refreshed would stay that of the light
  // default.
  p->setParent(&window);
  p->resize(420, 640);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* hint = p->findChild<FwTextBlock*>(QStringLiteral("fw-color-picker-hint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->palette().color(QPalette::WindowText), FwText::caption(p).color.toQColor());
  // Needed beside the check above: if the lookup from p still missed the window, hint and caption
  // could agree on the same wrong colour.
  EXPECT_EQ(FwText::caption(p).color, FwText::caption(&window).color);
}

TEST_F(PickerWidget, TappingAFavouriteSwatchCommitsItAndShowsItSelected) {
  FwColorPicker* p = make(FwColor::rgb(0xFFFFFF), {FwColor::rgb(0x112233), FwColor::rgb(0x445566)});
  QApplication::processEvents();
  auto swatches = p->favoritesPalette()->swatches();
  ASSERT_EQ(swatches.size(), 2u);
  click(swatches[1]);
  EXPECT_EQ(picked.back().color.toHex(), "#445566");
  EXPECT_EQ(feedback.size(), 1u);
  // Fetched again because the tap may have made the palette rebuild its swatches, so pointers
  // taken before it must not be used.
  swatches = p->favoritesPalette()->swatches();
  ASSERT_EQ(swatches.size(), 2u);
  EXPECT_TRUE(swatches[1]->isSelected());
}

// An empty fixture type only gives its tests a suite name of their own, since TEST_F names the
// suite after the class.
struct ChooserWidget : FwWidgetTest {};

TEST_F(ChooserWidget, TheFourLayoutsCarryTheirKeysAndReportTaps) {
  auto* chooser = new FwColorChooser(&window);
  int more = 0, none = 0;
  std::vector<FwColor> chosen;
  // Rebuilds the same chooser with new content, then gives the layout a turn so that lookups and
  // clicks meet placed widgets. The callbacks refer to locals of this test, so nothing may tap the
  // chooser after the body ends.
  auto build = [&](std::optional<FwColor> c, std::vector<FwColor> r, std::vector<FwColor> f) {
    chooser->build(c, r, f, [&](const FwColor& x) { chosen.push_back(x); }, [&] { ++more; }, [&] { ++none; });
    QApplication::processEvents();
  };
  build(FwColor::rgb(0xFF0000), {}, {});
  ASSERT_NE(findByViewKey(chooser, "fw-color-chooser-choose"), nullptr);
  // With a current colour but no recent or favourite ones, the chooser offers the choose button
  // and no none tile.
  EXPECT_EQ(findByViewKey(chooser, "fw-color-chooser-none"), nullptr);
  static_cast<FwButton*>(findByViewKey(chooser, "fw-color-chooser-choose"))->click();
  EXPECT_EQ(more, 1);

  build(std::nullopt, {FwColor::rgb(0xFF0000)}, {FwColor::rgb(0x0000FF)});
  auto* red = dynamic_cast<FwColorSwatch*>(findByViewKey(chooser, "fw-color-chooser-recent-#FF0000"));
  ASSERT_NE(red, nullptr);
  click(red);
  ASSERT_EQ(chosen.size(), 1u);
  click(findByViewKey(chooser, "fw-color-chooser-none"));
  EXPECT_EQ(none, 1);
  click(findByViewKey(chooser, "fw-color-chooser-more"));
  // The choose button and the more tile share one callback, so the count goes on from 1 to 2.
  EXPECT_EQ(more, 2);
  EXPECT_NE(findByViewKey(chooser, "fw-color-chooser-favorite-#0000FF"), nullptr);
  // Swatch and none taps give selection feedback; the tile does not.
  EXPECT_EQ(feedback.size(), 2u);
}

struct RowWidget : FwWidgetTest {};

TEST_F(RowWidget, ChipsSweepTowardTheNewSelectionOver360ms) {
  auto* row = new FwCategoriesRow(&window);
  row->resize(200, 36);
  window.show();
  int selected = 1;
  auto build = [&] {
    // The row asks the predicate which chip is selected and keeps no choice of its own. A tap only
    // changes the variable here, and the chips follow at the next build.
    row->build({"HEX", "RGB", "HSB", "HSL"}, [&](int i) { return i == selected; }, [&](int i) { selected = i; });
  };
  build();
  // The first build has no earlier selection to sweep from, so the chip is fully highlighted at
  // once.
  EXPECT_EQ(row->chip(1)->highlight(), 1);
  selected = 3;
  build();
  // Going from index 1 to 3 sweeps right. The new chip fills from its left edge, while the old one
  // does not sweep from the left.
  EXPECT_EQ(row->sweep(), FwTagSweep::toRight);
  EXPECT_TRUE(row->chip(3)->isSweeping());
  EXPECT_TRUE(row->chip(3)->sweepFromLeft());
  EXPECT_FALSE(row->chip(1)->sweepFromLeft());
  timers.advance(std::chrono::milliseconds(180));
  // 180 of 360 ms is the middle of the sweep; the tolerance leaves room for frame steps.
  EXPECT_NEAR(row->chip(3)->highlight(), 0.5, 0.05);
  // This brings the total to 380 ms, past the end, so both highlights must have landed exactly on
  // 1 and 0.
  timers.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(row->chip(3)->highlight(), 1);
  EXPECT_EQ(row->chip(1)->highlight(), 0);
  // Reduced motion: the highlight switches at once.
  reduceMotion(true);
  click(row->chip(0));
  build();
  EXPECT_EQ(row->sweep(), FwTagSweep::toLeft);
  EXPECT_EQ(row->chip(0)->highlight(), 1);
  EXPECT_EQ(row->chip(3)->highlight(), 0);
}

struct FieldWidget : FwWidgetTest {};

TEST_F(FieldWidget, EditsOfOneTurnReportOnceAndSubmitFlushesFirst) {
  std::vector<QString> changes, submits;
  FwTextFieldOptions o;
  o.onChanged = [&](const QString& t) { changes.push_back(t); };
  o.onSubmitted = [&](const QString& t) { submits.push_back(t); };
  auto* field = new FwTextField(std::move(o), &window);
  window.show();
  field->editor()->setFocus();
  QTest::keyClicks(field->editor(), "abc");
  // Three keys make three edits, yet nothing is reported until the timers run. Then one report
  // carries the final text, not "a" and "ab" before it.
  EXPECT_TRUE(changes.empty());
  timers.advance(std::chrono::milliseconds(0));
  EXPECT_EQ(changes, (std::vector<QString>{"abc"}));
  QTest::keyClicks(field->editor(), "d");
  QTest::keyClick(field->editor(), Qt::Key_Return);
  // Any report still waiting after the submit would fire here and add a second "abcd" to changes.
  timers.advance(std::chrono::milliseconds(10));
  EXPECT_EQ(changes, (std::vector<QString>{"abc", "abcd"}));
  EXPECT_EQ(submits, (std::vector<QString>{"abcd"}));
}

TEST_F(FieldWidget, PasswordFieldsStartHiddenWithAnEyeButton) {
  FwTextFieldOptions o;
  // The keyboard type alone makes this a password field: the text starts hidden in spite of the
  // type's name, and an eye button is offered. A field with default options has none.
  o.keyboardType = FwKeyboardType::visiblePassword;
  auto* secret = new FwTextField(std::move(o), &window);
  EXPECT_FALSE(secret->textVisible());
  EXPECT_EQ(secret->editor()->echoMode(), QLineEdit::Password);
  secret->toggleVisible();
  EXPECT_TRUE(secret->textVisible());
  EXPECT_FALSE((new FwTextField({}, &window))->hasEyeButton());
}

TEST_F(FieldWidget, NumberFieldKeepsFourDigitsUpToItsMaximum) {
  QString last;
  FwTextField* n = FwNumberField::create("0", "", 255, [&](const QString& t) { last = t; }, &window);
  window.show();
  n->editor()->setFocus();
  // Each row types onto the result of the one before. After 25, a 6 would make 256, over the
  // maximum, and is refused; a 5 makes 255, which just fits. Signs and points are refused at any
  // value.
  const struct { const char* keys; const char* shown; } steps[] = {
      {"25", "25"}, {"6", "25"}, {"5", "255"}, {"-", "255"}, {".", "255"}};
  for (const auto& s : steps) {
    QTest::keyClicks(n->editor(), s.keys);
    EXPECT_EQ(n->text(), s.shown) << s.keys;
  }
  n->editor()->selectAll();
  QTest::keyClick(n->editor(), Qt::Key_Backspace);
  // Clearing is allowed: the field stays empty and does not fall back to 0, so whoever reads the
  // text must handle an empty string.
  EXPECT_EQ(n->text(), "");
  timers.advance(std::chrono::milliseconds(0));
  EXPECT_EQ(last, "");
}

TEST_F(FieldWidget, APressOutsideTheFieldTakesItsFocusAway) {
  auto* field = new FwTextField({}, &window);
  auto* other = new QLineEdit(&window);
  auto* plain = new QWidget(&window);  // takes no focus
  field->setGeometry(10, 10, 200, 56);
  other->setGeometry(10, 80, 200, 30);
  plain->setGeometry(10, 120, 200, 60);
  window.show();
  QApplication::setActiveWindow(&window);
  // Qt gives keyboard focus only within the active window, so hasFocus would be false throughout
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* editor = field->editor();
  auto focusField = [&] {
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(editor->hasFocus());
  };

  // Inside: the editor, the box around it, and the selection toolbar.
  focusField();
  QTest::mouseClick(editor, Qt::LeftButton, {}, {5, 5});
  QTest::mouseClick(field, Qt::LeftButton, {}, {3, 3});
  EXPECT_TRUE(editor->hasFocus());
  field->setText("hello");
  editor->selectAll();
  field->showSelectionToolbar({4, 4});
  ASSERT_NE(field->selectionToolbar(), nullptr);
  // The toolbar counts as part of the field. If pressing it took the focus, the field would lose
  // it before a toolbar action could run.
  QTest::mousePress(field->selectionToolbar(), Qt::LeftButton, {}, {1, 1});
  EXPECT_TRUE(editor->hasFocus());
  field->closeSelectionToolbar();

  // Outside on a widget that takes no focus: nothing holds it afterwards.
  QTest::mouseClick(plain, Qt::LeftButton, {}, {20, 20});
  EXPECT_FALSE(editor->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  // Any button, and the window's own background, count as outside.
  focusField();
  // The point lies clear of the three widgets, which end at x 210 and y 180.
  QTest::mouseClick(&window, Qt::RightButton, {}, {400, 600});
  EXPECT_FALSE(editor->hasFocus());

  // Outside on a field of its own: that one keeps the focus the press gave it.
  focusField();
  // A line edit takes focus on a click, so the field must not clear the focus after the press has
  // already moved it.
  QTest::mouseClick(other, Qt::LeftButton, {}, {5, 5});
  EXPECT_TRUE(other->hasFocus());
  // Once the field has lost focus, presses elsewhere leave others alone.
  QTest::mouseClick(plain, Qt::LeftButton, {}, {20, 20});
  EXPECT_TRUE(other->hasFocus());
}

struct IconPickerWidget : FwWidgetTest {};

TEST_F(IconPickerWidget, MarksTheSelectedIdAndReportsEveryPress) {
  auto* picker = new FwIconPicker(&window);
  std::vector<QString> chosen;
  const std::vector<FwIconChoice> choices{{"page", FwIcons::image, "Page"}, {"star", FwIcons::plus, "Star"}};
  picker->build(choices, std::nullopt, [&](const QString& id) { chosen.push_back(id); });
  for (auto* t : picker->tiles()) EXPECT_FALSE(t->isSelected());
  // Building again replaces the callback as well as the selection.
  picker->build(choices, QString("star"), [&](const QString& id) { chosen.push_back(id); });
  QApplication::processEvents();
  auto tiles = picker->tiles();
  EXPECT_TRUE(tiles[1]->isSelected());
  // This tile is already selected, and the press is still reported, which is why "star" comes
  // first in the list.
  click(tiles[1]);
  click(tiles[0]);
  EXPECT_EQ(chosen, (std::vector<QString>{"star", "page"}));
  EXPECT_EQ(feedback.size(), 2u);
  EXPECT_EQ(findByViewKey(picker, "star"), tiles[1]);
}

struct ButtonWidget : FwWidgetTest {};

TEST_F(ButtonWidget, ColoursPaddingAndEnlargedHitArea) {
  const FwButtonLook secondary = FwButtonLook::of(FwTheme::defaultDark(), false, false);
  EXPECT_EQ(secondary.fill.argb32(), 0xFF171717u);
  EXPECT_EQ(secondary.label.argb32(), 0xFFDDDDDDu);
  EXPECT_EQ(secondary.padding, 16.5);
  const FwButtonLook primary = FwButtonLook::of(FwTheme::defaultDark(), true, true);
  EXPECT_EQ(primary.fill.argb32(), 0xFFFFFFFFu);
  EXPECT_EQ(primary.label.argb32(), 0xFF0D0D0Du);
  EXPECT_EQ(primary.weight, 600);
  EXPECT_EQ(primary.padding, 16);

  int presses = 0;
  auto* small = new FwIconButton(FwIcons::plus, "Add", [&] { ++presses; }, FwButtonSizeType::xxs, true, &window);
  // The smallest size and the medium one below both measure 48 by 48, so the drawn button can be
  // smaller than the area that takes clicks.
  EXPECT_EQ(small->size(), QSize(48, 48));
  click(small, {2, 2});  // on the transparent padding
  EXPECT_EQ(presses, 1);
  // An empty callback turns the button off: a click in its very centre leaves the count at 1.
  small->setOnPressed({});
  click(small, {24, 24});
  EXPECT_EQ(presses, 1);
  EXPECT_EQ((new FwIconButton(FwIcons::close, "Close", {}, FwButtonSizeType::m, true, &window))->size(), QSize(48, 48));
  // A long label wraps: the button grows taller in a narrow slot.
  auto* wide = new FwButton("A label long enough to need two or three lines here", std::nullopt, [] {}, false, &window);
  EXPECT_GT(wide->heightForWidth(120), wide->heightForWidth(600));
}

}  // namespace

namespace {

struct ToolbarWidget : FwWidgetTest {};

TEST_F(ToolbarWidget, InlineBarIsEmptyWithoutItemsAndPadsItsButtonsByPosition) {
  // Both bars are locals with the window as parent. They are destroyed before the fixture's window
  // and detach from it, so it does not delete them again.
  FwInlineBar empty({}, &window);
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  int pressed = 0;
  FwInlineBar bar({{[&] { ++pressed; }, FwToolbarItemType::cut, {}}, {{}, FwToolbarItemType::copy, {}},
                   {{}, FwToolbarItemType::custom, {}}},
                  &window);
  ASSERT_EQ(bar.buttons().size(), 3u);
  // The outer edge of the first and last button gets 14.5 and the inner edge 9.5, so the two
  // paddings mirror each other.
  EXPECT_EQ(bar.buttons()[0]->padding(), (FwToolbarPadding{14.5, 9.5}));
  EXPECT_EQ(bar.buttons()[2]->padding(), (FwToolbarPadding{9.5, 14.5}));
  EXPECT_EQ(bar.buttons()[2]->label(), "");
  bar.buttons()[0]->press();
  EXPECT_EQ(pressed, 1);
  // Wider than the window less 16: the bar keeps to that width and scrolls.
  window.resize(120, 400);
  // 120 less 16 is 104.
  EXPECT_EQ(bar.sizeHint().width(), 104);
}

TEST_F(ToolbarWidget, TheFieldsContextMenuIsTheToolbarAndPasswordsOfferNoCopy) {
  auto* field = new FwTextField({}, &window);
  window.show();
  field->setText("hello");
  field->editor()->selectAll();
  field->showSelectionToolbar({4, 4});
  ASSERT_NE(field->selectionToolbar(), nullptr);
  std::vector<QString> labels;
  for (auto* b : field->selectionToolbar()->bar()->buttons()) labels.push_back(b->label());
  EXPECT_EQ(labels.front(), "Cut");
  field->selectionToolbar()->bar()->buttons()[1]->press();  // copy
  // Pressing an item closes the toolbar, so pointers to its buttons must not be used after this.
  EXPECT_EQ(field->selectionToolbar(), nullptr);

  FwTextFieldOptions o;
  o.keyboardType = FwKeyboardType::visiblePassword;
  auto* secret = new FwTextField(std::move(o), &window);
  secret->setText("hunter2");
  secret->editor()->selectAll();
  secret->showSelectionToolbar({4, 4});
  ASSERT_NE(secret->selectionToolbar(), nullptr);
  for (auto* b : secret->selectionToolbar()->bar()->buttons()) {
    EXPECT_NE(b->label(), "Copy");
    // Cut is left out along with copy, since either would put the hidden text on the clipboard.
    EXPECT_NE(b->label(), "Cut");
  }
}

}  // namespace

namespace {

struct SheetWidget : FwWidgetTest {};

TEST_F(SheetWidget, ConfirmAnswersYesOnlyFromTheConfirmButton) {
  window.show();
  std::vector<bool> answers;
  auto ask = [&] { FwConfirmSheet::show(&window, "Remove?", "It goes.", "Keep", "Remove", [&](bool a) { answers.push_back(a); }); };
  OverlayHost* host = OverlayHost::of(&window);
  ask();
  // The route must cover the window for the point near the top left corner to fall outside the
  // sheet at the bottom.
  host->currentRoute()->resize(window.size());
  click(host->currentRoute(), {5, 5});  // outside the sheet
  ask();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent straight to the route and handled before the call returns, so an event on the stack is
  // enough.
  QApplication::sendEvent(host->currentRoute(), &escape);
  ask();
  dynamic_cast<FwButton*>(findByViewKey(host->currentRoute(), "app-confirm-bottom-sheet-confirm"))->click();
  // Each showing answers exactly once, in order: the press outside, Escape, then the confirm
  // button.
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(host->routeCount(), 0);
}

}  // namespace
