/*
 * Tests the decision whether an error report is sent, and the stack texts that decision rests on.
 * The gate remembers the fingerprints it has sent and counts sends for each local day, so the
 * steps within a test build on each other and their order matters. Times are given in UTC and each
 * gate gets its own time zone, which makes the day changes predictable. The last tests tie
 * fingerprints to real captured stacks.
 */
#include "diagnostics/report_gate.h"

#include <gtest/gtest.h>

#include "diagnostics/stack_frames.h"
#include "log/stack_trace.h"

namespace vellumo {

// Out of line and exported, so that the stack capture can name them.
__attribute__((noinline)) std::string captureHere() { return StackTrace::capture(); }
// The same body under another name, so that its frame, and with it the fingerprint, differs from
// that of captureHere.
__attribute__((noinline)) std::string captureElsewhere() { return StackTrace::capture(); }

namespace {

using namespace std::chrono;

// Builds an instant from UTC calendar parts. The gate's zone decides which local day it falls on.
Clock::TimePoint utc(int y, unsigned m, unsigned d, int h, int min = 0) {
  return Clock::TimePoint(sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min));
}

// With the default empty stack and no code, only the type tells two reports apart, so the same
// type twice is a repeat.
ErrorReport report(std::string type, std::string stack = "") {
  return ErrorReport{"platform", std::move(type), std::nullopt, std::move(stack), true};
}

TEST(DailyCountTest, ParsesOnlyWellFormedTexts) {
  // Zero is a valid count but a negative one is not. Month and day need two digits, and a line end
  // after the date is refused.
  const std::vector<std::pair<std::optional<std::string>, std::optional<DailyCount>>> cases = {
      {"2026-01-05:3", DailyCount{"2026-01-05", 3}},
      {"2026-01-05:0", DailyCount{"2026-01-05", 0}},
      {std::nullopt, std::nullopt},
      {":5", std::nullopt},
      {"2026-01-05:-1", std::nullopt},
      {"2026-01-05:x", std::nullopt},
      {"2026-01-05:", std::nullopt},
      {"2026-1-05:2", std::nullopt},
      {"2026-01-05", std::nullopt},
      {"2026-01-05\n:2", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DailyCount::parse(text), expected) << text.value_or("-");
  EXPECT_EQ(DailyCount::encode({"2026-01-05", 12}), "2026-01-05:12");
}

TEST(ReportGateTest, DaysAreLocalDates) {
  // The zone is built from an offset in seconds, so this is UTC+1: 22:59 UTC is 23:59 local, and
  // one minute later is the next day.
  ReportGate plusOne(QTimeZone(3600));
  EXPECT_EQ(plusOne.dayOf(utc(2026, 1, 4, 22, 59)), "2026-01-04");
  EXPECT_EQ(plusOne.dayOf(utc(2026, 1, 4, 23, 0)), "2026-01-05");
  ReportGate plusNine(QTimeZone(9 * 3600));
  EXPECT_EQ(plusNine.dayOf(utc(2026, 1, 4, 15, 0)), "2026-01-05");
  // The first number is the start of 0001-01-01 in milliseconds from 1970 and the second is one
  // day. The result shows that the year is padded to four digits.
  EXPECT_EQ(ReportGate(QTimeZone(0)).dayOf(Clock::TimePoint(milliseconds(-62135596800000 + 86400000))),
            "0001-01-02");
}

TEST(ReportGateTest, RepeatComesBeforeTheLimitEvenAfterMidnight) {
  ReportGate gate(QTimeZone(3600));
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::send);
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 13)), TelemetryVerdict::repeatedInSession);
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 5, 13)), TelemetryVerdict::repeatedInSession);
  // The refused repeat still moved the counter to the new day, but added nothing to it.
  // Fingerprints, unlike the count, are not cleared at midnight.
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-05", 0}));
  EXPECT_EQ(toString(TelemetryVerdict::repeatedInSession), "TelemetryVerdict.repeatedInSession");
}

