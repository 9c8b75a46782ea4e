// FwDate and the month calendar's rules, on plain calendar dates.
//
// Everything here is QDate arithmetic: a date never passes through a time of
// day, so a day on which the clock changes is as long as any other.
#pragma once
#include <QtCore/QDate>
#include <QtCore/QString>
#include <optional>

namespace vellumo::kits {

enum class FwWeekFirstDay { monday, sunday };
enum class FwMonthCalendarView { month };
QString textForm(FwWeekFirstDay day);

namespace FwDate {
QDate monthStart(QDate date);
// The first day of the week holding `date`.
QDate weekStart(QDate date, FwWeekFirstDay first);
// The first day of the month `offset` months from `monthFirst`'s month.
QDate addMonths(QDate monthFirst, int offset);
}  // namespace FwDate

// The days one month shows: whole weeks from the week start of the 1st.
struct FwMonthGrid {
  QDate start;
  int weeks = 0;

  static constexpr double kRowHeight = 46;
  static FwMonthGrid of(QDate month, FwWeekFirstDay first);
  int dayCount() const { return weeks * 7; }
  QDate day(int index) const { return start.addDays(index); }
  double height() const { return weeks * kRowHeight; }
  // "fw-month-calendar-" + year + "-" + month.
  static QString viewKey(QDate month);
};

// What a tap on a day asks of the calendar's owner, in order.
struct FwDayTap {
  bool feedback = false;
  std::optional<QDate> monthChanged;
  QDate selected;
};
FwDayTap fwDayTap(QDate tapped, QDate selected, QDate month);

// How a day cell is drawn: its box (selected, today or none) and whether it
// is dimmed (outside the shown month and not selected).
struct FwDayLook {
  enum class Box { selected, today, none };
  Box box = Box::none;
  bool dimmed = false;
  friend bool operator==(const FwDayLook&, const FwDayLook&) = default;
};
FwDayLook fwDayLook(QDate day, QDate selected, QDate today, QDate month);

// True when the header shows the today button.
bool fwShowsTodayButton(bool hasOnToday, QDate selected, QDate month, QDate today);

// The horizontal swipe over the weekday row and grid.
class FwMonthSwipe {
 public:
  static constexpr double kThreshold = 36;
  void start() { distance_ = 0; }
  void cancel() { distance_ = 0; }
  void update(double dx) { distance_ += dx; }
  // The month offset the finished drag asks for: -1 (rightward), +1 or 0.
  int end();

 private:
  double distance_ = 0;
};

enum class FwSlideDirection { forward, backward };

// Remembers the shown month and which way the grid slides on a change.
class FwMonthSlide {
 public:
  // Returns true when the month changed.
  bool show(QDate month);
  FwSlideDirection direction() const { return direction_; }

 private:
  QDate shown_;
  FwSlideDirection direction_ = FwSlideDirection::forward;
};

// `text` with its first code point upper-cased.
QString fwCapitalizeFirst(const QString& text);

}  // namespace vellumo::kits
