// The panel chrome on real input and under a manual clock: the header bar,
// the tabbed panel, the thin scrollbar, the empty state and the loading
// skeleton, with their measures as tables.
#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_skeleton_rules.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/fenwyk/ui/fw_skeleton.h"
#include "kits/tessary/ty_panel_chrome_rules.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "kits/tessary/ui/ty_tab_bar.h"
#include "kits/tessary/ui/ty_tabbed_panel.h"
#include "kit_test_window.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

using vellumo::kits::kit_test::settle;

// A left-button drag on `w` from `from` to `to`; `release` ends it.
void dragOn(QWidget* w, QPoint from, QPoint to, bool release = true) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  // A drag arrives in Qt as a move with no changed button but with the left one in the held set.
  // The event goes straight to the widget, independent of the real cursor, and its global position
  // is worked out before the widget or its window can move in response.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(w, &move);
  // Without the release the button stays down, so a caller passing false has to send the release
  // itself.
  if (release) QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// Stands for a side with no upper limit in the offered sizes below.
constexpr double kInf = FwOfferedSize::kUnbounded;

TEST(TyPanelChromeRules, SkeletonRowFactorsRepeatEverySixRows) {
  const double expected[] = {0.72, 0.5, 0.86, 0.6, 0.4, 0.78, 0.72, 0.5};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(TySkeletonListRules::widthFactor(i), expected[i]) << i;
  // 600 is a multiple of six, so a far row gets the same factor as row 0.
  EXPECT_DOUBLE_EQ(TySkeletonListRules::widthFactor(600), 0.72);
}

TEST(TyPanelChromeRules, SkeletonBlockSizeInTheOfferedSpace) {
  struct Case {
    std::optional<double> width;
    double height;
    FwOfferedSize offered;
    QSizeF expected;
  };
  // The offered space lists its smallest size first and its largest second. A wanted size is
  // clamped between them, and a missing width takes the largest unless that is unbounded.
  const Case cases[] = {
      {120.0, 10, {{0, 0}, {300, 28}}, {120, 10}},     // fits
      {500.0, 10, {{0, 0}, {300, 28}}, {300, 10}},     // clamped to the largest width
      {20.0, 10, {{40, 12}, {300, 28}}, {40, 12}},     // raised to the smallest width and height
      {std::nullopt, 10, {{0, 0}, {300, 28}}, {300, 10}},  // no width: the largest
      {std::nullopt, 10, {{50, 0}, {kInf, 28}}, {50, 10}}, // unbounded: the smallest
      {std::nullopt, 40, {{0, 0}, {300, 28}}, {300, 28}},  // height clamped
  };
  for (const Case& c : cases) EXPECT_EQ(FwSkeletonRules::blockSize(c.width, c.height, c.offered), c.expected);
}

TEST(TyPanelChromeRules, HighlightCrossesTheWholeBoxEachPeriod) {
  // At both ends of a period the band lies wholly outside the box, so the jump back from phase 1
  // to 0 is never visible.
  const auto start = FwSkeletonRules::highlightBand(0, 400);
  const auto end = FwSkeletonRules::highlightBand(1, 400);
  EXPECT_LE(start.centre + start.halfWidth, 0);  // starts beyond the left edge
  EXPECT_GE(end.centre - end.halfWidth, 400);    // ends beyond the right one
  EXPECT_LT(FwSkeletonRules::highlightBand(0.4, 400).centre, FwSkeletonRules::highlightBand(0.6, 400).centre);
}

