// The rules of the rows, the menu button and the tab bar without widgets:
// fills, the form row's layouts, the spoken label and press point, tab
// widths, the compact decision, revealing a tab and the arrows the bar takes.
#include <gtest/gtest.h>

#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_row_rules.h"
#include "kits/tessary/ty_tab_bar_rules.h"

using namespace vellumo::kits;

namespace {

TEST(TyListRowRules, SelectedBeatsPressedBeatsHovered) {
  const FwTheme& t = FwTheme::defaultLight();
  struct Case {
    TyInteractionStates s;
    FwColor want;
  };
  const Case cases[] = {
      {{.hovered = true, .pressed = true, .selected = true}, TyColors::accentOverlay(t)},
      {{.pressed = true, .selected = true}, TyColors::accentOverlay(t)},
      {{.hovered = true, .pressed = true}, TyColors::pressedOverlay(t)},
      {{.hovered = true}, TyColors::hoverOverlay(t)},
      {{.focused = true}, FwColor{0, 0, 0, 0}},
      {{}, FwColor{0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(TyListRowRules::fill(t, c.s), c.want);
  EXPECT_EQ(TyListRowRules::minHeight(false), 32);
  EXPECT_EQ(TyListRowRules::minHeight(true), 44);
}

TEST(TyFormRowLayout, BreakpointWidthsAndHeights) {
  // A label that needs more lines as its column narrows.
  const auto label = [](double w) { return w >= 200 ? 20.0 : w >= 100 ? 40.0 : 60.0; };
  struct Case {
    double width;
    bool trailing, expands;
    QSizeF control;
    bool sideBySide;
    QRectF labelBox, controlBox;
    double height;
  };
  const Case cases[] = {
      // Exactly 440 is wide: the 220 label column, then the control centre-left.
      {440, false, false, {120, 32}, true, {0, 10, 220, 20}, {236, 4, 120, 32}, 40},
      // Just below stacks: label, 8, control.
      {439.9, false, false, {120, 32}, false, {0, 4, 439.9, 20}, {0, 32, 120, 32}, 68},
      // A control that expands fills the area after the label column.
      {600, false, true, {100, 32}, true, {0, 10, 220, 20}, {236, 4, 364, 32}, 40},
      // Trailing: at most half the width, at the row's end; the label takes the rest.
      {600, true, false, {400, 30}, true, {0, 9, 284, 20}, {300, 4, 300, 30}, 38},
      {600, true, false, {52, 24}, true, {0, 8, 532, 20}, {548, 6, 52, 24}, 36},
      {440, true, false, {52, 24}, true, {0, 8, 372, 20}, {388, 6, 52, 24}, 36},
      // Narrow: a two-line label, then the expanding control across the width.
      {150, true, true, {52, 24}, false, {0, 4, 150, 40}, {0, 52, 150, 24}, 80},
      // A huge width counts as wide.
      {1e9, false, false, {120, 32}, true, {0, 10, 220, 20}, {236, 4, 120, 32}, 40},
  };
  for (const auto& c : cases) {
    const auto r = TyFormRowLayout::compute(c.width, {c.control, c.expands}, c.trailing, label);
    SCOPED_TRACE(c.width);
    EXPECT_EQ(r.sideBySide, c.sideBySide);
    EXPECT_EQ(r.label, c.labelBox);
    EXPECT_EQ(r.control, c.controlBox);
    EXPECT_DOUBLE_EQ(r.height, c.height);
  }
  // A tall label in the wide form: the row grows, both are centred.
  const auto tall = TyFormRowLayout::compute(500, {{52, 24}, false}, false, [](double) { return 80.0; });
  EXPECT_DOUBLE_EQ(tall.height, 88);
  EXPECT_EQ(tall.label, QRectF(0, 4, 220, 80));
  EXPECT_EQ(tall.control, QRectF(236, 32, 52, 24));
}

TEST(TyMenuButtonRules, SpokenLabelAndPressPoint) {
  EXPECT_EQ(TyMenuButtonRules::semanticLabel("Ana Lima", "ana@example.org"), "Ana Lima, ana@example.org");
  EXPECT_EQ(TyMenuButtonRules::semanticLabel("Ana Lima", ""), "Ana Lima");
  EXPECT_EQ(TyMenuButtonRules::pressPosition(QRectF(100, 50, 200, 40)), QPointF(100, 90));
  EXPECT_EQ(TyMenuButtonRules::pressPosition(std::nullopt), QPointF(0, 0));
  EXPECT_EQ(TyDisclosureRules::chevronTurns(true), -0.25);
  EXPECT_EQ(TyDisclosureRules::chevronTurns(false), 0);
}

TEST(TyTabBarRules, TabWidthsAndNaturalWidth) {
  struct Case {
    TyTabMeasure m;
    bool compact;
    double width;
  };
  const Case cases[] = {
      {{50, false, std::nullopt}, false, 70},   // insets and the label
      {{50, true, std::nullopt}, false, 92},    // + icon 16 and gap 6
      {{50, true, 7.0}, false, 105},            // + 6 and the badge
      {{50, true, std::nullopt}, true, 36},     // compact: the icon alone
      {{50, true, 7.0}, true, 49},              // compact keeps its badge
      {{50, false, std::nullopt}, true, 70},    // without an icon the label stays
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TyTabBarRules::tabWidth(c.m, c.compact), c.width);
  const std::vector<TyTabMeasure> three{{50, true, std::nullopt}, {40, false, std::nullopt}, {30, true, 7.0}};
  EXPECT_DOUBLE_EQ(TyTabBarRules::naturalWidth(three), 92 + 60 + 85 + 2 * 2);
  EXPECT_DOUBLE_EQ(TyTabBarRules::naturalWidth({}), 0);
  EXPECT_DOUBLE_EQ(TyTabBarRules::naturalWidth({{50, false, std::nullopt}}), 70);
}

TEST(TyTabBarRules, CompactOnlyWhenAskedAllHaveIconsAndTheyDoNotFit) {
  const std::vector<TyTabMeasure> icons{{50, true, std::nullopt}, {50, true, std::nullopt}};  // natural 186
  const std::vector<TyTabMeasure> oneBare{{50, true, std::nullopt}, {50, false, std::nullopt}};
  EXPECT_FALSE(TyTabBarRules::isCompact(true, icons, 186));  // fits exactly
  EXPECT_TRUE(TyTabBarRules::isCompact(true, icons, 185.9));
  EXPECT_FALSE(TyTabBarRules::isCompact(false, icons, 10));
  EXPECT_FALSE(TyTabBarRules::isCompact(true, oneBare, 10));
  EXPECT_TRUE(TyTabBarRules::tabIsCompact(true, false, true));
  EXPECT_FALSE(TyTabBarRules::tabIsCompact(true, true, true));  // the selected tab keeps its label
  EXPECT_FALSE(TyTabBarRules::tabIsCompact(true, false, false));
  EXPECT_FALSE(TyTabBarRules::tabIsCompact(false, false, true));
}

TEST(TyTabBarRules, RevealScrollsMinimallyAndAlignsAWideTabToItsStart) {
  struct Case {
    double offset, start, end, want;
  };
  // A view of 200 over 1000 of content.
  const Case cases[] = {
      {0, 50, 150, 0},       // already visible
      {0, 250, 350, 150},    // past the end: its end at the view's end
      {400, 100, 180, 100},  // before the start: its start at the view's start
      {0, 300, 700, 300},    // wider than the view: aligned to its start
      {0, 900, 1000, 800},
      {0, 950, 1100, 800},   // clamped to the content
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TyTabBarRules::revealOffset(c.offset, 200, 1000, c.start, c.end), c.want);
}

TEST(TyTabBarRules, ArrowsWithoutModifiersOnly) {
  using A = TyTabBarRules::Arrow;
  EXPECT_EQ(TyTabBarRules::arrowFor(Qt::Key_Right, false, false, false, false), A::next);
  EXPECT_EQ(TyTabBarRules::arrowFor(Qt::Key_Left, false, false, false, false), A::previous);
  EXPECT_EQ(TyTabBarRules::arrowFor(Qt::Key_Up, false, false, false, false), A::none);
  for (int m = 1; m < 16; ++m)
    EXPECT_EQ(TyTabBarRules::arrowFor(Qt::Key_Right, m & 1, m & 2, m & 4, m & 8), A::none) << m;
}

}  // namespace
