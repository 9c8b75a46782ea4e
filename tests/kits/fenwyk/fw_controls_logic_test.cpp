// The rules of the smaller controls: the categories row's sweep direction,
// the number field's pattern formatter, flag text pieces, the gallery's
// drag to dismiss and zoom, the chooser's rows, the colour surfaces' pointer
// mapping and the enlarged hit area.
#include <gtest/gtest.h>

#include "kits/fenwyk/fw_categories_selection.h"
#include "kits/fenwyk/fw_color_chooser_layout.h"
#include "kits/fenwyk/fw_color_surfaces.h"
#include "kits/fenwyk/fw_flag_text_pieces.h"
#include "kits/fenwyk/fw_gallery_logic.h"
#include "kits/fenwyk/fw_pattern_formatter.h"
#include "kits/fenwyk/fw_toolbar_items.h"

using namespace vellumo::kits;

namespace {

// Tests the decisions behind the smaller controls as plain calls, without showing a window. Inputs
// and expected results mostly stand in tables, and many rows sit right at a limit, one step either
// side of it. The categories selection and the gallery's dismiss object remember earlier calls, so
// the order of steps matters for them. The others compute their answer from the arguments alone.
const QStringList kTabs{"HEX", "RGB", "HSB", "HSL"};

TEST(FwCategoriesSelection, FirstBuildJumpsAndSingleMovesSweepTowardTheNewChip) {
  FwCategoriesSelection s;
  // There is no earlier selection to move from, so the row jumps to the chip instead of animating.
  auto scroll = s.build(kTabs, {2});
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->index, 2);
  EXPECT_FALSE(scroll->animated);

  // The steps run on one object, and each is judged against the one before: 2 to 3 sweeps right, 3
  // to 0 left. A scroll is asked for only when exactly one chip enters.
  const struct { std::vector<int> selected; FwTagSweep sweep; std::optional<int> scrollTo; } steps[] = {
      {{3}, FwTagSweep::toRight, 3},    {{0}, FwTagSweep::toLeft, 0},
      {{1, 2}, FwTagSweep::toLeft, std::nullopt},  // two changed at once: direction kept
      {{1}, FwTagSweep::toLeft, std::nullopt},     // one left, none entered
      {{2}, FwTagSweep::toRight, 2},
  };
  for (const auto& step : steps) {
    scroll = s.build(kTabs, step.selected);
    EXPECT_EQ(s.sweep(), step.sweep);
    EXPECT_EQ(scroll.has_value(), step.scrollTo.has_value());
    if (scroll) {
      EXPECT_EQ(scroll->index, *step.scrollTo);
      EXPECT_TRUE(scroll->animated);
    }
  }
  // New labels: stored again, direction kept, a jump to the lone selection.
  scroll = s.build({"A", "B"}, {0});
  // The lone selection went from 2 to 0, which would sweep left within one set of labels; the new
  // labels keep the last direction.
  EXPECT_EQ(s.sweep(), FwTagSweep::toRight);
  ASSERT_TRUE(scroll);
  EXPECT_FALSE(scroll->animated);
}

// The answer is true exactly when both arguments agree, entering with right or leaving with left,
// so the two chips of a move always get opposite sides.
TEST(FwCategoriesSelection, ChipsFillFromTheSideTheMoveComesFrom) {
  // Moving right: the new chip fills from its left, the old empties to its right.
  EXPECT_TRUE(fwSweepFromLeft(true, FwTagSweep::toRight));
  EXPECT_FALSE(fwSweepFromLeft(false, FwTagSweep::toRight));
  EXPECT_FALSE(fwSweepFromLeft(true, FwTagSweep::toLeft));
  EXPECT_TRUE(fwSweepFromLeft(false, FwTagSweep::toLeft));
}

