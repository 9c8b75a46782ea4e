// The desktop kit's rules without widgets: shortcut labels, popover
// placement, menu normalisation and reveal, the dismissal memory, dialog
// rules, cancellation, toasts on manual time, inline editing, control looks
// and the system menu conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kits/tessary/cancel_signal.h"
#include "kits/tessary/progress_dialog_handle.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_dialog_rules.h"
#include "kits/tessary/ty_inline_edit.h"
#include "kits/tessary/ty_menu_dismissal.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ty_popover_layout.h"
#include "kits/tessary/ty_shortcut.h"
#include "kits/tessary/ty_system_menu.h"
#include "kits/tessary/ty_toast_list.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

// Checks the kit's value types and pure rules by calling them directly, with no window or event
// loop. Many tests walk a table whose rows hold an input and the expected result, and print a
// row's name or text on failure so that the row can be found. Where a rule depends on what
// happened before, as with menu dismissal, cancellation, toasts and inline editing, the test plays
// the calls in their required order; toast time moves only when the test advances it. This helper
// takes its modifiers as control, shift, alt, meta, which differs from the order in which labels
// print them.
TyKeyCombo combo(Qt::Key key, bool control, bool shift, bool alt, bool meta, bool keypad = false) {
  return {key, control, shift, alt, meta, keypad};
}

// Apple labels put control, option, shift and command before the key with no separator; the others
// join Ctrl, Alt, Shift and Win with plus signs. The first row sets all four modifiers, so it
// alone pins the whole order.
TEST(TyShortcutLabel, FormatsBothPlatformsInTheFixedOrder) {
  struct Case {
    TyKeyCombo key;
    QString apple, other;
  };
  const Case cases[] = {
      {combo(Qt::Key_Backspace, true, true, true, true), QStringLiteral("\u2303\u2325\u21E7\u2318\u232B"),
       QStringLiteral("Ctrl+Alt+Shift+Win+Backspace")},
      {combo(Qt::Key_Z, false, true, false, true), QStringLiteral("\u21E7\u2318Z"), QStringLiteral("Shift+Win+Z")},
      {combo(Qt::Key_Z, true, true, false, false), QStringLiteral("\u2303\u21E7Z"), QStringLiteral("Ctrl+Shift+Z")},
      {combo(Qt::Key_Minus, true, false, false, false), QStringLiteral("\u2303\u2212"), QStringLiteral("Ctrl+\u2212")},
      {combo(Qt::Key_Minus, false, false, false, false, true), QStringLiteral("\u2212"), QStringLiteral("\u2212")},
      {combo(Qt::Key_Return, false, false, false, false), QStringLiteral("\u23CE"), QStringLiteral("Enter")},
      {combo(Qt::Key_Enter, false, false, false, false, true), QStringLiteral("\u23CE"), QStringLiteral("Enter")},
      {combo(Qt::Key_Escape, false, false, false, false), QStringLiteral("\u238B"), QStringLiteral("Esc")},
      {combo(Qt::Key_Delete, false, false, false, false), QStringLiteral("\u2326"), QStringLiteral("Del")},
      {combo(Qt::Key_PageDown, false, false, false, false), QStringLiteral("\u21DF"), QStringLiteral("PgDn")},
      {combo(Qt::Key_Home, false, false, false, false), QStringLiteral("\u2196"), QStringLiteral("Home")},
      {combo(Qt::Key_Apostrophe, false, false, false, false), QStringLiteral("'"), QStringLiteral("'")},
      {combo(Qt::Key_QuoteLeft, false, false, false, false), QStringLiteral("`"), QStringLiteral("`")},
      {combo(Qt::Key_Backslash, false, false, false, false), QStringLiteral("\\"), QStringLiteral("\\")},
      {combo(Qt::Key_K, true, false, false, false), QStringLiteral("\u2303K"), QStringLiteral("Ctrl+K")},
      {combo(Qt::Key_F11, false, false, false, false), QStringLiteral("F11"), QStringLiteral("F11")},
      {combo(Qt::Key_Menu, false, true, false, false), QStringLiteral("\u21E7Menu"), QStringLiteral("Shift+Menu")},
  };
  for (const auto& c : cases) {
    // One combination serves both platform families here, so a row tests the formatting and not
    // the choice of keys.
    const TyShortcut s = TyShortcut::same(c.key);
    EXPECT_EQ(TyShortcutLabel::format(s, FwTargetPlatform::macOS), c.apple) << c.other.toStdString();
    EXPECT_EQ(TyShortcutLabel::format(s, FwTargetPlatform::iOS), c.apple);
    EXPECT_EQ(TyShortcutLabel::format(s, FwTargetPlatform::linux), c.other);
    EXPECT_EQ(TyShortcutLabel::format(s, FwTargetPlatform::windows), c.other);
  }
}

