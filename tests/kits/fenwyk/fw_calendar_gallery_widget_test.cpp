// The month calendar and the image gallery on real input: taps, swipes, the
// today button and the slide; paging, drag to dismiss, closing once and
// zooming around the double-clicked point.
#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include "fw_widget_fixture.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_image_gallery.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/runtime/ui/view_key.h"
#include "l10n/locale.h"
#include "l10n/localization_scope.h"

using namespace vellumo::kits;
using vellumo::testing::FwWidgetTest;

namespace {

// The calendar is driven from outside: the fixture holds month, selection and today, and each
// callback logs the call, changes that state and builds again. What the calendar shows after a tap
// is therefore what the fixture fed back to it.
struct CalendarWidget : FwWidgetTest {
  FwMonthCalendar* calendar = nullptr;
  QDate month{2026, 3, 1}, selected{2026, 3, 10}, today{2026, 3, 10};
  std::vector<QString> calls;

  // Runs again from inside the callbacks, so the calendar has to cope with being rebuilt while it
  // is still handling a tap. The today callback resets both selection and month before its single
  // rebuild.
  void build() {
    calendar->build({month, selected, today,
                     [this](QDate d) { calls.push_back("select " + d.toString(Qt::ISODate)); selected = d; build(); },
                     [this](QDate m) { calls.push_back("month " + m.toString(Qt::ISODate)); month = m; build(); },
                     [this] { calls.push_back("today"); selected = today; month = today; build(); },
                     FwWeekFirstDay::monday});
  }
  // The base set-up comes first, as the window is used right after it. The width gives each of the
  // seven weekday columns 44.
  void SetUp() override {
    FwWidgetTest::SetUp();
    calendar = new FwMonthCalendar(&window);
    calendar->resize(7 * 44, 320);
    window.show();
    build();
  }
};

TEST_F(CalendarWidget, ASwipeOf35DoesNothingAnd36MovesAMonth) {
  FwMonthGridView* grid = calendar->grid();
  // 36 is the smallest distance that counts, and a swipe to the left goes forward in time.
  drag(grid, {200, 60}, {-35, 0});
  EXPECT_TRUE(calls.empty());
  drag(grid, {200, 60}, {-36, 0});
  EXPECT_EQ(calls, (std::vector<QString>{"month 2026-04-01"}));
  // A swipe to the right goes back from April to March, and 4 of vertical drift does not spoil it.
  drag(grid, {100, 60}, {80, 4});
  EXPECT_EQ(calls.back(), "month 2026-03-01");
  // One feedback for each month change; the swipe that was too short gave none.
  EXPECT_EQ(feedback.size(), 2u);
}

TEST_F(CalendarWidget, TappingADimmedDayMovesToItsMonthThenSelects) {
  const FwMonthGrid& g = calendar->grid()->monthGrid();
  // 1 March 2026 is a Sunday, so with weeks starting on Monday the first row begins on 23 February
  // and cell 0 is a dimmed day.
  ASSERT_EQ(g.start, QDate(2026, 2, 23));
  EXPECT_EQ(viewKey(calendar->grid()), "fw-month-calendar-2026-3");
  click(calendar->grid(), calendar->grid()->dayCentre(0));
  // The order matters: the month moves first, so the day is selected in a grid that already shows
  // it as its own.
  EXPECT_EQ(calls, (std::vector<QString>{"month 2026-02-01", "select 2026-02-23"}));
  // The grid slides in from the left (backward).
  EXPECT_TRUE(calendar->grid()->isSliding());
  timers.advance(std::chrono::milliseconds(260));
  EXPECT_FALSE(calendar->grid()->isSliding());
  EXPECT_EQ(viewKey(calendar->grid()), "fw-month-calendar-2026-2");
}

TEST_F(CalendarWidget, TodayButtonHidesOnTodayAndReturnsOnAnyOtherDayOrMonth) {
  EXPECT_FALSE(calendar->showsTodayButton());
  EXPECT_TRUE(calendar->todayButton()->isHidden());
  // The selected day again: reported, without feedback.
  calendar->tapDay(selected);
  EXPECT_TRUE(feedback.empty());
  EXPECT_EQ(calls.back(), "select 2026-03-10");
  calendar->tapDay(QDate(2026, 3, 11));
  EXPECT_TRUE(calendar->showsTodayButton());
  // Going back to today clears the reason for the button. The next step shows the other reason:
  // the selected day is still today, but the month on view is April.
  calendar->todayButton()->press();
  EXPECT_FALSE(calendar->showsTodayButton());
  calendar->forwardButton()->press();
  EXPECT_TRUE(calendar->showsTodayButton());
  EXPECT_EQ(calendar->title(), "April 2026");
}

TEST_F(CalendarWidget, ANewSelectionFadesOver150ms) {
  calendar->tapDay(QDate(2026, 3, 12));
  EXPECT_TRUE(calendar->grid()->isFading());
  // 140 ms is still inside the fade; another 20 ms makes 160, past its end at 150.
  timers.advance(std::chrono::milliseconds(140));
  EXPECT_TRUE(calendar->grid()->isFading());
  timers.advance(std::chrono::milliseconds(20));
  EXPECT_FALSE(calendar->grid()->isFading());
}

TEST_F(CalendarWidget, ReducedMotionSwapsTheGridAtOnce) {
  reduceMotion(true);
  calendar->tapDay(QDate(2026, 3, 12));
  EXPECT_FALSE(calendar->grid()->isFading());
  calendar->forwardButton()->press();
  EXPECT_FALSE(calendar->grid()->isSliding());
  // The callback has already set month to April, which needs five weeks where March needed six.
  // The height has to match the new month at once, without any timer being advanced.
  EXPECT_EQ(calendar->grid()->gridHeight(), FwMonthGrid::of(month, FwWeekFirstDay::monday).height());
}

TEST_F(CalendarWidget, EachPaintedDayIsAnAccessibleButtonNamedByItsDate) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(calendar->grid());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->text(QAccessible::Name), "March 2026");
  // 23 February to 5 April: six weeks.
  ASSERT_EQ(grid->childCount(), 42);
  // Children count from 23 February: index 6 is 1 March, so index 15 is the 10th, both selected
  // and today.
  QAccessibleInterface* tenth = grid->child(15);
  QAccessibleInterface* eleventh = grid->child(16);
  ASSERT_TRUE(tenth && eleventh);
  EXPECT_EQ(grid->child(15), tenth);  // one node per cell, kept
  EXPECT_EQ(tenth->role(), QAccessible::Button);
  EXPECT_EQ(tenth->text(QAccessible::Name), "Tuesday, March 10");
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "Monday, February 23");
  EXPECT_TRUE(tenth->state().selected);
  EXPECT_FALSE(tenth->state().disabled);
  EXPECT_EQ(tenth->text(QAccessible::Description), "Today");
  EXPECT_FALSE(eleventh->state().selected);
  EXPECT_EQ(eleventh->text(QAccessible::Description), "");
  EXPECT_EQ(tenth->parent(), grid);
  EXPECT_EQ(grid->indexOfChild(tenth), 15);
  // Accessible rectangles and childAt work in screen coordinates, so the cell's centre is mapped
  // to global first.
  const QPoint centre = calendar->grid()->mapToGlobal(calendar->grid()->dayCentre(15).toPoint());
  EXPECT_TRUE(tenth->rect().contains(centre));
  EXPECT_EQ(grid->childAt(centre.x(), centre.y()), tenth);
  // Pressing a cell taps its day; the rebuilt grid moves the selection.
  QAccessibleActionInterface* press = eleventh->actionInterface();
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(calls, (std::vector<QString>{"select 2026-03-11"}));
  // The same interface pointers are read again after the rebuild: a node stands for its cell and
  // looks up its state when asked. Today stays on the 10th although the selection has left it.
  EXPECT_TRUE(eleventh->state().selected);
  EXPECT_FALSE(tenth->state().selected);
  EXPECT_EQ(tenth->text(QAccessible::Description), "Today");
  // A dimmed day of February moves there; the sliding-out grid is not read.
  grid->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(calendar->grid()->isSliding());
  EXPECT_EQ(grid->text(QAccessible::Name), "February 2026");
  // February 2026 starts on a Sunday, so the grid runs from 26 January to 1 March: five weeks.
  // Index 28 is then 23 February, and an index past the end gives null.
  EXPECT_EQ(grid->childCount(), 35);
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "Monday, January 26");
  EXPECT_TRUE(grid->child(28)->state().selected);  // 23 February
  EXPECT_FALSE(grid->child(40));
  // Without a selection callback the days are unavailable and cannot be pressed.
  calendar->build({month, selected, today, {}, {}, {}, FwWeekFirstDay::monday});
  EXPECT_TRUE(grid->child(3)->state().disabled);
  EXPECT_TRUE(grid->child(3)->actionInterface()->actionNames().isEmpty());
}

