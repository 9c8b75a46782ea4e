/*
 * Computes month grids, day looks, tap results and slide directions from QDate values. Months are
 * compared by their first day, so any date in a month can stand for it. Only FwMonthSwipe and
 * FwMonthSlide keep state: the drag distance until end(), and the month last shown.
 */
#include "kits/fenwyk/fw_date.h"

#include <cmath>

namespace vellumo::kits {

QDate FwDate::monthStart(QDate date) { return QDate(date.year(), date.month(), 1); }

QDate FwDate::weekStart(QDate date, FwWeekFirstDay first) {
  const int weekday = date.dayOfWeek();  // 1 Monday .. 7 Sunday
  // A Wednesday (3) goes back 2 days to Monday or 3 to Sunday; for a Sunday start, 7 % 7 leaves a
  // Sunday where it is.
  return date.addDays(first == FwWeekFirstDay::monday ? -(weekday - 1) : -(weekday % 7));
}

QDate FwDate::addMonths(QDate monthFirst, int offset) { return monthStart(monthFirst).addMonths(offset); }

FwMonthGrid FwMonthGrid::of(QDate month, FwWeekFirstDay first) {
  const QDate firstDay = FwDate::monthStart(month);
  const QDate start = FwDate::weekStart(firstDay, first);
  const int lead = int(start.daysTo(firstDay));
  // Adding 6 rounds up to whole weeks: 6 leading days and 30 in the month give 42 / 7 = 6.
  return {start, (lead + firstDay.daysInMonth() + 6) / 7};
}

QString FwMonthGrid::viewKey(QDate month) {
  return QStringLiteral("fw-month-calendar-%1-%2").arg(month.year()).arg(month.month());
}

FwDayTap fwDayTap(QDate tapped, QDate selected, QDate month) {
  const QDate m = FwDate::monthStart(tapped);
  const bool otherMonth = m != FwDate::monthStart(month);
  FwDayTap tap;
  // Tapping the selected day within the shown month gives no feedback, yet the day is still
  // returned as selected.
  tap.feedback = tapped != selected || otherMonth;
  if (otherMonth) tap.monthChanged = m;
  tap.selected = tapped;
  return tap;
}

FwDayLook fwDayLook(QDate day, QDate selected, QDate today, QDate month) {
  // Tested first, so a selected day is never dimmed and its box wins over today's.
  if (day == selected) return {FwDayLook::Box::selected, false};
  const bool dimmed = FwDate::monthStart(day) != FwDate::monthStart(month);
  return {day == today ? FwDayLook::Box::today : FwDayLook::Box::none, dimmed};
}

bool fwShowsTodayButton(bool hasOnToday, QDate selected, QDate month, QDate today) {
  return hasOnToday && (selected != today || FwDate::monthStart(month) != FwDate::monthStart(today));
}

int FwMonthSwipe::end() {
  const double d = distance_;
  // Cleared before any return, so the next drag starts from zero. A distance of 40 gives -1, -36
  // gives 1 and 35 gives 0.
  distance_ = 0;
  if (d == 0 || std::abs(d) < kThreshold) return 0;
  return d > 0 ? -1 : 1;
}

bool FwMonthSlide::show(QDate month) {
  const QDate first = FwDate::monthStart(month);
  // The first month is only recorded: there is no earlier one to slide from.
  if (!shown_.isValid()) {
    shown_ = first;
    return false;
  }
  if (first == shown_) return false;
  direction_ = first > shown_ ? FwSlideDirection::forward : FwSlideDirection::backward;
  shown_ = first;
  return true;
}

QString fwCapitalizeFirst(const QString& text) {
  if (text.isEmpty()) return text;
  const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                             ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                             : char32_t(text.at(0).unicode());
  const int width = first > 0xFFFF ? 2 : 1;
  // The upper-case form can be longer than the original, as "ß" becomes "SS", so the rest is cut
  // by the source width in UTF-16 units.
  return QString::fromUcs4(&first, 1).toUpper() + text.mid(width);
}

}  // namespace vellumo::kits