TEST(TyShortcutLabel, ThePrimaryFormUsesCommandOnAppleAndControlElsewhere) {
  // The second argument adds Shift, as both expected labels show.
  const TyShortcut undo = TyShortcut::primary(Qt::Key_Z, true);
  EXPECT_EQ(TyShortcutLabel::format(undo, FwTargetPlatform::macOS), QStringLiteral("\u21E7\u2318Z"));
  EXPECT_EQ(TyShortcutLabel::format(undo, FwTargetPlatform::linux), QStringLiteral("Ctrl+Shift+Z"));
  // Compares addresses, not values: activatorFor has to return a reference to the member itself,
  // and Android counts as a non-Apple platform.
  EXPECT_EQ(&undo.activatorFor(FwTargetPlatform::android), &undo.other);
  // Different keys per platform (full screen).
  const TyShortcut full{combo(Qt::Key_F, true, false, false, true), combo(Qt::Key_F11, false, false, false, false)};
  EXPECT_EQ(TyShortcutLabel::format(full, FwTargetPlatform::macOS), QStringLiteral("\u2303\u2318F"));
  EXPECT_EQ(TyShortcutLabel::format(full, FwTargetPlatform::linux), QStringLiteral("F11"));
}

TEST(TyPopoverLayout, PlacesFlipsAndClamps) {
  struct Case {
    const char* name;
    QRectF anchor;
    TyPopoverPlacement placement;
    QSizeF panel;
    QPointF expected;
  };
  // The expected positions follow from an 8-point margin inside this overlay and a 4-point gap
  // between anchor and panel. A panel may therefore reach down to 592 and across to 792.
  const QSizeF overlay(800, 600);
  // The second point is the bottom-right corner, not a size, so this anchor is 100 wide and 20
  // high.
  const QRectF low(QPointF(100, 500), QPointF(200, 520));
  // First row: below would start at 524 and end at 724, past 592, so the panel goes above at 500 -
  // 4 - 200 = 296. A 560-high panel fits on neither side and keeps its placement, clamped to 600 -
  // 8 - 560 = 32 or to the top margin of 8. In the last row 388 + 4 + 200 is exactly 592, and
  // touching the margin still counts as fitting.
  const Case cases[] = {
      {"no room below: above", low, TyPopoverPlacement::below, {300, 200}, {100, 296}},
      {"neither side, below stays and clamps", low, TyPopoverPlacement::below, {300, 560}, {100, 32}},
      {"neither side, above stays and clamps", low, TyPopoverPlacement::above, {300, 560}, {100, 8}},
      {"right edge slides back", QRectF(QPointF(700, 100), QPointF(720, 120)), TyPopoverPlacement::below, {300, 100}, {492, 124}},
      {"right without room opens left", QRectF(QPointF(600, 100), QPointF(700, 120)), TyPopoverPlacement::right, {200, 100}, {396, 100}},
      {"left with room", QRectF(QPointF(600, 100), QPointF(700, 120)), TyPopoverPlacement::left, {200, 100}, {396, 100}},
      {"ends exactly on the margin: still below", QRectF(QPointF(10, 100), QPointF(20, 388)), TyPopoverPlacement::below, {100, 200}, {10, 392}},
  };
  for (const auto& c : cases) {
    const TyPopoverLayout l{c.anchor, c.placement, std::nullopt, 480};
    EXPECT_EQ(l.childPosition(overlay, c.panel), c.expected) << c.name;
  }
  const TyPopoverLayout fixed{low, TyPopoverPlacement::below, 320.0, 480};
  // The fixed width of 320 does not fit into 300 less two margins, so it shrinks to 284. Minimum
  // and maximum stay equal, which keeps the width fixed and not merely limited.
  const auto narrow = fixed.childConstraints({300, 600});
  EXPECT_EQ(narrow.minWidth, 284);
  EXPECT_EQ(narrow.maxWidth, 284);
  // The overlay's height less both margins, 400 - 16, is what limits the panel here.
  EXPECT_EQ(TyPopoverLayout({}, TyPopoverPlacement::below, std::nullopt, 480).childConstraints({800, 400}).maxHeight, 384);
  EXPECT_EQ(textForm(TyPopoverPlacement::left), QStringLiteral("TyPopoverPlacement.left"));
}

