// FwMonthCalendar: one month as a grid of days under a header that moves
// between months; the owner keeps the dates and rebuilds the calendar from
// its callbacks. A month change slides the new grid in; a horizontal swipe
// of 36 points or more over the weekday row or grid moves a month.
#pragma once
#include <QtCore/QDate>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <functional>

#include "kits/fenwyk/fw_date.h"
#include "kits/fenwyk/ui/fw_animator.h"

namespace vellumo::kits {

class FwIconButton;
class FwMonthGridView;

struct FwMonthCalendarParams {
  QDate month, selected, today;
  std::function<void(QDate)> onDateSelected;
  std::function<void(QDate)> onMonthChanged;
  std::function<void()> onToday;  // empty: no today button
  FwWeekFirstDay firstDayOfWeek = FwWeekFirstDay::monday;
  FwMonthCalendarView view = FwMonthCalendarView::month;
};

class FwMonthCalendar final : public QWidget {
 public:
  explicit FwMonthCalendar(QWidget* parent = nullptr);
  void build(FwMonthCalendarParams params);

  const FwMonthCalendarParams& params() const { return params_; }
  FwMonthGridView* grid() const { return grid_; }
  bool showsTodayButton() const;
  FwIconButton* backButton() const { return back_; }
  FwIconButton* forwardButton() const { return forward_; }
  FwIconButton* todayButton() const { return today_; }
  QString title() const { return title_; }
  // Moves by `offset` months as the header buttons and swipes do.
  void moveMonths(int offset);
  void tapDay(QDate day);
  // Places the header buttons and the grid at the current height.
  void relayout();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  FwMonthCalendarParams params_;
  FwMonthSlide slide_;
  QString title_;
  FwIconButton* back_;
  FwIconButton* forward_;
  FwIconButton* today_;
  FwMonthGridView* grid_;
};

// The weekday row and the days, with the slide between months.
class FwMonthGridView final : public QWidget {
 public:
  explicit FwMonthGridView(FwMonthCalendar* calendar);
  void show(const FwMonthGrid& grid, QDate month, bool slide, FwSlideDirection direction);
  const FwMonthGrid& monthGrid() const { return grid_; }
  QString viewKeyOfGrid() const { return FwMonthGrid::viewKey(month_); }
  bool isSliding() const { return slide_.isRunning(); }
  bool isFading() const { return fade_.isRunning(); }
  double gridHeight() const { return height_; }
  FwMonthCalendar* calendar() const { return calendar_; }
  // The centre of a day's box, for taps.
  QPointF dayCentre(int index) const;
  // A day's whole cell, which takes its taps; the day under a point or -1.
  QRectF dayRect(int index) const;
  int dayAt(QPointF p) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintGrid(QPainter& p, const FwMonthGrid& grid, QDate month, double dx, bool fading);
  FwMonthCalendar* calendar_;
  FwMonthGrid grid_;
  QDate month_;
  FwMonthGrid oldGrid_;
  QDate oldMonth_;
  FwSlideDirection direction_ = FwSlideDirection::forward;
  FwAnimator slide_;
  FwAnimator resize_;
  // The day boxes fade from the previous selection and today over 150 ms.
  FwAnimator fade_;
  QDate shownSelected_, shownToday_, fadeSelected_, fadeToday_;
  double height_ = 0, heightFrom_ = 0, heightTo_ = 0;
  FwMonthSwipe swipe_;
  QPointF pressAt_;
  double lastX_ = 0;
  bool pressed_ = false, dragging_ = false;
};

}  // namespace vellumo::kits