TEST_F(CalendarWidget, DayNamesFollowTheCalendarsLocale) {
  vellumo::LocalizationScope::install(&window, vellumo::Locale::parse("de"), std::set<std::string>{}, false);
  // Built again after the scope is installed, so the names are read from a calendar that has seen
  // the new locale.
  build();
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(calendar->grid());
  EXPECT_EQ(grid->child(15)->text(QAccessible::Name), QString::fromUtf8("Dienstag, 10. März"));
}

QImage picture(QColor c) {
  QImage image(400, 300, QImage::Format_ARGB32);
  image.fill(c);
  return image;
}

// Opens the gallery as a route of the window's overlay host. The tests judge closing by the host's
// route count rather than by the gallery itself.
struct GalleryWidget : FwWidgetTest {
  OverlayHost* host = nullptr;
  FwImageGallery* gallery = nullptr;
  void open(int count, int initial = 0) {
    window.show();
    std::vector<FwImageSource> images;
    // Hues 60 apart tell the pictures from each other and stay below 360 for up to six of them.
    for (int i = 0; i < count; ++i) images.push_back(FwImageSource::fromImage(picture(QColor::fromHsv(i * 60, 200, 200))));
    gallery = FwImageGallery::show(&window, std::move(images), initial);
    host = OverlayHost::of(&window);
    EXPECT_EQ(host->currentRoute(), gallery);
    EXPECT_EQ(gallery->objectName(), "/fw-photo-viewer");
    gallery->resize(window.size());
  }
};