TEST(TyPanelChromeRules, ScrollbarThumb) {
  using R = TyScrollbarRules;
  struct Case {
    double track;
    int min, max, page, value;
    std::optional<R::Thumb> expected;
  };
  // The thumb takes the visible share of the track: 400 × 400 / (400 + 400) = 200, which leaves
  // 200 to travel, so the value 200 of 400 puts it at 100. With a million to scroll the share is
  // under one point and the minimum of 18 applies, so at the end it starts at 400 - 18 = 382. On
  // the 12-point track the thumb fills everything and has nowhere to move.
  const Case cases[] = {
      {400, 0, 0, 400, 0, std::nullopt},          // nothing to scroll
      {400, 0, 400, 400, 0, R::Thumb{0, 200}},    // half the content visible
      {400, 0, 400, 400, 400, R::Thumb{200, 200}},
      {400, 0, 400, 400, 200, R::Thumb{100, 200}},
      {400, 0, 1'000'000, 400, 0, R::Thumb{0, 18}},  // never shorter than 18
      {400, 0, 1'000'000, 400, 1'000'000, R::Thumb{382, 18}},
      {12, 0, 1000, 10, 500, R::Thumb{0, 12}},    // nor longer than the track
      {400, 0, 400, 400, 900, R::Thumb{200, 200}},  // a value past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(R::thumb(c.track, c.min, c.max, c.page, c.value), c.expected) << c.track << " " << c.max << " " << c.value;
  }
  // The reverse of the thumb calculation: the thumb start 100 of 200 points of travel gives the
  // value 200 of 400. Positions beyond the track are held at the ends.
  EXPECT_EQ(R::valueAt(100, 400, 0, 400, 400), 200);
  EXPECT_EQ(R::valueAt(-50, 400, 0, 400, 400), 0);
  EXPECT_EQ(R::valueAt(900, 400, 0, 400, 400), 400);
}

class Chrome : public vellumo::kits::kit_test::KitWindowTest {
 protected:
  static std::vector<TyScrollbar*> scrollbarsOf(QWidget* area) {
    std::vector<TyScrollbar*> out;
    // Looks at direct children only and filters by type, because a scroll area also has other
    // child widgets, such as its viewport.
    for (auto* w : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* b = dynamic_cast<TyScrollbar*>(w)) out.push_back(b);
    return out;
  }
  QAccessibleInterface* a11y(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
};

TEST_F(Chrome, HeaderBarSpacingTitleAndHeight) {
  auto* bare = place(new TyHeaderBar("Backlinks"), {0, 0, 400, 44});
  auto* withLeading = place(new TyHeaderBar("Backlinks"), {0, 50, 400, 44});
  auto* back = new TyIconButton(FwIcons::close, "Back");
  back->setOnPressed([] {});
  withLeading->setLeading({back});
  auto* more = new TyIconButton(FwIcons::close, "More");
  withLeading->setTrailing({more});
  settle();
  EXPECT_EQ(bare->height(), 44);
  EXPECT_EQ(bare->leadingGap(), 0);
  EXPECT_EQ(bare->titleView()->x(), 8);  // padding only: no gap before the title
  EXPECT_EQ(withLeading->leadingGap(), 4);
  EXPECT_EQ(back->x(), 8);
  // 2 between neighbours around the 4-point gap.
  EXPECT_EQ(withLeading->titleView()->x(), back->geometry().right() + 1 + 2 + 4 + 2);
  // QRect::right() is the last pixel inside, one less than left plus width. A right padding of 8
  // therefore ends the button at 391, and the other edge checks carry the same - 1 or + 1.
  EXPECT_EQ(more->geometry().right(), 400 - 8 - 1);
  // 44 less the line of 1 leaves 43, and half of the 15 points around the 28-high button rounds
  // down to 7.
  EXPECT_EQ(back->y(), (44 - 1 - 28) / 2);  // centred above the 1-point line
  EXPECT_EQ(a11y(bare->titleView())->role(), QAccessible::Heading);
  EXPECT_EQ(a11y(bare->titleView())->text(QAccessible::Name), "Backlinks");
  // A long title is elided inside its area, never pushing the trailing view.
  withLeading->setTitle(QString(200, QLatin1Char('x')));
  settle();
  EXPECT_EQ(more->geometry().right(), 400 - 8 - 1);
  EXPECT_LT(withLeading->titleView()->geometry().right(), more->x());
}

TEST_F(Chrome, HeaderBarThatDragsTheWindowMovesIt) {
  // Uses its own top-level window, so that moving it leaves the fixture's window where it is.
  QWidget top;
  top.setGeometry(100, 100, 500, 300);
  auto* bar = new TyHeaderBar("Page", &top);
  bar->setGeometry(0, 0, 500, 44);
  bar->setDragsWindow(true);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  const QPoint before = top.pos();
  // The pointer travels (60, 30) and the window has to move by exactly that much.
  dragOn(bar, {200, 20}, {260, 50});
  EXPECT_EQ(top.pos(), before + QPoint(60, 30));

  // Dragging is off unless asked for, so the same gesture on this header leaves its window in
  // place.
  auto* still = place(new TyHeaderBar("Other"), {0, 0, 300, 44});
  const QPoint windowAt = window.pos();
  dragOn(still, {100, 20}, {150, 40});
  EXPECT_EQ(window.pos(), windowAt);
}

TEST_F(Chrome, TabbedPanelShowsTheTitleOrTheTabsAndCloses) {
  int closed = 0;
  auto* body = new QLabel("body");
  auto* panel = place(new TyTabbedPanel(body, [&] { ++closed; }), {0, 0, 320, 400});
  panel->setTitle("Properties");
  settle();
  EXPECT_EQ(panel->header()->height(), 44);
  EXPECT_TRUE(panel->titleLabel()->isVisible());
  // The label sits deeper inside the header, so its position is mapped to the panel: 8 of padding
  // and 4 more before the text.
  EXPECT_EQ(panel->titleLabel()->mapTo(panel, QPoint(0, 0)).x(), 8 + 4);
  EXPECT_EQ(body->geometry().top(), 44);
  EXPECT_EQ(body->height(), 400 - 44);
  EXPECT_EQ(panel->closeButton()->size(), QSize(28, 28));
  EXPECT_EQ(panel->closeButton()->tooltip(), "Close");
  EXPECT_EQ(panel->closeButton()->geometry().right(), 320 - 8 - 1);
  QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closed, 1);

