/*
 * Waits for the page and collection counts, then asks for the sign-in state, and gives Telemetry
 * both in one snapshot.
 */
#include "diagnostics/telemetry_snapshot.h"

#include "log/diagnostic_log.h"

namespace vellumo {

TelemetrySnapshot::TelemetrySnapshot(Telemetry& telemetry, CountsReader counts, SignedInReader signedIn)
    : telemetry_(telemetry), counts_(std::move(counts)), signedIn_(std::move(signedIn)) {}

QCoro::Task<void> TelemetrySnapshot::record() {
  std::optional<UsageSnapshot> snapshot;
  try {
    const auto counts = co_await counts_();
    snapshot = UsageSnapshot{signedIn_(), counts.pages, counts.collections};
  } catch (...) {
    DiagnosticLog::record("telemetry", std::current_exception());
    co_return;
  }
  // Outside the try, so an exception from here reaches the caller of record().
  co_await telemetry_.setUsageStats(*snapshot);
}

}  // namespace vellumo
