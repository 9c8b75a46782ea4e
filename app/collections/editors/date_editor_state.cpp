/*
 * Holds the date editor's state and works out what each change reports. Two forms of instant meet
 * here: a value without a time is midnight UTC of its day, while a value with a time is a real
 * instant read in zone_. Which pair of helpers applies therefore depends on hasTime_. Edits read
 * the date being edited through active(), store the new one through place(), and end in commit(),
 * which builds the report without changing the state.
 */
#include "collections/editors/date_editor_state.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>



namespace vellumo {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

QDateTime toDateTime(DateInstant instant) {
  // Anything finer than a millisecond is dropped here, so an instant that goes through QDateTime
  // and back loses its microseconds.
  return QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(instant.time_since_epoch()).count(),
                                        QTimeZone::utc());
}

DateInstant fromDateTime(const QDateTime& time) { return DateInstant(microseconds(time.toMSecsSinceEpoch() * 1000)); }

// A missing key or a value that is not a boolean counts as false.
bool configFlag(const PropertyDef& property, const char* key) {
  const auto found = property.config.find(key);
  return found != property.config.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

std::optional<TypedTime> parseTypedTime(const std::string& text) {
  static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})(?:\\s*[:h.]\\s*(\\d{1,2})?)?$"));
  static const QRegularExpression joined(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
  const QString trimmed = QString::fromStdString(text).trimmed();
  QRegularExpressionMatch match = separated.match(trimmed);
  // Three or four digits without a separator fail the first pattern. In "930" the hour group first
  // takes 93, then gives back the 3 so that two digits remain for the minutes: 9 and 30.
  if (!match.hasMatch()) match = joined.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  const int hour = match.captured(1).toInt();
  const QString minutes = match.captured(2);
  const int minute = minutes.isEmpty() ? 0 : minutes.toInt();
  if (hour > 23 || minute >= 60) return std::nullopt;
  return TypedTime{hour, minute};
}

std::string timeFieldCharacters(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    // Works byte by byte; no byte of a multi-byte UTF-8 character equals one of these, so such
    // characters drop out whole.
    if ((c >= '0' && c <= '9') || c == ':' || c == 'h' || c == '.' || c == ' ') kept.push_back(c);
  }
  return kept;
}

QDate movedDay(QDate day, CalendarMove move) {
  switch (move) {
    case CalendarMove::left: return day.addDays(-1);
    case CalendarMove::right: return day.addDays(1);
    case CalendarMove::up: return day.addDays(-7);
    case CalendarMove::down: return day.addDays(7);
    // The clamped day is not remembered: from January 31, pageDown gives February 28 in a common
    // year, and pageUp from there gives January 28.
    case CalendarMove::pageUp: return day.addMonths(-1);  // QDate clamps to the month's last day
    case CalendarMove::pageDown: return day.addMonths(1);
  }
  return day;
}

DateInstant dayInstant(QDate day) { return fromDateTime(QDateTime(day, QTime(0, 0), QTimeZone::utc())); }

// Read in UTC, not in the local zone: midnight UTC on March 3 is still March 2 in New York.
QDate storedDay(DateInstant instant) { return toDateTime(instant).date(); }

QDate localDay(DateInstant instant, const QTimeZone& zone) { return toDateTime(instant).toTimeZone(zone).date(); }

DateInstant localInstant(QDate day, int hour, int minute, const QTimeZone& zone) {
  // A time skipped by a change to summer time reads as the same wall time
  // after the change, as QDateTime resolves it.
  return fromDateTime(QDateTime(day, QTime(hour, minute), zone));
}

DateEditorState::DateEditorState(const PropertyDef& property, const std::optional<DateValue>& value, QTimeZone zone,
                                 DateInstant now)
    : zone_(std::move(zone)) {
  if (value) {
    // An existing value brings its own flags; the property's settings are only the defaults when
    // there is no value.
    start_ = value->start();
    end_ = value->end();
    hasTime_ = value->hasTime();
    hasEnd_ = value->end().has_value();
    relativeToday_ = value->relativeToday();
  } else {
    hasTime_ = configFlag(property, "hasTime");
    hasEnd_ = configFlag(property, "hasEnd");
  }
  if (start_) {
    focus(hasTime_ ? localDay(*start_, zone_) : storedDay(*start_));
  } else {
    focus(localDay(now, zone_));
  }
  timeText_ = timeText(start_);
}

std::optional<DateInstant> DateEditorState::active() const {
  // Falls back to the start while the end is selected but not yet set, so a first end takes over
  // the start's time or day.
  if (editingEnd_ && start_ && end_) return end_;
  return start_;
}