QStringList shape(const std::vector<TyMenuEntry>& entries) {
  QStringList out;
  // Whatever is neither an item nor a submenu prints as a dash. A provided item that survived
  // normalising would therefore show up as an extra dash and fail the comparison.
  for (const auto& e : entries) out << (e.item() ? e.item()->label : e.submenu() ? e.submenu()->label : QStringLiteral("-"));
  return out;
}

TEST(TyMenuEntries, NormalisesDividersAndDropsProvidedItems) {
  // Covers a leading, a doubled and a trailing divider in one list; only the one that separates
  // two items may stay.
  const std::vector<TyMenuEntry> messy{TyMenuDivider{}, TyMenuItem{.label = "A"}, TyMenuDivider{}, TyMenuDivider{},
                                       TyMenuItem{.label = "B"}, TyMenuDivider{}};
  EXPECT_EQ(shape(TyMenuEntries::normalise(messy)), (QStringList{"A", "-", "B"}));
  // With the provided item gone nothing is left to separate, so the result is an empty list and
  // not a lone divider.
  const std::vector<TyMenuEntry> nothing{TyMenuDivider{}, TyProvidedMenuItem{TyProvidedMenuItemType::hide}, TyMenuDivider{}};
  EXPECT_TRUE(TyMenuEntries::normalise(nothing).empty());
  const std::vector<TyMenuEntry> around{TyMenuItem{.label = "A"}, TyProvidedMenuItem{}, TyMenuDivider{},
                                        TyProvidedMenuItem{}, TyMenuItem{.label = "B"}};
  EXPECT_EQ(shape(TyMenuEntries::normalise(around)), (QStringList{"A", "-", "B"}));
}

TEST(TyMenuEntries, LeadingColumnAndActiveRule) {
  EXPECT_FALSE(TyMenuEntries::hasLeadingColumn({TyMenuItem{.label = "A"}, TySubmenu{.label = "S"}}));
  // checked is optional: false means a checkable item that is off, and it needs the leading column
  // just as a ticked one does. Leaving checked unset, as in the line above, reserves no space.
  EXPECT_TRUE(TyMenuEntries::hasLeadingColumn({TyMenuItem{.label = "A"}, TyMenuItem{.label = "B", .checked = false}}));
  EXPECT_TRUE(TyMenuEntries::hasLeadingColumn({TySubmenu{.label = "S", .icon = FwIcons::close}}));
  // An item without an action is inactive even though nothing disabled it. An action and the
  // enabled flag are both needed.
  EXPECT_FALSE((TyMenuItem{.label = "x"}).isActive());
  EXPECT_FALSE((TyMenuItem{.label = "x", .onSelected = [] {}, .enabled = false}).isActive());
  EXPECT_TRUE((TyMenuItem{.label = "x", .onSelected = [] {}}).isActive());
}