  // The title stays set while tabs are shown; clearing the tabs at the end brings it back without
  // another setTitle.
  panel->setTabs({{"Properties", FwIcons::info, {}}, {"Comments", FwIcons::chatBubble, TyPanelTab::badgeOf(3)}});
  settle();
  TyTabBar* tabs = panel->tabBar();
  EXPECT_FALSE(panel->titleLabel()->isVisible());  // the title is ignored with tabs
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->tabCount(), 2);
  EXPECT_EQ(tabs->x(), 8);
  // bottom() is the last pixel inside, so one point goes to that and one to the header's line,
  // giving 42.
  EXPECT_EQ(tabs->geometry().bottom(), 44 - 1 - 1);  // on the bottom-left, above the line
  EXPECT_LE(tabs->geometry().right(), panel->closeButton()->x());

  // Without a selection callback a click on a tab changes nothing.
  QTest::mouseClick(tabs->tab(1), Qt::LeftButton);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  std::vector<int> picked;
  // The panel reports a click but does not select by itself. The owner has to pass the index back,
  // as this callback does, before the tab changes.
  panel->setOnSelect([&](int i) {
    picked.push_back(i);
    panel->setSelectedIndex(i);
  });
  QTest::mouseClick(tabs->tab(1), Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<int>{1});
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_TRUE(tabs->tab(1)->states().selected);

  // The inspector's tabs shrink to their icons when crowded.
  panel->resize(120, 400);
  // The new layout is not taken for granted right after the resize, so the test settles before it
  // asks which tabs are compact.
  settle();
  EXPECT_TRUE(tabs->isCompact());
  EXPECT_TRUE(tabs->tab(0)->isCompact());
  EXPECT_FALSE(tabs->tab(1)->isCompact());  // the selected one keeps its label

  panel->setTabs({});
  settle();
  EXPECT_TRUE(panel->titleLabel()->isVisible());
  EXPECT_FALSE(tabs->isVisible());
}