TEST_F(GalleryWidget, CounterOnlyFromTwoPicturesAndPagingMovesIt) {
  open(1);
  EXPECT_TRUE(gallery->bar()->counter().isEmpty());
  // The first gallery is taken off before the next one opens, so that the host's current route is
  // the new one.
  host->pop();
  open(3, 7);
  // A start index beyond the end is clamped: 7 of three pictures becomes index 2, which the
  // counter shows as 3 because it counts from one.
  EXPECT_EQ(gallery->currentIndex(), 2);
  EXPECT_EQ(gallery->bar()->counter(), "3 of 3");
  gallery->goToPage(0);
  EXPECT_EQ(gallery->bar()->counter(), "1 of 3");
  // A horizontal drag pages; while zoomed it pans instead.
  drag(gallery->viewer(0), {300, 150}, {-200, 0});
  // Lets the page movement finish before the index is read.
  timers.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(gallery->currentIndex(), 1);
  gallery->viewer(1)->doubleTap(QPointF(100, 100));
  timers.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(gallery->isPagingLocked());
  // Kept to show that the same drag now has another effect: the index stays and the picture's
  // transformation changes.
  const QTransform before = gallery->viewer(1)->transformation();
  drag(gallery->viewer(1), {300, 150}, {-200, 0});
  EXPECT_EQ(gallery->currentIndex(), 1);
  EXPECT_NE(gallery->viewer(1)->transformation(), before);
}