TEST(TyMenuAnimation, RevealMaths) {
  EXPECT_DOUBLE_EQ(TyMenuAnimation::panelOpacity(0), 0);
  // 0.6 is three times the progress of 0.2; by the halfway point the panel is already fully
  // opaque.
  EXPECT_NEAR(TyMenuAnimation::panelOpacity(0.2), 0.6, 1e-12);
  EXPECT_DOUBLE_EQ(TyMenuAnimation::panelOpacity(0.5), 1);
  // Five rows: starts every 0.15, each fades over 0.4.
  EXPECT_DOUBLE_EQ(TyMenuAnimation::rowOpacity(0, 5, 0), 0);
  // The last of five rows starts at 4 × 0.15 = 0.6, so at that very moment it is still clear. Its
  // fade of 0.4 then ends exactly with the whole animation at 1.
  EXPECT_DOUBLE_EQ(TyMenuAnimation::rowOpacity(4, 5, 0.6), 0);
  EXPECT_NEAR(TyMenuAnimation::rowOpacity(4, 5, 0.999999), 1, 1e-4);
  // Row 1 runs from 0.15 to 0.55, so it is complete here and partly faded in at 0.3.
  EXPECT_DOUBLE_EQ(TyMenuAnimation::rowOpacity(1, 5, 0.55), 1);
  EXPECT_GT(TyMenuAnimation::rowOpacity(1, 5, 0.3), 0);
  EXPECT_LT(TyMenuAnimation::rowOpacity(1, 5, 0.3), 1);
  // A single row has no others to wait for, so it starts at 0 and is done after 0.4.
  EXPECT_DOUBLE_EQ(TyMenuAnimation::rowOpacity(0, 1, 0.4), 1);
  EXPECT_DOUBLE_EQ(TyMenuAnimation::heightFactor(0), 0);
  EXPECT_DOUBLE_EQ(TyMenuAnimation::heightFactor(1), 1);
  EXPECT_GT(TyMenuAnimation::heightFactor(0.2), 0.6);  // fast start, slow end
}

// A press that closes a menu on its own opener would otherwise open the menu again at once. The
// memory ties the press to the closing menu, and the opener then asks whether it should refuse.
TEST(TyMenuDismissal, OnlyAPrimaryPressOnTheOpenerBlocksReopening) {
  int opener = 0, other = 0;
  const QRectF box(0, 0, 100, 30);
  struct Case {
    const char* name;
    QPointF press;
    bool primaryOnly;
    const void* asking;
    bool refused;
  };
  const Case cases[] = {
      {"primary on the opener", {10, 10}, true, &opener, true},
      {"secondary on the opener", {10, 10}, false, &opener, false},
      {"primary outside the opener", {200, 10}, true, &opener, false},
      {"primary on the opener, another asks", {10, 10}, true, &other, false},
  };
  for (const auto& c : cases) {
    TyMenuDismissal memory;
    memory.pointerDown(c.press, c.primaryOnly);
    // The order matters: the press comes first and the menu closes because of it. Closing makes a
    // record only while a press is in progress.
    memory.menuClosed(&opener, box);
    // Asking uses up the record whatever the answer is, so the second question below gets false
    // even from the opener that was just refused.
    EXPECT_EQ(memory.refuses(c.asking), c.refused) << c.name;
    EXPECT_FALSE(memory.hasRecord()) << c.name;  // taken either way
    EXPECT_FALSE(memory.refuses(&opener)) << c.name;
  }
  TyMenuDismissal memory;
  memory.pointerDown({10, 10}, true);
  memory.menuClosed(&opener, box);
  // A record left unasked must not outlive its click. After the release and a new press the same
  // opener may open its menu again.
  memory.pointerUp();
  memory.pointerDown({10, 10}, true);  // the next click
  EXPECT_FALSE(memory.refuses(&opener));
  memory.pointerUp();
  memory.menuClosed(&opener, box);  // closed with no press in progress
  EXPECT_FALSE(memory.hasRecord());
}

