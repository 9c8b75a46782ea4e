/*
 * Decides whether an error report may be sent, allowing each fingerprint once and a limited number
 * per local day. The fingerprints seen and the day's count live in the gate and change only on a
 * send verdict.
 */
#include "diagnostics/report_gate.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vellumo {

std::string toString(TelemetryVerdict verdict) {
  switch (verdict) {
    case TelemetryVerdict::send: return "TelemetryVerdict.send";
    case TelemetryVerdict::dailyLimitReached: return "TelemetryVerdict.dailyLimitReached";
    case TelemetryVerdict::repeatedInSession: return "TelemetryVerdict.repeatedInSession";
  }
  return "";
}

ReportGate::ReportGate(QTimeZone zone) : zone_(std::move(zone)) {}

std::string ReportGate::dayOf(Clock::TimePoint time) const {
  // The raw tick count is passed as milliseconds, so Clock::TimePoint must tick in milliseconds.
  // The zone decides where midnight falls.
  const auto local = QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), zone_);
  return local.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string ReportGate::fingerprint(const ErrorReport& report) {
  // A module name that starts a word: not the tail of a longer name or path.
  static const QRegularExpression location(
      QStringLiteral("(?<![A-Za-z0-9_./-])(?:vellumo|vellumo_core|vellumo_desktop)/[^\\s)]+"));
  // Type, code and the first few of our own stack locations, joined by bars. Type X without a code
  // and with one frame gives "X||vellumo/a.cpp:12"; line numbers are part of the match.
  std::string out = report.errorType + "|" + report.errorCode.value_or("");
  int taken = 0;
  auto matches = location.globalMatch(QString::fromStdString(report.stack));
  while (matches.hasNext() && taken < kFingerprintFrames) {
    out += '|';
    out += matches.next().captured(0).toStdString();
    ++taken;
  }
  return out;
}

TelemetryVerdict ReportGate::decide(const ErrorReport& report, Clock::TimePoint now) {
  const auto day = dayOf(now);
  // Any change of day, even backwards, starts a new count; the fingerprints seen are kept.
  if (!daily_ || daily_->day != day) daily_ = DailyCount{day, 0};
  const auto fp = fingerprint(report);
  // Comes before the limit, so a repeat is reported as a repeat even on a full day.
  if (seen_.count(fp)) return TelemetryVerdict::repeatedInSession;
  if (daily_->count >= kDailyLimit) return TelemetryVerdict::dailyLimitReached;
  // A report refused by the limit is not remembered, so the same error can still go out the next
  // day.
  seen_.insert(fp);
  ++daily_->count;
  return TelemetryVerdict::send;
}

}  // namespace vellumo
