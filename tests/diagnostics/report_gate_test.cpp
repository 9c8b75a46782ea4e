#include "diagnostics/report_gate.h"

#include <gtest/gtest.h>

#include "diagnostics/stack_trace.h"

namespace vellumo {

// Out of line and exported, so that the stack capture can name them.
__attribute__((noinline)) std::string captureHere() { return StackTrace::capture(); }
__attribute__((noinline)) std::string captureElsewhere() { return StackTrace::capture(); }

namespace {

using namespace std::chrono;

Clock::TimePoint utc(int y, unsigned m, unsigned d, int h, int min = 0) {
  return Clock::TimePoint(sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min));
}

ErrorReport report(std::string type, std::string stack = "") {
  return ErrorReport{"platform", std::move(type), std::nullopt, std::move(stack), true};
}

TEST(DailyCountTest, ParsesOnlyWellFormedTexts) {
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
  ReportGate plusOne(QTimeZone(3600));
  EXPECT_EQ(plusOne.dayOf(utc(2026, 1, 4, 22, 59)), "2026-01-04");
  EXPECT_EQ(plusOne.dayOf(utc(2026, 1, 4, 23, 0)), "2026-01-05");
  ReportGate plusNine(QTimeZone(9 * 3600));
  EXPECT_EQ(plusNine.dayOf(utc(2026, 1, 4, 15, 0)), "2026-01-05");
  EXPECT_EQ(ReportGate(QTimeZone(0)).dayOf(Clock::TimePoint(milliseconds(-62135596800000 + 86400000))),
            "0001-01-02");
}

TEST(ReportGateTest, RepeatComesBeforeTheLimitEvenAfterMidnight) {
  ReportGate gate(QTimeZone(3600));
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::send);
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 13)), TelemetryVerdict::repeatedInSession);
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 5, 13)), TelemetryVerdict::repeatedInSession);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-05", 0}));
  EXPECT_EQ(toString(TelemetryVerdict::repeatedInSession), "TelemetryVerdict.repeatedInSession");
}

TEST(ReportGateTest, TwentyADayThenTheNextDayStartsAgain) {
  ReportGate gate(QTimeZone(3600));
  const auto noon = utc(2026, 1, 4, 11);
  for (int i = 0; i < 25; ++i) {
    const auto verdict = gate.decide(report(std::string("E").append(std::to_string(i))), noon);
    EXPECT_EQ(verdict, i < 20 ? TelemetryVerdict::send : TelemetryVerdict::dailyLimitReached) << i;
  }
  EXPECT_EQ(gate.fingerprintCount(), 20u);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-04", 20}));
  // Local midnight at UTC+1 is 23:00 UTC.
  EXPECT_EQ(gate.decide(report("E20"), utc(2026, 1, 4, 23, 1)), TelemetryVerdict::send);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-05", 1}));
}

TEST(ReportGateTest, StoredCounterOfYesterdayOrTodayIsHonoured) {
  ReportGate gate(QTimeZone(0));
  gate.setDailyCount(DailyCount{"2026-01-04", 20});
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::dailyLimitReached);
  gate.setDailyCount(DailyCount{"2026-01-03", 20});
  EXPECT_EQ(gate.decide(report("A"), utc(2026, 1, 4, 12)), TelemetryVerdict::send);
  EXPECT_EQ(gate.dailyCount(), (DailyCount{"2026-01-04", 1}));
}

TEST(ReportGateTest, FingerprintTakesTypeCodeAndFiveOwnLocations) {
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
  EXPECT_EQ(ReportGate::fingerprint(report("T")), "T|");

  // Frames outside our code do not change the fingerprint.
  ErrorReport other = r;
  other.stack = "#0 ?+0x99 in /usr/lib/libc.so.6\n" + stack.substr(stack.find('\n') + 1);
  EXPECT_EQ(ReportGate::fingerprint(other), ReportGate::fingerprint(r));
}

TEST(StackTraceTest, OwnFramesAreStableWordsPerCallSite) {
  const auto first = captureHere();
  const auto again = captureHere();
  const auto elsewhere = captureElsewhere();
  EXPECT_NE(first.find("vellumo/_ZN7vellumo11captureHereB5cxx11Ev+0x"), std::string::npos) << first;
  const auto fp = [](const std::string& s) { return ReportGate::fingerprint(report("T", s)); };
  EXPECT_EQ(fp(first), fp(again));
  EXPECT_NE(fp(first), fp(elsewhere));

  const auto frames = StackTrace::frames(first);
  ASSERT_FALSE(frames.empty());
  // Oldest first: the capturing function is last.
  EXPECT_EQ(frames.back().function, "vellumo::captureHere[abi:cxx11]()");
  EXPECT_EQ(frames.back().inApp, true);
  EXPECT_TRUE(StackTrace::frames("not a stack").empty());
}

}  // namespace
}  // namespace vellumo