TEST(TyDialogRules, WidthsAndEnterRouting) {
  // A dialog keeps 48 points of the window free in each direction. 900 - 48 = 852 is less than the
  // large width of 880, so the minimum drops to 0 and the maximum to 852. At 1200 the full 880
  // fits and both limits are equal.
  EXPECT_EQ(TyDialogRules::box(TyDialogSize::large, {900, 700}).minWidth, 0);
  EXPECT_EQ(TyDialogRules::box(TyDialogSize::large, {900, 700}).maxWidth, 852);
  EXPECT_EQ(TyDialogRules::box(TyDialogSize::large, {1200, 800}).minWidth, 880);
  EXPECT_EQ(TyDialogRules::box(TyDialogSize::large, {1200, 800}).maxWidth, 880);
  // The height limit follows the same rule: 800 - 48 = 752.
  EXPECT_EQ(TyDialogRules::box(TyDialogSize::medium, {1200, 800}).maxHeight, 752);
  EXPECT_EQ(TyDialogRules::width(TyDialogSize::small), 400);
  struct Case {
    bool ready;
    TyFocusKind focus;
    bool runs;
  };
  // Enter runs the default button when the dialog is ready and the focus is nowhere or in a
  // single-line editor. A multi-line editor and a focused control keep the key for themselves.
  const Case cases[] = {{true, TyFocusKind::nothing, true},          {true, TyFocusKind::singleLineEditor, true},
                        {true, TyFocusKind::multiLineEditor, false}, {true, TyFocusKind::focusableControl, false},
                        {false, TyFocusKind::nothing, false},        {false, TyFocusKind::singleLineEditor, false}};
  for (const auto& c : cases) EXPECT_EQ(TyDialogRules::enterRunsDefault(c.ready, c.focus), c.runs) << int(c.focus);
}

TEST(TyDialogRules, PercentTextByLocaleWithTheCatalogueFallback) {
  // The wording differs on purpose from a real percent sign, so the result shows which path
  // produced it.
  const auto fallback = [](int n) { return QStringLiteral("%1 pct").arg(n); };
  struct Case {
    double p;
    QString locale, expected;
  };
  // Progress is clamped before it is formatted: 1.5 gives 100, -0.2 gives 0 and NaN counts as 0.
  // 0.456 rounds to 46, and its unknown locale goes to the fallback. German puts a no-break space
  // before the sign.
  const Case cases[] = {
      {0.45, "en", "45%"},
      {1.5, "en", "100%"},
      {std::numeric_limits<double>::quiet_NaN(), "en", "0%"},
      {-0.2, "en_US", "0%"},
      {0.456, "xx", "46 pct"},
      {0.5, "", "50 pct"},
      {0.45, "de", QStringLiteral("45\u00A0%")},
  };
  for (const auto& c : cases) EXPECT_EQ(TyDialogRules::percentText(c.p, c.locale, fallback), c.expected) << c.locale.toStdString();
  // A locale that writes the sign first still gets a number.
  EXPECT_TRUE(TyDialogRules::percentText(0.45, "tr", fallback).contains("45"));
}

TEST(CancelSignal, RunsItsCallbacksOnceInOrder) {
  CancelSignal signal;
  std::vector<int> order;
  // i is captured by value, so each callback keeps its own number; by reference all three would
  // refer to a loop variable that is gone when cancel runs.
  for (int i = 0; i < 3; ++i) signal.onCancel([&order, i] { order.push_back(i); });
  signal.cancel();
  // A second cancel must not run the callbacks again, or the list would hold six numbers.
  signal.cancel();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(signal.isCancelled());
}

TEST(ProgressDialogHandle, CancelStepsRunOnce) {
  ProgressDialogHandle handle;
  QObject owner;
  int notified = 0, cancels = 0;
  handle.listen(&owner, [&] { ++notified; });
  // An empty callback means the work cannot be cancelled, so the handle is neither marked nor are
  // its listeners told.
  handle.requestCancel({});
  EXPECT_FALSE(handle.isCancelled());  // no onCancel: nothing happens
  const auto onCancel = [&] {
    // Code run from the callback can ask the handle and already sees the cancelled state.
    EXPECT_TRUE(handle.isCancelled());  // marked before the callback
    ++cancels;
  };
  handle.requestCancel(onCancel);
  handle.requestCancel(onCancel);
  EXPECT_EQ(cancels, 1);
  // Of the three requests only the second changed anything, so listeners heard once. The two
  // updates below bring the count to 3.
  EXPECT_EQ(notified, 1);
  handle.update(0.5, QStringLiteral("Copying"));
  // Leaving out the message keeps the last one, while an empty progress does replace the 0.5.
  handle.update(std::nullopt);
  EXPECT_EQ(handle.message(), QStringLiteral("Copying"));
  EXPECT_FALSE(handle.progress());
  EXPECT_EQ(notified, 3);
}

