// DateEditorState: what the date editor holds and does without its widgets:
// the start and end, whether the value has a time and an end, the relative
// "today" of templates, the day the calendar shows and moves with the keys,
// and the typed time. Every change answers what is to be reported to the
// change callback. Local days and times are those of the given time zone.
//
//   DateEditorState s(property, value, zone, clock.now());
//   s.pickDay(QDate(2026, 3, 3), now);   // -> report of the new value
#pragma once

#include <QtCore/QDate>
#include <QtCore/QTimeZone>

#include <chrono>
#include <optional>
#include <string>

#include "model/collections/property_def.h"
#include "model/properties/property_value.h"

namespace vellumo {

using DateInstant = DateValue::Instant;

// What a change reports: nothing, a value, or none (the value is cleared).
struct DateReport {
  bool reported = false;
  std::optional<DateValue> value;
  static DateReport none() { return {}; }
  static DateReport of(std::optional<DateValue> value) { return {true, std::move(value)}; }
};

struct TypedTime {
  int hour = 0, minute = 0;
  friend bool operator==(const TypedTime&, const TypedTime&) = default;
};
// 9, 9:30, 9h30, 9.30, 9 : 5, 9h, 930, 0930; hours to 23, minutes to 59.
std::optional<TypedTime> parseTypedTime(const std::string& text);
// Only digits, ":", "h", "." and spaces can be typed into the time field.
std::string timeFieldCharacters(const std::string& text);

enum class CalendarMove { left, right, up, down, pageUp, pageDown };
// Calendar arithmetic on the day; a month move keeps the day, clamped to the
// length of the month.
QDate movedDay(QDate day, CalendarMove move);

// Midnight UTC of a calendar day (a value without time).
DateInstant dayInstant(QDate day);
// The calendar day a date-only value holds.
QDate storedDay(DateInstant instant);
// The local calendar day of an instant.
QDate localDay(DateInstant instant, const QTimeZone& zone);
// The instant of a local day and time.
DateInstant localInstant(QDate day, int hour, int minute, const QTimeZone& zone);

class DateEditorState {
 public:
  DateEditorState(const PropertyDef& property, const std::optional<DateValue>& value, QTimeZone zone,
                  DateInstant now);

  const std::optional<DateInstant>& start() const { return start_; }
  const std::optional<DateInstant>& end() const { return end_; }
  bool hasTime() const { return hasTime_; }
  bool hasEnd() const { return hasEnd_; }
  bool relativeToday() const { return relativeToday_; }
  bool editingEnd() const { return editingEnd_ && start_; }
  QDate focusedDay() const { return focusedDay_; }
  QDate shownMonth() const { return shownMonth_; }
  bool timeInvalid() const { return timeInvalid_; }
  // What the time field shows: the active date's local "HH:mm".
  const std::string& timeFieldText() const { return timeText_; }
  // The end while it is edited and exists, else the start.
  std::optional<DateInstant> active() const;
  // "HH:mm" of the date in local time while the value has a time.
  std::string timeText(const std::optional<DateInstant>& date) const;

  DateReport pickDay(QDate day, DateInstant now);
  DateReport applyTypedTime(const std::string& text);
  DateReport setHasTime(bool on);
  DateReport setHasEnd(bool on);
  void selectField(bool end);
  DateReport setRelativeToday(bool on);
  // Calendar keys move the focused day and report nothing.
  void move(CalendarMove move);
  void showMonth(QDate month);
  // The value the state holds now, when there is a start.
  DateReport commit() const;

 private:
  void place(DateInstant date);
  void focus(QDate day);

  QTimeZone zone_;
  std::optional<DateInstant> start_, end_;
  bool hasTime_ = false, hasEnd_ = false, relativeToday_ = false, editingEnd_ = false, timeInvalid_ = false;
  QDate focusedDay_, shownMonth_;
  std::string timeText_;
};

}  // namespace vellumo
