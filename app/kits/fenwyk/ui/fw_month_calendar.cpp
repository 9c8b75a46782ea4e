/*
 * Shows a month under a header and turns taps, swipes and header buttons into callbacks, without
 * changing the dates itself. The owner answers with build(), which stores the parameters and hands
 * the new grid to FwMonthGridView::show(). That view compares it with what it showed before and
 * starts a slide, a height change or a fade. Height flows back the other way: each resize tick
 * makes the calendar lay itself out again from the grid's size hint.
 */
#include "kits/fenwyk/ui/fw_month_calendar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_calendar_texts.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_month_grid_accessible.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"

namespace vellumo::kits {
namespace {

constexpr double kHeader = 36;
// In the calendar's coordinates: the grid view starts at 44, and its first day row at 44 + 18 =
// 62.
constexpr double kWeekdayTop = kHeader + 8;
constexpr double kWeekdayRow = 16;
constexpr double kGridTop = kWeekdayRow + 2;  // inside the grid view
// Shared by the slide and the height change, so that both keep the same pace when a month with
// another number of weeks comes in.
constexpr std::chrono::milliseconds kSlide{250};
constexpr CubicBezier kSlideCurve{0.215, 0.61, 0.355, 1.0};
constexpr double kDragSlop = 6;

}  // namespace

FwMonthCalendar::FwMonthCalendar(QWidget* parent) : QWidget(parent) {
  const FenwykTexts& texts = FenwykTexts::of(parent);
  back_ = new FwIconButton(FwIcons::chevronLeft, texts.previousMonth(), [this] { moveMonths(-1); },
                           FwButtonSizeType::xxs, false, this);
  forward_ = new FwIconButton(FwIcons::chevronRight, texts.nextMonth(), [this] { moveMonths(1); },
                              FwButtonSizeType::xxs, false, this);
  today_ = new FwIconButton(FwIcons::calendarToday, texts.today(), [this] {
    FwFeedback::selectionClick();
    if (params_.onToday) params_.onToday();
  }, FwButtonSizeType::xxs, false, this);
  grid_ = new FwMonthGridView(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
}

// The order matters: show() reads the selected day and today back from params_, direction() is
// read after slide_.show() has seen the month, and relayout() needs the height that the grid's
// show() may have set.
void FwMonthCalendar::build(FwMonthCalendarParams params) {
  params_ = std::move(params);
  const QDate month = FwDate::monthStart(params_.month);
  const bool changed = slide_.show(month);
  title_ = FwCalendarTexts::monthTitle(month, FwCalendarTexts::localeAt(this));
  setAccessibleLabel(this, title_);
  grid_->show(FwMonthGrid::of(month, params_.firstDayOfWeek), month, changed, slide_.direction());
  today_->setVisible(showsTodayButton());
  relayout();
  updateGeometry();
  update();
}

bool FwMonthCalendar::showsTodayButton() const {
  return fwShowsTodayButton(bool(params_.onToday), params_.selected, params_.month, params_.today);
}

// Only reports the wanted month. params_.month stays as it is until the next build(), so two calls
// without a rebuild between them report the same month.
void FwMonthCalendar::moveMonths(int offset) {
  const QDate next = FwDate::addMonths(params_.month, offset);
  FwFeedback::selectionClick();
  if (params_.onMonthChanged) params_.onMonthChanged(next);
}

void FwMonthCalendar::tapDay(QDate day) {
  const FwDayTap tap = fwDayTap(day, params_.selected, params_.month);
  if (tap.feedback) FwFeedback::selectionClick();
  // Copies: the callbacks may rebuild this calendar.
  auto onMonthChanged = params_.onMonthChanged;
  auto onDateSelected = params_.onDateSelected;
  // The month goes out before the day. The tap was worked out beforehand, so a rebuild in the
  // first callback does not alter the day reported by the second.
  if (tap.monthChanged && onMonthChanged) onMonthChanged(*tap.monthChanged);
  if (onDateSelected) onDateSelected(tap.selected);
}

QSize FwMonthCalendar::sizeHint() const {
  return {7 * 44, int(kWeekdayTop + grid_->sizeHint().height())};
}

// Runs on resizes and on every tick of the grid's height animation. The today button is placed
// from the forward button's new position, so that one moves first. Setting an unchanged fixed
// height causes no further resize, which ends the round trip through resizeEvent().
void FwMonthCalendar::relayout() {
  back_->move(0, 0);
  forward_->move(width() - forward_->width(), 0);
  today_->move(forward_->x() - 12 - today_->width(), 0);
  grid_->setGeometry(0, int(kWeekdayTop), width(), grid_->sizeHint().height());
  setFixedHeight(int(kWeekdayTop) + grid_->sizeHint().height());
}

void FwMonthCalendar::resizeEvent(QResizeEvent*) { relayout(); }

void FwMonthCalendar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double left = back_->width() + 8;
  // The title may use the today button's place while that button is hidden.
  const double right = (today_->isVisible() ? today_->x() : forward_->x()) - 8;
  const FwTextStyle style = FwText::baseTextStyle(this).withSize(16).withWeight(600).withColor(FwTheme::of(this).text);
  fwDrawText(p, QRectF(left, 0, right - left, kHeader), title_, style);
}

FwMonthGridView::FwMonthGridView(FwMonthCalendar* calendar)
    : QWidget(calendar), calendar_(calendar), slide_(this), resize_(this), fade_(this) {
  FwMonthGridAccessible::install();
  setCursor(Qt::PointingHandCursor);
  slide_.onTick = [this](double) { update(); };
  fade_.onTick = [this](double) { update(); };
  // The animated height reaches the calendar through sizeHint(), which relayout() reads; going
  // from 200 to 240, a t of 0.5 gives 220.
  resize_.onTick = [this](double t) {
    height_ = heightFrom_ + (heightTo_ - heightFrom_) * t;
    calendar_->relayout();
    update();
  };
}

// Compares the incoming state with the shown one before overwriting it. A different month can
// slide, while a new selection or today within the same month fades.
void FwMonthGridView::show(const FwMonthGrid& grid, QDate month, bool slide, FwSlideDirection direction) {
  const bool sameMonth = month == month_;
  const QDate wasSelected = shownSelected_;
  // On the first show month_ is still invalid and there is no outgoing grid to slide away.
  if (!sameMonth && slide && month_.isValid()) {
    oldGrid_ = grid_;
    oldMonth_ = month_;
    direction_ = direction;
    slide_.start(kSlide, kSlideCurve);
  }
  const QDate selected = calendar_->params().selected, today = calendar_->params().today;
  if (sameMonth && (selected != shownSelected_ || today != shownToday_)) {
    fadeSelected_ = shownSelected_;
    fadeToday_ = shownToday_;
    fade_.start(std::chrono::milliseconds(150), CubicBezier::linear());
  }
  shownSelected_ = selected;
  shownToday_ = today;
  const bool weeksChanged = grid.weeks != grid_.weeks;
  grid_ = grid;
  month_ = month;
  setViewKey(this, FwMonthGrid::viewKey(month));
  // Zero means nothing was shown yet, so the first height is taken at once without animation.
  if (height_ == 0) {
    height_ = grid.height();
  } else if (weeksChanged && !resize_.isRunning()) {
    heightFrom_ = height_;
    heightTo_ = grid.height();
    resize_.start(kSlide, kSlideCurve);
  } else if (weeksChanged) {
    // A resize under way keeps its start and its clock and only gets a new target, so it still
    // ends at the latest height.
    heightTo_ = grid.height();
  }
  update();
  // Comes last because the announcement reads monthGrid(), which must already be the new one.
  FwMonthGridAccessible::announce(this, !sameMonth, wasSelected, selected);
}

// Rounded up so that a fractional height in mid-animation does not cut off the last row.
QSize FwMonthGridView::sizeHint() const { return {7 * 44, int(std::ceil(kGridTop + height_))}; }

QPointF FwMonthGridView::dayCentre(int index) const {
  const double col = width() / 7.0;
  // The 2 is the gap above a box and 18 half its side of 36, matching the box in paintGrid(). At
  // width 308, index 9 lies in column 2 of the second row, so x is 88 + 22 = 110.
  return {col * (index % 7) + col / 2, kGridTop + (index / 7) * FwMonthGrid::kRowHeight + 2 + 18};
}

QRectF FwMonthGridView::dayRect(int index) const {
  const double col = width() / 7.0;
  return {col * (index % 7), kGridTop + (index / 7) * FwMonthGrid::kRowHeight, col, FwMonthGrid::kRowHeight};
}

int FwMonthGridView::dayAt(QPointF p) const {
  // Without this check a small negative quotient would truncate to row 0, and the weekday row
  // would take taps for the first week.
  if (p.y() < kGridTop) return -1;
  const int row = int((p.y() - kGridTop) / FwMonthGrid::kRowHeight);
  // A point exactly on the right edge computes as column 7 and is clamped into the last one.
  const int col = std::clamp(int(p.x() / (width() / 7.0)), 0, 6);
  return row < grid_.weeks ? row * 7 + col : -1;
}

void FwMonthGridView::paintGrid(QPainter& p, const FwMonthGrid& grid, QDate month, double dx, bool fading) {
  const FwTheme theme = FwTheme::of(this);
  const double col = width() / 7.0;
  const FwTextStyle number = FwText::baseTextStyle(this).withSize(16).withWeight(700);
  struct Colors {
    FwColor box, text;
  };
  auto colorsOf = [&](const FwDayLook& look) {
    // Dimming applies to the day text and the today box; a selected day keeps its full colours.
    const double fade = look.dimmed ? 0.35 : 1.0;
    const FwColor dayText = theme.calendarDayText.withAlpha(theme.calendarDayText.a * fade);
    switch (look.box) {
      case FwDayLook::Box::selected: return Colors{theme.calendarSelectedBackground, theme.calendarSelectedText};
      case FwDayLook::Box::today:
        return Colors{theme.calendarHighlight.withAlpha(theme.calendarHighlight.a * fade), dayText};
      case FwDayLook::Box::none: break;
    }
    // The highlight at zero alpha rather than another transparent colour, so a fade to or from the
    // today box changes its opacity without shifting its hue.
    return Colors{theme.calendarHighlight.withAlpha(0), dayText};
  };
  // Without a fade t is 1, and the previous look is not worked out at all.
  const double t = fading ? fade_.value() : 1.0;
  for (int i = 0; i < grid.dayCount(); ++i) {
    const QDate day = grid.day(i);
    Colors c = colorsOf(fwDayLook(day, shownSelected_, shownToday_, month));
    if (t < 1) {
      const Colors from = colorsOf(fwDayLook(day, fadeSelected_, fadeToday_, month));
      c = {FwColor::lerp(from.box, c.box, t), FwColor::lerp(from.text, c.text, t)};
    }
    const QRectF box(dx + col * (i % 7) + (col - 36) / 2, kGridTop + (i / 7) * FwMonthGrid::kRowHeight + 2, 36, 36);
    if (c.box.a > 0) fwFillRounded(p, box, 10, c.box);
    fwDrawText(p, box, QString::number(day.day()), number.withColor(c.text));
  }
}

void FwMonthGridView::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const std::string locale = FwCalendarTexts::localeAt(this);
  const double col = width() / 7.0;
  const FwTextStyle weekday = FwText::baseTextStyle(this).withSize(11).withColor(theme.calendarDayText.withAlpha(0.6));
  for (int i = 0; i < 7; ++i)
    fwDrawText(p, QRectF(col * i, 0, col, kWeekdayRow), FwCalendarTexts::weekdayLetter(grid_.day(i), locale), weekday);
  // The letters above are drawn first and stay still; the grids that follow are confined to the
  // area below them.
  p.setClipRect(QRectF(0, kGridTop, width(), height() - kGridTop));
  if (slide_.isRunning()) {
    // The linear value is needed because the curve is applied by hand, forwards for the incoming
    // grid and backwards for the outgoing one. Going forward at width 308, the new grid moves from
    // 308 to 0 while the old one moves from 0 to -308.
    const double t = slide_.linearValue();
    const double sign = direction_ == FwSlideDirection::forward ? 1 : -1;
    const double in = sign * width() * (1 - kSlideCurve.transform(t));
    const double out = -sign * width() * (1 - kSlideCurve.transform(1 - t));
    paintGrid(p, oldGrid_, oldMonth_, out, false);
    paintGrid(p, grid_, month_, in, false);
  } else {
    paintGrid(p, grid_, month_, 0, fade_.isRunning());
  }
}

void FwMonthGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  pressAt_ = event->position();
  lastX_ = pressAt_.x();
}

void FwMonthGridView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  if (!dragging_ && std::abs(event->position().x() - pressAt_.x()) >= kDragSlop) {
    dragging_ = true;
    swipe_.start();
    // The first update carries the whole way from the press, so the slop is not lost: a press at
    // 100 with moves to 104, 108 and 115 sends 8 and then 7.
    swipe_.update(event->position().x() - pressAt_.x());
  } else if (dragging_) {
    swipe_.update(event->position().x() - lastX_);
  }
  lastX_ = event->position().x();
}

void FwMonthGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    // Once a drag has begun the release never counts as a tap, even if the swipe yields no month.
    if (const int offset = swipe_.end()) calendar_->moveMonths(offset);
    return;
  }
  if (slide_.isRunning()) return;  // the outgoing grid takes no taps
  const int index = dayAt(event->position());
  if (index >= 0) calendar_->tapDay(grid_.day(index));
}

}  // namespace vellumo::kits