class Toasts : public ::testing::Test {
 protected:
  // Declaration order matters: the timer source is built on the clock and the list on the timer
  // source, so each must exist before the next and is destroyed after it.
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  TyToastList list{timers};
  std::vector<int> ids() const {
    std::vector<int> out;
    for (const auto& t : list.toasts()) out.push_back(t.id);
    return out;
  }
};

TEST_F(Toasts, KeepsTheNewestThreeAndExpireAfterFiveSeconds) {
  int published = 0;
  list.setOnChanged([&](const std::vector<TyToast>&) { ++published; });
  // No time passes between the calls, so the first toast leaves because of the limit of three and
  // not because it expired.
  for (int i = 0; i < 4; ++i) list.show(QStringLiteral("t%1").arg(i));
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
  // One notification per show: pushing out the oldest toast belongs to the same change and is not
  // published separately.
  EXPECT_EQ(published, 4);
  // Stops one millisecond short of the five seconds, so the two steps together pin the exact
  // lifetime.
  timers.advance(4999ms);
  EXPECT_EQ(ids().size(), 3u);
  timers.advance(1ms);
  EXPECT_TRUE(ids().empty());
  // Ids count up from 0, and the four toasts before had 0 to 3. A late call with an old id can
  // therefore never hit a newer toast.
  EXPECT_EQ(list.show("again"), 4);  // ids are never reused
  list.dismiss(99);                   // unknown id: an equal list
  EXPECT_EQ(ids(), (std::vector<int>{4}));
}

TEST_F(Toasts, HoverPausesAndLeavingStartsAFreshLifetime) {
  const int id = list.show("hover me");
  timers.advance(3s);
  list.setHovered(id, true);
  // Far longer than the two seconds that were left, so the toast survives only because hovering
  // stopped its timer.
  timers.advance(10s);
  EXPECT_EQ(ids(), (std::vector<int>{id}));
  // The countdown starts over with the full five seconds. Had it resumed with the remaining two,
  // the check at 4999 ms would find nothing.
  list.setHovered(id, false);
  timers.advance(4999ms);
  EXPECT_EQ(ids().size(), 1u);
  timers.advance(1ms);
  EXPECT_TRUE(ids().empty());
}

TEST_F(Toasts, UndoRunsOnceAndRemovesTheToast) {
  int undone = 0;
  const int id = list.show("Moved", TyToastKind::success, [&] { ++undone; });
  list.undo(id);
  // The first undo removed the toast, so this id no longer matches anything and the callback does
  // not run twice.
  list.undo(id);
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(ids().empty());
  // Removing a toast also cancels its expiry timer, which would otherwise stay pending for a toast
  // that is gone.
  EXPECT_EQ(timers.pendingCount(), 0u);
  EXPECT_EQ(textForm(TyToastKind::error), QStringLiteral("TyToastKind.error"));
}

TEST(TyInlineEdit, CommitsOnlyAChangedTrimmedText) {
  struct Case {
    QString current, typed;
    bool save;
    std::optional<QString> submitted;
  };
  // An empty optional means there is nothing to submit. Both texts are trimmed before they are
  // compared, so typing Notes over a current text with spaces around it is no change, while a real
  // change is returned without its outer spaces.
  const Case cases[] = {
      {"Notes", "  Notes  ", true, std::nullopt},
      {"Notes", "Notes2 ", true, QStringLiteral("Notes2")},
      {"Notes", "", true, QString()},
      {"Notes", "Other", false, std::nullopt},
      {" Notes ", "Notes", true, std::nullopt},
  };
  for (const auto& c : cases) {
    TyInlineEdit edit;
    // The flag says that the text is read-only; the last check below passes true and is refused.
    ASSERT_TRUE(edit.begin(false));
    EXPECT_FALSE(edit.begin(false));  // already editing
    EXPECT_EQ(edit.finish(c.save, c.typed, c.current), c.submitted) << c.typed.toStdString();
    EXPECT_FALSE(edit.editing());
    // Enter finishes the edit and the editor then loses focus, which asks to finish a second time.
    // With no edit open that call returns nothing, so a text is not submitted twice.
    EXPECT_EQ(edit.finish(true, "late", c.current), std::nullopt);  // the focus loss after Enter
  }
  TyInlineEdit readOnly;
  EXPECT_FALSE(readOnly.begin(true));
}