TEST(ReportGateTest, TwentyADayThenTheNextDayStartsAgain) {
  ReportGate gate(QTimeZone(3600));
  const auto noon = utc(2026, 1, 4, 11);
  // E0 to E19 are sent and E20 to E24 are refused. Each type is new, so no refusal can come from
  // the repeat rule.
  for (int i = 0; i < 25; ++i) {
    const auto verdict = gate.decide(report(std::string("E").append(std::to_string(i))), noon);
    EXPECT_EQ(verdict, i < 20 ? TelemetryVerdict::send : TelemetryVerdict::dailyLimitReached) << i;
  }
  // Only sent reports leave a fingerprint. If the five refused ones did too, E20 would be a repeat
  // after midnight instead of being sent.
  EXPECT_EQ(gate.fingerprintCount(), 20u);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-04", 20}));
  // Local midnight at UTC+1 is 23:00 UTC.
  EXPECT_EQ(gate.decide(report("E20"), utc(2026, 1, 4, 23, 1)), TelemetryVerdict::send);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-05", 1}));
}

TEST(ReportGateTest, StoredCounterOfYesterdayOrTodayIsHonoured) {
  ReportGate gate(QTimeZone(0));
  // A full stored counter for today blocks even the first report. That refusal leaves no
  // fingerprint, so the same type can pass below, once the stored day is yesterday.
  gate.setDailyCount(DailyCount{"2026-01-04", 20});
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::dailyLimitReached);
  gate.setDailyCount(DailyCount{"2026-01-03", 20});
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::send);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-04", 1}));
}

// Berlin's clocks go forward in the night to 2026-03-29 (02:00 CET becomes
// 03:00 CEST, a day of 23 hours) and back in the night to 2026-10-25 (03:00
// CEST becomes 02:00 CET, a day of 25 hours).
QTimeZone berlin() {
  QTimeZone zone("Europe/Berlin");
  // Not an ASSERT, since GoogleTest's fatal checks need a function that returns void.
  EXPECT_TRUE(zone.isValid()) << "the time-zone database (tzdata) is missing";
  return zone;
}

TEST(ReportGateTest, BerlinDaysFollowTheClockChanges) {
  const ReportGate gate(berlin());
  // Each pair lies on either side of a local midnight, apart from the second, which surrounds the
  // spring clock change. March 29 runs from 23:00 UTC to 22:00 UTC, 23 hours, and October 25 from
  // 22:00 UTC to 23:00 UTC, 25 hours. A fixed offset would get one end of each day wrong.
  const std::vector<std::pair<Clock::TimePoint, std::string>> cases = {
      {utc(2026, 3, 28, 22, 59), "2026-03-28"}, {utc(2026, 3, 28, 23, 0), "2026-03-29"},
      {utc(2026, 3, 29, 0, 59), "2026-03-29"},  {utc(2026, 3, 29, 1, 0), "2026-03-29"},
      {utc(2026, 3, 29, 21, 59), "2026-03-29"}, {utc(2026, 3, 29, 22, 0), "2026-03-30"},
      {utc(2026, 10, 24, 21, 59), "2026-10-24"}, {utc(2026, 10, 24, 22, 0), "2026-10-25"},
      {utc(2026, 10, 25, 22, 59), "2026-10-25"}, {utc(2026, 10, 25, 23, 0), "2026-10-26"},
  };
  for (const auto& [time, day] : cases) {
    EXPECT_EQ(gate.dayOf(time), day) << time.time_since_epoch().count();
  }
}

TEST(ReportGateTest, InBerlinRepeatsAreRefusedFirstAndTheLimitHoldsForTheLocalDay) {
  using enum TelemetryVerdict;
  ReportGate gate(berlin());
  // Nineteen sends leave one place free for the day. The check is fatal because the counts in the
  // steps below start from 19.
  for (int i = 0; i < 19; ++i) ASSERT_EQ(gate.decide(report(std::string("E").append(std::to_string(i))), utc(2026, 3, 28, 20)), send);
  struct Step {
    Clock::TimePoint at;
    std::string type;
    TelemetryVerdict verdict;
    DailyCount count;
  };
  // The steps share one gate and must run in this order. B is refused twice at the limit and then
  // sent at local midnight, which works only because a refusal is not remembered.
  const std::vector<Step> steps = {
      {utc(2026, 3, 28, 22), "E0", repeatedInSession, {"2026-03-28", 19}},  // not counted
      {utc(2026, 3, 28, 22), "A", send, {"2026-03-28", 20}},
      {utc(2026, 3, 28, 22), "B", dailyLimitReached, {"2026-03-28", 20}},  // the 21st
      {utc(2026, 3, 28, 22), "A", repeatedInSession, {"2026-03-28", 20}},  // a repeat even at the limit
      {utc(2026, 3, 28, 22, 59), "B", dailyLimitReached, {"2026-03-28", 20}},
      {utc(2026, 3, 28, 23, 0), "B", send, {"2026-03-29", 1}},  // 00:00 CET
      {utc(2026, 3, 29, 0, 59), "C", send, {"2026-03-29", 2}},  // 01:59 CET
      {utc(2026, 3, 29, 1, 0), "D", send, {"2026-03-29", 3}},   // 03:00 CEST, the same day
      {utc(2026, 3, 29, 21, 59), "E", send, {"2026-03-29", 4}},  // 23:59 CEST
      {utc(2026, 3, 29, 22, 0), "F", send, {"2026-03-30", 1}},   // 00:00 CEST
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(gate.decide(report(steps[i].type), steps[i].at), steps[i].verdict) << "step " << i;
    // Checked after refusals too, so a refused report that was counted by mistake would show at
    // its own step.
    EXPECT_EQ(gate.dailyCount(), steps[i].count) << "step " << i;
  }
}