std::string DateEditorState::timeText(const std::optional<DateInstant>& date) const {
  if (!hasTime_ || !date) return {};
  return toDateTime(*date).toTimeZone(zone_).toString(QStringLiteral("HH:mm")).toStdString();
}

void DateEditorState::focus(QDate day) {
  focusedDay_ = day;
  shownMonth_ = QDate(day.year(), day.month(), 1);
}

void DateEditorState::place(DateInstant date) {
  // Without a start the date becomes the start even while the end is being edited, because
  // commit() reports nothing until there is one.
  if (editingEnd_ && start_) {
    end_ = date;
  } else {
    start_ = date;
  }
}

DateReport DateEditorState::commit() const {
  if (!start_) return DateReport::none();
  // A switched-off end is left out of the report but stays in end_, so switching it on again
  // brings it back. An end before the start is reported as equal to the start, and end_ itself is
  // not changed.
  std::optional<DateInstant> end = hasEnd_ ? end_ : std::nullopt;
  if (end && *end < *start_) end = start_;
  return DateReport::of(DateValue::absolute(*start_, end, hasTime_));
}

DateReport DateEditorState::pickDay(QDate day, DateInstant now) {
  DateInstant date;
  if (hasTime_) {
    if (const auto current = active()) {
      // A new day keeps the active date's local time. With a start at 09:30 and no end yet, the
      // first end picked is at 09:30 too.
      const QTime time = toDateTime(*current).toTimeZone(zone_).time();
      date = localInstant(day, time.hour(), time.minute(), zone_);
    } else {
      // With no date yet, the current local hour is used on the hour: 14:37 gives 14:00.
      date = localInstant(day, toDateTime(now).toTimeZone(zone_).time().hour(), 0, zone_);
    }
  } else {
    date = dayInstant(day);
  }
  focus(day);
  place(date);
  timeText_ = timeText(date);
  timeInvalid_ = false;
  return commit();
}

DateReport DateEditorState::applyTypedTime(const std::string& text) {
  if (!hasTime_) return DateReport::none();
  // Clearing the field only removes the error mark; the date and timeText_ stay as they were.
  if (QString::fromStdString(text).trimmed().isEmpty()) {
    timeInvalid_ = false;
    return DateReport::none();
  }
  const auto typed = parseTypedTime(text);
  if (!typed) {
    timeInvalid_ = true;
    return DateReport::none();
  }
  const auto current = active();
  // With no date yet, the typed time lands on the day focused in the calendar and creates the
  // start.
  const QDate day = current ? localDay(*current, zone_) : focusedDay_;
  const DateInstant date = localInstant(day, typed->hour, typed->minute, zone_);
  timeInvalid_ = false;
  // The text is made from the resulting instant, so a typed "9" becomes "09:00".
  timeText_ = timeText(date);
  place(date);
  return commit();
}

DateReport DateEditorState::setHasTime(bool on) {
  const auto convert = [&](std::optional<DateInstant>& date) {
    if (!date) return;
    // Switching on gives the stored day 09:00 local time, and switching off keeps the local day.
    // At UTC+2, March 3 becomes 07:00 UTC on March 3 and goes back to midnight UTC on March 3.
    date = on ? localInstant(storedDay(*date), 9, 0, zone_) : dayInstant(localDay(*date, zone_));
  };
  // Converts only on a real change, since converting a value that already has a time would reset
  // it to 09:00. An end that is switched off is converted as well, so it fits if it returns.
  if (on != hasTime_) {
    convert(start_);
    convert(end_);
  }
  hasTime_ = on;
  // Needs the new hasTime_, as timeText() is empty without it.
  timeText_ = timeText(active());
  timeInvalid_ = false;
  return commit();
}

DateReport DateEditorState::setHasEnd(bool on) {
  hasEnd_ = on;
  // Otherwise later picks would go to an end that commit() leaves out.
  if (!on) editingEnd_ = false;
  return commit();
}

void DateEditorState::selectField(bool end) {
  editingEnd_ = end;
  if (const auto current = active()) focus(hasTime_ ? localDay(*current, zone_) : storedDay(*current));
  timeText_ = timeText(active());
  timeInvalid_ = false;
}

DateReport DateEditorState::setRelativeToday(bool on) {
  relativeToday_ = on;
  if (on) return DateReport::of(DateValue::today());
  // Switching off with no date to fall back on clears the value, whereas commit() would report
  // nothing.
  if (!start_) return DateReport::of(std::nullopt);
  return commit();
}

// Goes through focus(), so the shown month follows the focused day; showMonth() turns the page and
// leaves that day alone.
void DateEditorState::move(CalendarMove move) { focus(movedDay(focusedDay_, move)); }

void DateEditorState::showMonth(QDate month) { shownMonth_ = QDate(month.year(), month.month(), 1); }

}  // namespace vellumo