TEST(TyLooks, ButtonColoursByKindAndState) {
  const FwTheme t = FwTheme::defaultLight();
  // A pressed control is normally hovered as well, so both flags are set to show that pressed
  // wins. The primary overlay below is then 0.16 and not the hover value of 0.08.
  const TyInteractionStates rest, hover{.hovered = true}, pressed{.hovered = true, .pressed = true}, off{.disabled = true};
  // As the default button even the text kind takes the filled accent look; the last checks use the
  // same kind without the flag and find a clear background.
  const auto textDefault = TyLooks::button(t, TyButtonKind::text, true, rest);
  EXPECT_EQ(textDefault.background, t.accent);
  EXPECT_EQ(textDefault.foreground, t.onAccent);
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::primary, false, pressed).overlay, t.onAccent.withAlpha(0.16));
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::primary, false, hover).overlay, t.onAccent.withAlpha(0.08));
  // fill() lays the overlay over the background, so it equals compositing the two by hand.
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::secondary, false, pressed).fill(),
            TyLooks::composite(t.text.withAlpha(0.10), t.buttonBackground));
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::secondary, false, off).background, t.buttonDisabledBackground);
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::text, false, off).background.a, 0);
  EXPECT_EQ(TyLooks::button(t, TyButtonKind::text, false, off).foreground, TyColors::disabledContent(t));
  // Compositing: an opaque overlay wins, a clear one leaves the base.
  EXPECT_EQ(TyLooks::composite(FwColor::rgb(0x112233), t.accent).argb32(), 0xFF112233u);
  EXPECT_EQ(TyLooks::composite(FwColor{0, 0, 0, 0}, t.accent).argb32(), t.accent.argb32());
}

TEST(TyLooks, IconButtonChipRadioBadgeAndField) {
  const FwTheme t = FwTheme::defaultDark();
  // Pressed outranks selected in the overlay, giving the text colour at 0.10. Selected with hover
  // gives the accent at 0.12 instead.
  EXPECT_EQ(TyLooks::iconButtonOverlay(t, {.pressed = true, .selected = true}), t.text.withAlpha(0.10));
  EXPECT_EQ(TyLooks::iconButtonOverlay(t, {.hovered = true, .selected = true}), t.accent.withAlpha(0.12));
  // For the icon colour it is disabled that outranks selected.
  EXPECT_EQ(TyLooks::iconButtonIcon(t, {.selected = true, .disabled = true}), TyColors::disabledContent(t));
  EXPECT_EQ(TyLooks::iconButtonIcon(t, {.selected = true}), t.text);
  // A disabled chip still shows that it is selected through its accent border; only the content is
  // muted. Hovering does not fill a disabled chip, as the clear fill below shows.
  const auto chip = TyLooks::filterChip(t, {.hovered = true, .selected = true, .disabled = true});
  EXPECT_EQ(chip.border, t.accent);
  EXPECT_EQ(chip.content, TyColors::disabledContent(t));
  EXPECT_EQ(TyLooks::filterChip(t, {.hovered = true, .disabled = true}).fill.a, 0);
  // Selection and the enabled state act separately: a disabled radio mutes its ring but keeps the
  // dot.
  const auto offRadio = TyLooks::radio(t, true, false);
  EXPECT_EQ(offRadio.ring, TyColors::disabledContent(t));
  EXPECT_TRUE(offRadio.dot);
  EXPECT_EQ(TyLooks::radio(t, false, true).ring, t.text);
  EXPECT_FALSE(TyLooks::radio(t, false, true).dot);
  // The limit is inclusive: 999 is still written out, and from 1000 on the text stays the same
  // however large the count is.
  for (auto [n, text] : {std::pair{0, "0"}, {999, "999"}, {1000, "999+"}, {250000, "999+"}})
    EXPECT_EQ(TyLooks::countBadgeText(n), QString::fromLatin1(text));
  EXPECT_EQ(TyLooks::textField(t, true, false, true), (TyLooks::Border{t.text, 1.5}));
  // Focus outranks the state above it, taking the border from the text colour at 1.5 to the accent
  // at 2.
  EXPECT_EQ(TyLooks::textField(t, true, true, true), (TyLooks::Border{t.accent, 2}));
  EXPECT_EQ(TyLooks::textField(t, false, false, true), (TyLooks::Border{t.outline, 1}));
  EXPECT_EQ(TyLooks::textField(t, false, false, false).width, 1);
  // A disabled field keeps the border's width of 1 and shows its state by halving the outline's
  // alpha.
  EXPECT_EQ(TyLooks::textField(t, false, false, false).color.a, t.outline.a * 0.5);
  EXPECT_EQ(TyLooks::subtleDivider(t), FwColor::lerp(t.background, t.text, 0.5).withAlpha(0.3));
}