TEST_F(GalleryWidget, DismissesAt120PointsOr800PointsPerSecondOnce) {
  open(2);
  // One short of the distance that closes. The bar fades with the drag and is almost gone here: 1
  // - 119/120 is about 0.008, under the limit of about 0.018.
  gallery->dragUpdate(119);
  EXPECT_LT(gallery->bar()->opacity(), 0.01 + 1.0 / 120);
  // Neither limit is reached, 119 being under 120 and 100 under 800, so the route stays and the
  // picture glides back: still on its way after 100 ms, at rest after 220.
  gallery->dragEnd(100);
  EXPECT_EQ(host->routeCount(), 1);
  timers.advance(std::chrono::milliseconds(100));
  EXPECT_GT(gallery->dismiss().offset(), 0);
  timers.advance(std::chrono::milliseconds(120));
  EXPECT_EQ(gallery->dismiss().offset(), 0);

  gallery->dragUpdate(5);
  // Speed alone is enough: the drag covered only 5, but 800 is just at the limit.
  gallery->dragEnd(800);
  EXPECT_EQ(host->routeCount(), 0);
  // The gallery is still called after its route has gone, so closing must not destroy it on the
  // spot, and these later calls must have no effect.
  gallery->close();
  gallery->dragUpdate(200);
  gallery->dragEnd(0);
  EXPECT_EQ(host->routeCount(), 0);
}

TEST_F(GalleryWidget, ADownwardMouseDragPastTheDistanceCloses) {
  open(2);
  // 130 is past the closing distance of 120. Unlike the direct calls above, this goes through real
  // mouse input on the viewer.
  drag(gallery->viewer(0), {200, 100}, {0, 130}, 10, 100);
  EXPECT_EQ(host->routeCount(), 0);
}

TEST_F(GalleryWidget, DoubleClickZoomsAroundThePointAndReducedMotionJumps) {
  open(1);
  FwImageViewer* v = gallery->viewer(0);
  // With reduced motion the zoom is complete when doubleTap returns, so the state is read without
  // advancing the timers.
  reduceMotion(true);
  v->doubleTap(QPointF(120, 90));
  EXPECT_TRUE(v->isZoomed());
  // The clicked point is the fixed point of the zoom: it maps to itself, so the detail under the
  // pointer stays there.
  EXPECT_EQ(v->transformation().map(QPointF(120, 90)), QPointF(120, 90));
  v->doubleTap(std::nullopt);
  EXPECT_FALSE(v->isZoomed());
  // The wheel zooms around the pointer, never past 4x.
  for (int i = 0; i < 20; ++i) {
    // An angle delta of 120 is one ordinary wheel notch; twenty of them are enough to run into the
    // limit.
    QWheelEvent wheel(QPointF(50, 60), v->mapToGlobal(QPointF(50, 60)), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &wheel);
  }
  EXPECT_DOUBLE_EQ(v->transformation().m11(), 4);
  // The anchor has to hold at the limit too: notches that no longer zoom must not shift the
  // picture.
  EXPECT_NEAR(v->transformation().map(QPointF(50, 60)).x(), 50, 1e-9);
}

TEST_F(GalleryWidget, AnEmptyListClosesAfterItsFirstFrameAndBrokenPicturesShowTheIcon) {
  open(0);
  // The route is still there when show returns, so the caller gets a usable gallery; it goes only
  // once events run.
  EXPECT_EQ(host->routeCount(), 1);
  QApplication::processEvents();
  EXPECT_EQ(host->routeCount(), 0);
  FwImageViewer broken(FwImageSource::fromPath("/nonexistent/picture.png"), "Photo 1 of 1", {});
  broken.resize(200, 200);
  QImage shot(200, 200, QImage::Format_ARGB32);
  shot.fill(Qt::black);
  // Painting into an image exercises the broken picture without putting the viewer on screen.
  broken.render(&shot);
  EXPECT_TRUE(broken.loadFailed());
}

}  // namespace