TEST(FwPatternFormatter, NumberFieldTakesUpToFourDigitsWithinTheMaximum) {
  // An edit is taken whole or refused whole, in which case the earlier text returns. 256 is above
  // the maximum and "02550" has five digits, while "0255" passes on both counts. Empty text passes
  // so that the field can be cleared, and digits outside 0 to 9 do not count.
  const FwPatternFormatter f255 = FwPatternFormatter::digits(255);
  const struct { const char* before; const char* typed; const char* kept; } cases[] = {
      {"25", "255", "255"}, {"25", "256", "25"},  {"025", "0255", "0255"}, {"0255", "02550", "0255"},
      {"", "-", ""},        {"1", "1.", "1"},     {"1", "1,5", "1"},       {"25", "", ""},
      {"2", " 2", "2"},     {"2", "٢", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(f255.format(c.before, c.typed), QString::fromUtf8(c.kept)) << c.typed;
  EXPECT_EQ(FwPatternFormatter::digits(359).format("36", "360"), "36");
  EXPECT_EQ(FwPatternFormatter::digits(359).format("35", "359"), "359");
  // A pattern allowing decimals reads "," as ".".
  const FwPatternFormatter decimals(QStringLiteral("[0-9]*[.,]?[0-9]*"), 10);
  // Read as 9.5 this is within 10, and the comma stays as typed; 10.5 is above it and is refused.
  EXPECT_EQ(decimals.format("9", "9,5"), "9,5");
  EXPECT_EQ(decimals.format("9", "10,5"), "9");
}

TEST(FwFlagText, SplitsAtEveryBrazilFlag) {
  // The flag is two code points, the regional indicators B and R. The Belgian flag below begins
  // with the same B, so matching the first alone would split it wrongly.
  const QString flag = QString::fromUtf8("\U0001F1E7\U0001F1F7");
  // There is one more piece than there are flags, with empty pieces kept, so each gap between
  // neighbours marks one flag. Dropping the empty ones would lose flags at the ends or side by
  // side.
  const struct { QString text; QStringList pieces; } cases[] = {
      {"Made with care", {"Made with care"}},
      {flag, {"", ""}},
      {flag + flag, {"", "", ""}},
      {"From " + flag + " with love " + flag, {"From ", " with love ", ""}},
      {QString::fromUtf8("\U0001F1E7\U0001F1EA"), {QString::fromUtf8("\U0001F1E7\U0001F1EA")}},  // Belgium
  };
  for (const auto& c : cases) EXPECT_EQ(fwFlagTextPieces(c.text), c.pieces);
  // The size is 2 and 1.4 times the given 12.
  EXPECT_EQ(fwFlagPictureSize(12), QSizeF(24, 16.8));
}

TEST(FwGalleryDismiss, ClosesAtTheDistanceOrTheSpeedAndSnapsBackOtherwise) {
  // Both limits are inclusive: a distance of 120 or a speed of 800 closes. At rest even a fast
  // release does nothing, and 50 followed by -80 stops at 0 instead of going to -30.
  const struct { std::vector<double> drags; double speed; bool reduced; FwGalleryDismiss::Release release; } cases[] = {
      {{119}, 100, false, FwGalleryDismiss::Release::snapBack},
      {{120}, 0, false, FwGalleryDismiss::Release::close},
      {{60, 60}, 0, false, FwGalleryDismiss::Release::close},
      {{5}, 800, false, FwGalleryDismiss::Release::close},
      {{5}, 799, false, FwGalleryDismiss::Release::snapBack},
      {{}, 5000, false, FwGalleryDismiss::Release::nothing},
      {{-40}, 5000, false, FwGalleryDismiss::Release::nothing},  // never above rest
      {{50, -80}, 0, false, FwGalleryDismiss::Release::nothing},
      {{119}, 0, true, FwGalleryDismiss::Release::resetAtOnce},
  };
  for (const auto& c : cases) {
    FwGalleryDismiss d;
    // Drags add up, so two of 60 reach the closing distance together.
    for (double dy : c.drags) d.dragUpdate(dy);
    EXPECT_GE(d.offset(), 0);
    EXPECT_EQ(d.dragEnd(c.speed, c.reduced), c.release);
    // With reduced motion the release itself puts the offset back, with no ticks to wait for.
    if (c.release == FwGalleryDismiss::Release::resetAtOnce) { EXPECT_EQ(d.offset(), 0); }
  }
  FwGalleryDismiss d;
  d.dragUpdate(60);
  // Half of the closing distance, 60 / 120, leaves the bar half visible, and it already ignores
  // input.
  EXPECT_DOUBLE_EQ(d.barOpacity(), 0.5);
  EXPECT_FALSE(d.barTakesInput());
  ASSERT_EQ(d.dragEnd(0, false), FwGalleryDismiss::Release::snapBack);
  // The tick takes progress from 0 to 1, measured from the offset at release: 60 x (1 - 0.25) =
  // 45.
  d.snapBackTick(0.25);
  EXPECT_DOUBLE_EQ(d.offset(), 45);
  d.snapBackTick(1);
  EXPECT_EQ(d.offset(), 0);
  EXPECT_TRUE(d.barTakesInput());
  // Close is asked for once.
  EXPECT_TRUE(d.requestClose());
  EXPECT_FALSE(d.requestClose());
}

TEST(FwGalleryZoom, DoubleTapKeepsTheTappedPointAndZoomedNeedsMoreThan1_01) {
  const QSizeF viewer(400, 300);
  // Without a tap position the centre of the viewer, (200, 150), is the point that stays in place.
  for (auto tap : {std::optional<QPointF>(QPointF(100, 80)), std::optional<QPointF>()}) {
    const QTransform t = fwDoubleTapTarget(false, tap, viewer);
    const QPointF p = tap.value_or(QPointF(200, 150));
    EXPECT_EQ(t.map(p), p);
    EXPECT_DOUBLE_EQ(t.m11(), 2.5);
    // Scaling by 2.5 moves x = 100 to 250, so a shift of -150 brings it back under the finger.
    EXPECT_DOUBLE_EQ(t.dx(), -1.5 * p.x());
    EXPECT_TRUE(fwIsZoomed(t));
  }
  // A double tap while zoomed returns to the plain view, wherever the tap lands.
  EXPECT_TRUE(fwDoubleTapTarget(true, QPointF(1, 1), viewer).isIdentity());
  // The limit itself does not count as zoomed, and a larger scale on one axis is enough to count.
  EXPECT_FALSE(fwIsZoomed(QTransform::fromScale(1.01, 1.01)));
  EXPECT_TRUE(fwIsZoomed(QTransform::fromScale(1.0, 1.02)));
  EXPECT_DOUBLE_EQ(fwLerpTransform(QTransform(), QTransform::fromScale(3, 3), 0.5).m22(), 2);
  // A scale of 6 is cut to the maximum of 4.
  EXPECT_DOUBLE_EQ(fwClampZoom(QTransform::fromScale(6, 6), {0, 0}).m11(), 4);
  EXPECT_EQ(fwGalleryStartPage(7, 3), 2);
  EXPECT_EQ(fwGalleryStartPage(-1, 3), 0);
  // With no pages the result is 0 and not -1, which limiting to the last index alone would give.
  EXPECT_EQ(fwGalleryStartPage(4, 0), 0);
}

std::vector<QString> keys(const FwChooserSection& s) {
  std::vector<QString> out;
  for (const auto& item : s.items) out.push_back(item.key);
  return out;
}

TEST(FwColorChooserLayout, TheFourLayoutsPlaceNoneFirstAndTheTileLast) {
  const FwColor red = FwColor::rgb(0xFF0000), blue = FwColor::rgb(0x0000FF);
  // With neither recent nor favourite colours only the button remains, even though a colour is
  // chosen.
  EXPECT_TRUE(FwColorChooserLayout::of(red, {}, {}).chooseButtonOnly());

  auto recent = FwColorChooserLayout::of(red, {red}, {});
  // An assertion that stops the test, because the lines after it index into the sections.
  ASSERT_EQ(recent.sections.size(), 1u);
  EXPECT_EQ(recent.sections[0].title, FwChooserSection::Title::recentlyUsed);
  EXPECT_EQ(keys(recent.sections[0]), (std::vector<QString>{"fw-color-chooser-none", "fw-color-chooser-recent-#FF0000",
                                                             "fw-color-chooser-more"}));

  auto favs = FwColorChooserLayout::of(std::nullopt, {}, {blue});
  ASSERT_EQ(favs.sections.size(), 1u);
  EXPECT_EQ(favs.sections[0].title, FwChooserSection::Title::favorites);
  EXPECT_EQ(favs.sections[0].gapAbove, 0);
  EXPECT_EQ(keys(favs.sections[0]), (std::vector<QString>{"fw-color-chooser-none",
                                                           "fw-color-chooser-favorite-#0000FF", "fw-color-chooser-more"}));
  // No colour chosen means that the "none" entry is the selected one.
  EXPECT_TRUE(favs.sections[0].items[0].selected);

  // With two sections, "none" opens only the first and the "more" tile closes only the second. The
  // gap belongs to the second, since the first has nothing above it.
  auto both = FwColorChooserLayout::of(blue, {red}, {blue});
  ASSERT_EQ(both.sections.size(), 2u);
  EXPECT_EQ(keys(both.sections[0]), (std::vector<QString>{"fw-color-chooser-none", "fw-color-chooser-recent-#FF0000"}));
  EXPECT_EQ(keys(both.sections[1]), (std::vector<QString>{"fw-color-chooser-favorite-#0000FF", "fw-color-chooser-more"}));
  EXPECT_EQ(both.sections[1].gapAbove, 8);
  EXPECT_FALSE(both.sections[0].items[0].selected);
  EXPECT_TRUE(both.sections[1].items[0].selected);
}

TEST(FwColorChooserLayout, SelectionComparesWithTheColourMadeOpaque) {
  const FwColor halfRed = FwColor::fromArgb32(0x80FF0000u);
  EXPECT_TRUE(FwColorChooserLayout::isSelected(FwColor::rgb(0xFF0000), halfRed));
  // Only the current colour is made opaque, not the entry, so a translucent entry does not match
  // even itself.
  EXPECT_FALSE(FwColorChooserLayout::isSelected(halfRed, halfRed));
  EXPECT_FALSE(FwColorChooserLayout::isSelected(FwColor::rgb(0xFF0000), std::nullopt));
}

TEST(FwColorSurfaces, PointerStepsAndHandlesMapAsDrawn) {
  const FwHsvColor base{1, 210, 0.5, 0.5};
  // The area is 300 wide and 200 high, and value runs upwards: y = 0 gives 1 and y = 200 gives 0.
  // Points outside are limited to the nearest edge, so (-40, 260) gives 0 and 0.
  const struct { QPointF p; double s, v; } picks[] = {
      {{0, 200}, 0, 0}, {{300, 0}, 1, 1}, {{150, 100}, 0.5, 0.5}, {{-40, 260}, 0, 0}, {{900, -5}, 1, 1}};
  for (const auto& c : picks) {
    const FwHsvColor out = FwColorSurfaces::areaPick(base, c.p, 300);
    EXPECT_DOUBLE_EQ(out.saturation, c.s);
    EXPECT_DOUBLE_EQ(out.value, c.v);
    EXPECT_EQ(out.hue, 210);
  }
  // The right end stops just short of 360, which would be the same red as the left end.
  EXPECT_DOUBLE_EQ(FwColorSurfaces::huePick(300, 300), 359.9);
  EXPECT_DOUBLE_EQ(FwColorSurfaces::huePick(-3, 300), 0);
  // Steps of value stop at 0 and 1, whereas hue goes round: 0 - 5 gives 355 and 358 + 5 gives 3.
  EXPECT_DOUBLE_EQ(FwColorSurfaces::areaStep({1, 0, 0.2, 0.98}, 1).value, 1);
  EXPECT_DOUBLE_EQ(FwColorSurfaces::areaStep({1, 0, 0.2, 0.03}, -1).value, 0);
  EXPECT_DOUBLE_EQ(FwColorSurfaces::hueStep(0, -1), 355);
  EXPECT_DOUBLE_EQ(FwColorSurfaces::hueStep(358, 1), 3);
  // Full saturation and value lie at (300, 0), and the handle's position is that point less 13 on
  // both axes. It may therefore be negative.
  EXPECT_EQ(FwColorSurfaces::areaHandle({1, 0, 1, 1}, 300), QPointF(287, -13));
  const FwTheme& light = FwTheme::defaultLight();
  EXPECT_EQ(FwColorSurfaces::previewTextColor(FwColor::rgb(0xFFFFFF), light).argb32(), 0xFF222222u);
  EXPECT_EQ(FwColorSurfaces::previewTextColor(FwColor::rgb(0x000000), light).argb32(), 0xFFFFFFFFu);
}

TEST(FwHitPadding, SmallButtonsGrowToFortyEightPoints) {
  // The missing size is split between two sides: (48 - 36) / 2 = 6, and 6.5 for 35. At 48 nothing
  // is added, nor when the second argument is false; the third set to true drops the first and
  // third values.
  EXPECT_EQ(fwHitPadding(36, true, false), (FwHitPadding{6, 6, 6, 6}));
  EXPECT_EQ(fwHitPadding(36, true, true), (FwHitPadding{0, 6, 0, 6}));
  EXPECT_EQ(fwHitPadding(48, true, false), FwHitPadding{});
  EXPECT_EQ(fwHitPadding(36, false, false), FwHitPadding{});
  EXPECT_EQ(fwHitPadding(35, true, false), (FwHitPadding{6.5, 6.5, 6.5, 6.5}));
}

}  // namespace

namespace {

TEST(FwToolbarItems, OuterEdgesGetTheWiderPadding) {
  // A lone item is both first and last, so it gets the wider 14.5 on both sides.
  EXPECT_EQ(fwToolbarPadding(fwToolbarPosition(0, 1)), (FwToolbarPadding{14.5, 14.5}));
  const FwToolbarPadding three[] = {{14.5, 9.5}, {9.5, 9.5}, {9.5, 14.5}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fwToolbarPadding(fwToolbarPosition(i, 3)), three[i]) << i;
}

TEST(FwToolbarItems, LabelsComeFromTheItemOrItsType) {
  EXPECT_EQ(fwToolbarLabel({{}, FwToolbarItemType::copy, std::nullopt}), "Copy");
  EXPECT_EQ(fwToolbarLabel({{}, FwToolbarItemType::cut, std::nullopt}), "Cut");
  EXPECT_EQ(fwToolbarLabel({{}, FwToolbarItemType::remove, std::nullopt}), "DELETE");
  // The custom type has no label of its own, so without one from the item the text is empty.
  EXPECT_EQ(fwToolbarLabel({{}, FwToolbarItemType::custom, std::nullopt}), "");
  EXPECT_EQ(fwToolbarLabel({{}, FwToolbarItemType::paste, QString("Insert")}), "Insert");
}

TEST(FwToolbarItems, EditorsOfferWhatTheirStateAllowsAndObscuredTextNeverCopies) {
  using T = FwToolbarItemType;
  // The second flag takes away cut and paste, and the third takes away cut and copy but leaves
  // paste. The first row has neither set and offers all four.
  const struct { FwEditorState state; std::vector<T> actions; } cases[] = {
      {{true, false, false, true, false}, {T::cut, T::copy, T::paste, T::selectAll}},
      {{false, false, false, false, false}, {T::selectAll}},
      {{false, false, false, false, true}, {}},
      {{true, true, false, true, false}, {T::copy, T::selectAll}},
      {{true, false, true, true, false}, {T::paste, T::selectAll}},
  };
  // Compares whole lists, so the order of the actions counts as well as their presence.
  for (const auto& c : cases) EXPECT_EQ(fwEditorActions(c.state), c.actions);
}

}  // namespace