TEST(TySystemMenu, GroupsByDividersAndKeepsOnlyActiveActions) {
  int undone = 0;
  // Mixes a leading, a doubled and a trailing divider with active, actionless, disabled and
  // provided entries. The dividers at the ends and the repeated one must not produce empty groups,
  // which leaves Undo and Redo in the first group and Cut and the provided entry in the second.
  const TySubmenu edit{.label = "Edit",
                       .items = {TyMenuDivider{}, TyMenuItem{.label = "Undo", .onSelected = [&] { ++undone; },
                                                             .shortcut = TyShortcut::primary(Qt::Key_Z)},
                                 TyMenuItem{.label = "Redo"}, TyMenuDivider{}, TyMenuDivider{},
                                 TyMenuItem{.label = "Cut", .onSelected = [] {}, .enabled = false},
                                 TyProvidedMenuItem{TyProvidedMenuItemType::services}, TyMenuDivider{}}};
  const TySystemMenu m = TySystemMenu::convert(edit);
  EXPECT_EQ(m.title, "Edit");
  ASSERT_EQ(m.groups.size(), 2u);
  ASSERT_EQ(m.groups[0].size(), 2u);
  // A system menu has one shortcut per entry, and conversion picks the Apple side of the pair.
  EXPECT_EQ(m.groups[0][0].shortcut, TyShortcut::primary(Qt::Key_Z).apple);
  ASSERT_TRUE(m.groups[0][0].action);
  // The converted entry runs the original callback, so choosing it in the system menu has the same
  // effect as in the kit's own menu.
  m.groups[0][0].action();
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(m.groups[0][1].action);  // no action: disabled
  EXPECT_FALSE(m.groups[1][0].action);  // disabled
  // A provided entry is identified by its type and has no label of its own.
  EXPECT_EQ(m.groups[1][1].provided, TyProvidedMenuItemType::services);
  EXPECT_TRUE(m.groups[1][1].label.isEmpty());
  // Without a divider all items land in a single group, which is what counts as flat.
  const TySystemMenu flat = TySystemMenu::convert({.label = "View", .items = {TyMenuItem{.label = "A"}, TyMenuItem{.label = "B"}}});
  EXPECT_TRUE(flat.isFlat());
  // A disabled submenu converts to no groups at all, though its item would otherwise have filled
  // one.
  const TySystemMenu off = TySystemMenu::convert({.label = "Off", .items = {TyMenuItem{.label = "A"}}, .enabled = false});
  EXPECT_TRUE(off.groups.empty());
  const TySystemMenu dropped = TySystemMenu::convert({.label = "W", .items = {TyProvidedMenuItem{TyProvidedMenuItemType::zoom}}},
                                                     [](TyProvidedMenuItemType) { return false; });
  EXPECT_TRUE(dropped.groups.empty());
  EXPECT_EQ(textForm(TyProvidedMenuItemType::bringAllToFront), QStringLiteral("TyProvidedMenuItemType.bringAllToFront"));
}

}  // namespace