TEST(ReportGateTest, FingerprintTakesTypeCodeAndFiveOwnLocations) {
  // Six of these lines are our own: #1, #3, the Dart line, #5, #6 and #7. The fingerprint takes
  // the first five, so vellumo/f is left out, and the libc and Qt frames are skipped. The module
  // path after "in" is dropped as well, so the folder a build runs from makes no difference.
  const std::string stack =
      "#0 ?+0x10 in /usr/lib/libc.so.6\n"
      "#1 vellumo/_ZN7vellumo1aEv+0x1 in /opt/vellumo/libvellumo-app.so : vellumo::a()\n"
      "#2 _ZN7QObject5eventEP6QEvent+0x2 in /usr/lib/libQt6Core.so.6 : QObject::event(QEvent*)\n"
      "#3 vellumo/_ZN7vellumo1bEv+0x2 in /home/anna/vellumo/build/x\n"
      "at (package:vellumo/src/c.dart:12:5)\n"
      "#5 vellumo_core/d+0x4 in m\n#6 vellumo_desktop/e+0x5 in m\n#7 vellumo/f+0x6 in m\n";
  ErrorReport r{"platform", "vellumo::PlatformError", "platform:denied", stack, true};
  EXPECT_EQ(ReportGate::fingerprint(r),
            "vellumo::PlatformError|platform:denied|vellumo/_ZN7vellumo1aEv+0x1|vellumo/_ZN7vellumo1bEv+0x2|"
            "vellumo/src/c.dart:12:5|vellumo_core/d+0x4|vellumo_desktop/e+0x5");
  // Without a code the separator after the type stays, and without a stack nothing follows it.
  EXPECT_EQ(ReportGate::fingerprint(report("T")), "T|");

  // Frames outside our code do not change the fingerprint.
  ErrorReport other = r;
  // Swaps the first line for one with another offset: substr keeps everything after the first line
  // end.
  other.stack = "#0 ?+0x99 in /usr/lib/libc.so.6\n" + stack.substr(stack.find('\n') + 1);
  EXPECT_EQ(ReportGate::fingerprint(other), ReportGate::fingerprint(r));
}

TEST(StackTraceTest, OwnFramesAreStableWordsPerCallSite) {
  const auto first = captureHere();
  // Called from a different place in this test than the line above, so the fingerprints match only
  // if this test's own frame adds nothing that differs.
  const auto again = captureHere();
  const auto elsewhere = captureElsewhere();
  // B5cxx11 is the ABI tag that libstdc++ gives a function returning std::string. The offset after
  // the plus sign depends on the build, so it is not compared.
  EXPECT_NE(first.find("vellumo/_ZN7vellumo11captureHereB5cxx11Ev+0x"), std::string::npos) << first;
  const auto fp = [](const std::string& s) { return ReportGate::fingerprint(report("T", s)); };
  EXPECT_EQ(fp(first), fp(again));
  EXPECT_NE(fp(first), fp(elsewhere));

  const auto frames = StackFrames::of(first);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(frames.empty());
  // Oldest first: the capturing function is last.
  EXPECT_EQ(frames.back().function, "vellumo::captureHere[abi:cxx11]()");
  EXPECT_EQ(frames.back().inApp, true);
  // Text that holds no frames gives an empty list, not an exception.
  EXPECT_TRUE(StackFrames::of("not a stack").empty());
}

}  // namespace
}  // namespace vellumo
