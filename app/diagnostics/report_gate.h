// ReportGate: decides whether an uncaught error is sent as a crash report.
//
// An error already reported in this process (same fingerprint) is not sent
// again; beyond kDailyLimit reports in one local calendar day nothing is
// sent. The repeat test comes first. Days are local dates in the given time
// zone; a new day starts at the first report after local midnight.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <QTimeZone>

#include "diagnostics/daily_count.h"
#include "diagnostics/error_report.h"
#include "platform/clock.h"

namespace vellumo {

enum class TelemetryVerdict { send, dailyLimitReached, repeatedInSession };
// "TelemetryVerdict." + the value name.
std::string toString(TelemetryVerdict verdict);

class ReportGate {
 public:
  static constexpr int kDailyLimit = 20;
  // How many own-code locations of the stack go into a fingerprint.
  static constexpr int kFingerprintFrames = 5;

  explicit ReportGate(QTimeZone zone = QTimeZone::systemTimeZone());

  // Raises the day's count and remembers the fingerprint only for `send`.
  TelemetryVerdict decide(const ErrorReport& report, Clock::TimePoint now);
  // Type, code (empty when absent) and the first own-code locations of the
  // stack, joined with "|". A location is "vellumo/", "vellumo_core/" or
  // "vellumo_desktop/" at the start of a word and what follows up to the
  // next white space or ")".
  static std::string fingerprint(const ErrorReport& report);
  // The local date of `time`: "yyyy-MM-dd".
  std::string dayOf(Clock::TimePoint time) const;

  const std::optional<DailyCount>& dailyCount() const { return daily_; }
  void setDailyCount(std::optional<DailyCount> count) { daily_ = std::move(count); }
  void forgetFingerprints() { seen_.clear(); }
  std::size_t fingerprintCount() const { return seen_.size(); }

 private:
  QTimeZone zone_;
  std::set<std::string> seen_;
  std::optional<DailyCount> daily_;
};

}  // namespace vellumo
