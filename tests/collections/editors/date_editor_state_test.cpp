// The date editor's state without its widgets: the typed-time forms, the
// calendar keys, local times across changes of UTC offset, and what each
// change reports.
#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "collections/editors/date_editor_state.h"

namespace vellumo {
namespace {

// Drives DateEditorState directly with a fixed zone and fixed instants, so results do not hang on
// the machine's own zone or clock. A test builds a state from a property definition, an optional
// starting value, the zone and a "now", then calls its changing methods in turn and compares the
// DateReport they return, turned into text by json(). The state carries over from call to call, so
// the order of the steps within a test matters. Getters such as focusedDay() and timeFieldText()
// check what the state shows apart from what it reports.
const QTimeZone kBerlin("Europe/Berlin");

// The Z at the end of the text makes Qt read it as UTC; without it the text would be taken as the
// machine's local time. Qt counts milliseconds, hence the factor of 1000 to get microseconds.
DateInstant at(const char* isoUtc) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
  return DateInstant(std::chrono::microseconds(t.toMSecsSinceEpoch() * 1000));
}

// Keeps apart two outcomes that both lack a value: "nothing" when no change is reported, "cleared"
// when a change to no value is.
std::string json(const DateReport& report) {
  if (!report.reported) return "nothing";
  return report.value ? PropertyValue(*report.value).toJson().dump() : "cleared";
}

PropertyDef dateProperty(bool hasTime = false, bool hasEnd = false) {
  PropertyDef p;
  p.uid = "when";
  p.type = "date";
  p.config = {{"hasEnd", hasEnd}, {"hasTime", hasTime}};
  return p;
}

// One or two digits alone are an hour, and three or four split before the last two, so "930" is
// 9:30. After a separator a single digit counts as whole minutes: "14h5" is 14:05.
TEST(DateEditorStateTest, TypedTimesOfEveryAcceptedForm) {
  const struct {
    const char* text;
    std::optional<TypedTime> expected;
  } cases[] = {
      {"9", TypedTime{9, 0}},        {"9:30", TypedTime{9, 30}},  {"9h30", TypedTime{9, 30}},
      {"9.30", TypedTime{9, 30}},    {" 9 : 5 ", TypedTime{9, 5}}, {"9h", TypedTime{9, 0}},
      {"930", TypedTime{9, 30}},     {"0930", TypedTime{9, 30}},  {"14h5", TypedTime{14, 5}},
      {"23:59", TypedTime{23, 59}},  {"24", std::nullopt},        {"12:60", std::nullopt},
      {"9H30", std::nullopt},        {"12345", std::nullopt},     {"", std::nullopt},
      {"9:30 pm", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseTypedTime(c.text), c.expected);
  }
  // The field drops single characters, here a and b, without judging whether the rest forms a
  // time.
  EXPECT_EQ(timeFieldCharacters("9a:3b0 h."), "9:30 h.");
}

// Page moves keep the day number but stop at the end of a shorter month: 31 January gives 28
// February in 2026 and 29 February in 2028. Up and down move seven days, so 3 April goes up to 27
// March.
TEST(DateEditorStateTest, CalendarKeysMoveByCalendarArithmetic) {
  const struct {
    QDate from;
    CalendarMove move;
    QDate to;
  } cases[] = {
      {QDate(2026, 1, 31), CalendarMove::pageDown, QDate(2026, 2, 28)},
      {QDate(2028, 1, 31), CalendarMove::pageDown, QDate(2028, 2, 29)},
      {QDate(2026, 3, 31), CalendarMove::pageUp, QDate(2026, 2, 28)},
      {QDate(2026, 4, 3), CalendarMove::up, QDate(2026, 3, 27)},
      {QDate(2026, 3, 3), CalendarMove::up, QDate(2026, 2, 24)},
      {QDate(2026, 12, 31), CalendarMove::right, QDate(2027, 1, 1)},
      {QDate(2026, 1, 1), CalendarMove::left, QDate(2025, 12, 31)},
      {QDate(2026, 12, 28), CalendarMove::down, QDate(2027, 1, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(movedDay(c.from, c.move), c.to);
  }
  // With no value the focus starts on the local day of "now", 31 January here, and the shown
  // month, given as its first day, follows the focus.
  DateEditorState state(dateProperty(), std::nullopt, kBerlin, at("2026-01-31T10:00:00Z"));
  state.move(CalendarMove::pageDown);
  EXPECT_EQ(state.focusedDay(), QDate(2026, 2, 28));
  EXPECT_EQ(state.shownMonth(), QDate(2026, 2, 1));
}

TEST(DateEditorStateTest, DaysWithATimeKeepTheirLocalHourAcrossAChangeOfOffset) {
  // 09:15 in Berlin on 28 March 2026 is 08:15 UTC; the clocks go forward on
  // the 29th, so 09:15 on the 30th is 07:15 UTC.
  DateEditorState state(dateProperty(true), DateValue::absolute(at("2026-03-28T08:15:00Z"), std::nullopt, true),
                        kBerlin, at("2026-03-01T12:00:00Z"));
  EXPECT_EQ(state.focusedDay(), QDate(2026, 3, 28));
  EXPECT_EQ(state.timeFieldText(), "09:15");
  // The pick keeps the wall-clock 09:15 rather than the UTC time or the 13:00 that "now" is in
  // Berlin.
  EXPECT_EQ(json(state.pickDay(QDate(2026, 3, 30), at("2026-03-01T12:00:00Z"))),
            R"({"s":"2026-03-30T07:15:00.000Z","t":true})");
  // The typed time is local time of the active date's day.
  EXPECT_EQ(json(state.applyTypedTime("9h5")), R"({"s":"2026-03-30T07:05:00.000Z","t":true})");
  EXPECT_EQ(state.timeFieldText(), "09:05");
  // An unreadable time reports nothing and marks the field; blank text reports nothing either but
  // takes the mark away.
  EXPECT_EQ(json(state.applyTypedTime("25")), "nothing");
  EXPECT_TRUE(state.timeInvalid());
  EXPECT_EQ(json(state.applyTypedTime("  ")), "nothing");
  EXPECT_FALSE(state.timeInvalid());
}

TEST(DateEditorStateTest, TheFirstPickOfAnEmptyValueWithTimeTakesTheCurrentHour) {
  const DateInstant now = at("2026-06-10T14:40:00Z");  // 16:40 in Berlin
  DateEditorState state(dateProperty(true), std::nullopt, kBerlin, now);
  EXPECT_TRUE(state.hasTime());
  EXPECT_EQ(state.focusedDay(), QDate(2026, 6, 10));
  // 16:40 is cut to the full hour, and 16:00 in Berlin's summer time is 14:00 UTC.
  EXPECT_EQ(json(state.pickDay(QDate(2026, 6, 12), now)), R"({"s":"2026-06-12T14:00:00.000Z","t":true})");

  // Typed before any pick: the focused day (today) at that time.
  DateEditorState typed(dateProperty(true), std::nullopt, kBerlin, now);
  EXPECT_EQ(json(typed.applyTypedTime("14h5")), R"({"s":"2026-06-10T12:05:00.000Z","t":true})");
}

TEST(DateEditorStateTest, SwitchingTheTimeOnAndOffKeepsTheDay) {
  DateEditorState state(dateProperty(), DateValue::absolute(dayInstant(QDate(2026, 3, 3))), kBerlin,
                        at("2026-01-01T00:00:00Z"));
  // "Now" is 01:00 in Berlin, so the 09:00 is a default and not the current hour. In winter it is
  // 08:00 UTC.
  EXPECT_EQ(json(state.setHasTime(true)), R"({"s":"2026-03-03T08:00:00.000Z","t":true})");
  EXPECT_EQ(state.timeFieldText(), "09:00");
  EXPECT_EQ(json(state.setHasTime(false)), R"({"s":"2026-03-03"})");
}

TEST(DateEditorStateTest, AnEndBeforeTheStartIsReportedAsTheStart) {
  DateEditorState state(dateProperty(false, true), std::nullopt, kBerlin, at("2026-05-01T10:00:00Z"));
  EXPECT_EQ(json(state.setHasEnd(true)), "nothing");  // no start yet
  EXPECT_EQ(json(state.pickDay(QDate(2026, 5, 10), at("2026-05-01T10:00:00Z"))), R"({"s":"2026-05-10"})");
  // Sends the following picks to the end; until then they set the start.
  state.selectField(true);
  EXPECT_TRUE(state.editingEnd());
  // The end of 4 May lies before the start of 10 May, so the report raises it to 10 May while the
  // state keeps the day as chosen. The later pick of 14 May is reported as it is.
  EXPECT_EQ(json(state.pickDay(QDate(2026, 5, 4), at("2026-05-01T10:00:00Z"))),
            R"({"s":"2026-05-10","e":"2026-05-10"})");
  EXPECT_EQ(state.end(), dayInstant(QDate(2026, 5, 4)));  // the row still shows the chosen day
  EXPECT_EQ(json(state.pickDay(QDate(2026, 5, 14), at("2026-05-01T10:00:00Z"))),
            R"({"s":"2026-05-10","e":"2026-05-14"})");
  EXPECT_EQ(json(state.setHasEnd(false)), R"({"s":"2026-05-10"})");
  EXPECT_FALSE(state.editingEnd());
}

TEST(DateEditorStateTest, TheRelativeTodayOfTemplates) {
  DateEditorState state(dateProperty(), std::nullopt, kBerlin, at("2026-05-01T10:00:00Z"));
  EXPECT_EQ(json(state.setRelativeToday(true)), R"({"rel":"today"})");
  // No day was picked before, so leaving the relative mode has nothing to return to and clears the
  // value.
  EXPECT_EQ(json(state.setRelativeToday(false)), "cleared");
  state.pickDay(QDate(2026, 5, 2), at("2026-05-01T10:00:00Z"));
  state.setRelativeToday(true);
  // The day picked earlier outlasts the relative mode and is reported again when that is switched
  // off.
  EXPECT_EQ(json(state.setRelativeToday(false)), R"({"s":"2026-05-02"})");
  DateEditorState opened(dateProperty(), DateValue::today(), kBerlin, at("2026-05-01T10:00:00Z"));
  EXPECT_TRUE(opened.relativeToday());
}

}  // namespace
}  // namespace vellumo