TEST_F(Chrome, ScrollbarThumbShowsOnScrollAndFadesAfterTwoSeconds) {
  auto* list = place(new QListWidget, {10, 10, 300, 200});
  for (int i = 0; i < 400; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
  TyScrollbar::decorate(list);
  settle();
  const auto bars = scrollbarsOf(list);
  ASSERT_EQ(bars.size(), 2u);
  // The order of the two bars is not relied on; the vertical one is picked by its orientation.
  TyScrollbar* v = bars[0]->orientation() == Qt::Vertical ? bars[0] : bars[1];
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(v->controller(), list->verticalScrollBar());
  // Over the viewport's right edge: the thumb 8 wide and 2 from the edge.
  EXPECT_EQ(v->geometry().right(), list->viewport()->geometry().right());
  ASSERT_TRUE(v->thumbRect());
  EXPECT_EQ(v->thumbRect()->width(), 8);
  // The 8-point thumb plus its distance of 2 from the edge makes up the full width.
  EXPECT_EQ(v->width(), 10);
  EXPECT_GE(v->thumbRect()->height(), 18);
  EXPECT_EQ(v->thumbOpacity(), 0);  // hidden until something scrolls

  // An angle delta of -120 is one wheel notch downwards. It goes to the viewport, where a real
  // wheel event over the rows would arrive.
  QWheelEvent wheel(QPointF(50, 50), list->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(v->thumbOpacity(), 1);
  timers.advance(1999ms);
  EXPECT_EQ(v->thumbOpacity(), 1);
  // The hold ends at exactly two seconds and the fade starts there. It is stepped separately so
  // that the next 150 ms fall inside the fade, which is over 200 ms later.
  timers.advance(1ms);
  timers.advance(150ms);
  EXPECT_GT(v->thumbOpacity(), 0);
  EXPECT_LT(v->thumbOpacity(), 1);
  timers.advance(200ms);
  EXPECT_EQ(v->thumbOpacity(), 0);

  // Dragging the thumb scrolls and keeps it shown.
  list->verticalScrollBar()->setValue(0);
  // Copies the rectangle, because the live one moves as soon as the drag scrolls the list.
  const QRectF thumb = *v->thumbRect();
  const QPoint grab = thumb.center().toPoint();
  // Keeps the button down. The 3000 ms that follow are longer than the normal hold, so the thumb
  // stays visible only because it is being dragged.
  dragOn(v, grab, grab + QPoint(0, 60), false);
  const int dragged = list->verticalScrollBar()->value();
  EXPECT_GT(dragged, 0);
  timers.advance(3000ms);
  EXPECT_EQ(v->thumbOpacity(), 1);
  QTest::mouseRelease(v, Qt::LeftButton, {}, grab + QPoint(0, 60));
  // Releasing starts the two-second hold anew; the next step then covers the whole fade.
  timers.advance(2000ms);
  timers.advance(400ms);
  EXPECT_EQ(v->thumbOpacity(), 0);
  EXPECT_TRUE(v->testAttribute(Qt::WA_TransparentForMouseEvents));  // clicks reach the rows again
}

TEST_F(Chrome, ScrollbarFadesAtOnceUnderReducedMotion) {
  FwMediaInfo::provide(&window, {.disableAnimations = true});
  auto* list = place(new QListWidget, {10, 10, 300, 200});
  for (int i = 0; i < 100; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
  TyScrollbar::decorate(list);
  settle();
  TyScrollbar* v = nullptr;
  for (auto* b : scrollbarsOf(list))
    if (b->orientation() == Qt::Vertical) v = b;
  ASSERT_NE(v, nullptr);
  // Changing the value in code shows the thumb too, so no wheel event is needed.
  list->verticalScrollBar()->setValue(10);
  EXPECT_EQ(v->thumbOpacity(), 1);
  timers.advance(2000ms);
  // With animations off the thumb is gone at the very moment the hold ends, with no fade in
  // between.
  EXPECT_EQ(v->thumbOpacity(), 0);
}

TEST_F(Chrome, EmptyStateParts) {
  auto* bare = place(new TyEmptyState("Nothing here"), {0, 0, 800, 600});
  bare->setObjectName("recent-empty");
  settle();
  EXPECT_FALSE(bare->messageLabel()->isVisible());
  EXPECT_FALSE(bare->actionsRow()->isVisible());
  EXPECT_EQ(bare->iconView(), nullptr);
  EXPECT_EQ(bare->panel()->width(), 400);
  // The 400-wide panel covers x from 200 to 599, and integer halving makes its centre 399, not
  // 400.
  EXPECT_EQ(bare->panel()->geometry().center().x(), 399);
  EXPECT_NEAR(bare->panel()->geometry().center().y(), 300, 1);
  EXPECT_EQ(bare->titleLabel()->geometry().top(), 24);
  // Hidden parts take no space and leave no gaps, so the height is the title between two paddings
  // of 24.
  EXPECT_EQ(bare->panel()->height(), 24 + bare->titleLabel()->height() + 24);
  EXPECT_EQ(a11y(bare->titleLabel())->role(), QAccessible::Heading);

  auto* full = place(new TyEmptyState("Couldn’t open the page"), {0, 0, 300, 600});
  full->setIcon(FwIcons::warning);
  full->setMessage("It may have been moved to the trash on another device. Try again later.");
  auto* retry = new TyButton("Try Again", TyButtonKind::primary);
  retry->setOnPressed([] {});
  auto* back = new TyButton("Back", TyButtonKind::secondary);
  back->setOnPressed([] {});
  full->setActions({retry, back});
  settle();
  EXPECT_EQ(full->panel()->width(), 300);  // narrower space: the panel follows
  FwIcon* icon = full->iconView();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->size(), QSize(32, 32));
  EXPECT_EQ(icon->picture().color, FwTheme::defaultLight().textSecondary);
  EXPECT_EQ(icon->geometry().top(), 24);
  // The + 1 turns the inclusive bottom into the next free pixel, so the gap itself is 12. The two
  // checks below work the same way with 8 and 16.
  EXPECT_EQ(full->titleLabel()->geometry().top(), icon->geometry().bottom() + 1 + 12);
  EXPECT_EQ(full->messageLabel()->geometry().top(), full->titleLabel()->geometry().bottom() + 1 + 8);
  EXPECT_EQ(full->actionsRow()->geometry().top(), full->messageLabel()->geometry().bottom() + 1 + 16);
  // The actions centred, 8 apart.
  EXPECT_EQ(back->x(), retry->geometry().right() + 1 + 8);
  const int left = retry->x(), right = full->actionsRow()->width() - 1 - back->geometry().right();
  // An odd number of spare pixels cannot be split evenly, so one pixel of difference is allowed.
  EXPECT_NEAR(left, right, 1);
  // A message that wraps has to get the full height its width calls for, or its last lines would
  // be cut off.
  EXPECT_GE(full->messageLabel()->height(), full->messageLabel()->heightForWidth(full->messageLabel()->width()));
}

TEST_F(Chrome, SkeletonListRowsAndLabel) {
  auto* list = place(new TySkeletonList(8), {0, 0, 300, 400});
  settle();
  // The lines get what remains of 300 after the right padding of 8 and the square's 16 with 8 on
  // either side: 260. Row 0 is then 0.72 × 260 = 187.2 wide, which is why the check allows half a
  // pixel.
  const double area = 300 - 8 - (8 + 16 + 8);
  const double factors[] = {0.72, 0.5, 0.86, 0.6, 0.4, 0.78, 0.72, 0.5};
  // Eight rows of 28 make 224, so the block starts at 88 to be centred. Inside a row the 16-point
  // square sits 6 down, half of the remaining 12.
  const int top = (400 - 8 * 28) / 2;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(list->square(i)->geometry(), QRect(8, top + i * 28 + 6, 16, 16)) << i;
    EXPECT_EQ(list->line(i)->x(), 32);
    EXPECT_EQ(list->line(i)->height(), 10);
    EXPECT_NEAR(list->line(i)->width(), area * factors[i], 0.5) << i;
  }
  EXPECT_EQ(list->skeleton()->effectiveLabel(), "Loading");
  EXPECT_EQ(a11y(list->skeleton())->text(QAccessible::Name), "Loading");

  // Even without rows the skeleton is still announced as loading, while its height hint is zero.
  auto* empty = place(new TySkeletonList(0), {0, 0, 300, 100});
  settle();
  EXPECT_EQ(empty->rowCount(), 0);
  EXPECT_EQ(empty->sizeHint().height(), 0);
  EXPECT_EQ(a11y(empty->skeleton())->text(QAccessible::Name), "Loading");
}

TEST_F(Chrome, SkeletonAnimatesOnTheKitClockAndStandsStillUnderReducedMotion) {
  auto* list = place(new TySkeletonList(3), {0, 0, 300, 100});
  settle();
  FwSkeleton* s = list->skeleton();
  ASSERT_TRUE(s->isAnimating());
  EXPECT_EQ(*s->phase(), 0);
  // Half of the 1500 ms period. The next 760 ms bring the total to 1510, just past the wrap, so
  // the phase is close to 0 again.
  timers.advance(750ms);
  EXPECT_NEAR(*s->phase(), 0.5, 0.02);
  timers.advance(760ms);  // the next period has begun
  EXPECT_LT(*s->phase(), 0.1);
  EXPECT_EQ(s->baseColor(), FwTheme::defaultLight().progressTrack);
  EXPECT_EQ(s->highlightColor(), FwTheme::defaultLight().progressTrackSoft);

  // The change reaches a running skeleton at once: it stops and has no phase at all, not a frozen
  // one.
  FwMediaInfo::provide(&window, {.disableAnimations = true});
  EXPECT_FALSE(s->isAnimating());
  EXPECT_FALSE(s->phase());
  const QImage stillA = list->grab().toImage();
  timers.advance(700ms);
  EXPECT_EQ(list->grab().toImage(), stillA);  // the blocks do not move

  FwMediaInfo::provide(&window, {.disableAnimations = false});
  ASSERT_TRUE(s->isAnimating());
  // The animation begins again from 0 and does not resume where it stopped, so 300 ms later the
  // phase is 300 / 1500 = 0.2.
  EXPECT_EQ(*s->phase(), 0);
  timers.advance(300ms);
  EXPECT_NEAR(*s->phase(), 0.2, 0.02);

  // One highlight for all blocks: the same column of the box looks the same
  // in every row's line while the band passes.
  timers.advance(450ms);
  const QImage moving = s->grab().toImage();
  // Twenty points into the line is within both compared rows, since even the shorter one takes
  // 0.72 of the width.
  const int x = list->line(0)->x() + 20;
  EXPECT_EQ(moving.pixelColor(x, list->line(0)->geometry().center().y()),
            moving.pixelColor(x, list->line(2)->geometry().center().y()));

  list->hide();
  EXPECT_FALSE(s->isAnimating());  // nothing runs while hidden
}

TEST_F(Chrome, BlockOutsideASkeletonIsStillAndLightGrey) {
  auto* block = place(new FwSkeletonBlock(40.0, 10), {10, 10, 40, 10});
  settle();
  // The block finds no skeleton around it, so it has no shared highlight to draw and falls back to
  // a fixed grey that does not come from the theme.
  EXPECT_EQ(block->skeleton(), nullptr);
  EXPECT_EQ(block->grab().toImage().pixelColor(20, 5), QColor(0xE0, 0xE0, 0xE0));
}

}  // namespace
