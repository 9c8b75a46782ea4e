// Telemetry: the one service that decides what leaves the computer.
//
// It holds the telemetry settings (diagnostics on unless switched off), runs
// the crash-report set-up whenever they change, turns log entries into
// breadcrumbs, gates uncaught errors into crash reports (repeat and daily
// limit, the day's count persisted), starts performance traces, and resets
// the diagnostic identity on request. Failures of the crash-report client
// never reach callers: each becomes one "sdk_failed" warning.
//
// Lives on the UI thread; only onLogEntry may be called from other threads.
// The collaborators are shared; the clock is borrowed and must outlive it.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoroTask>
#include <QObject>
#include <QTimeZone>

#include "diagnostics/crash_report_setup.h"
#include "diagnostics/crash_reporter.h"
#include "diagnostics/diagnostics_context.h"
#include "diagnostics/install_id_store.h"
#include "log/log_entry.h"
#include "diagnostics/perf_span.h"
#include "diagnostics/report_gate.h"
#include "diagnostics/telemetry_option.h"
#include "diagnostics/telemetry_settings.h"
#include "platform/clock.h"
#include "platform/hand_over_target.h"
#include "platform/preference_store.h"

namespace vellumo {

class Telemetry : public QObject {
  Q_OBJECT

 public:
  struct Collaborators {
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<CrashReportSetup> setup;
    std::shared_ptr<CrashReporter> reporter;
    std::shared_ptr<TelemetryOption> usageHook;
    std::shared_ptr<InstallIdStore> ids;
    // The appearance and lock settings the crash-report context needs.
    std::shared_ptr<DiagnosticsSettingsSource> settingsSource;
  };

  // `zone` decides the local calendar day of the daily limit.
  Telemetry(Collaborators collaborators, Clock& clock, QTimeZone zone = QTimeZone::systemTimeZone(),
            QObject* parent = nullptr);

  // Loads the settings and the day's report count, then runs start().
  QCoro::Task<void> initialize();
  // The five settings keys; a failure is logged under "telemetry" and gives
  // diagnostics off, notice-seen 0.
  QCoro::Task<TelemetrySettings> loadSettings();
  // Makes the settings current and publishes them (settingsChanged).
  void setSettings(TelemetrySettings settings);
  const TelemetrySettings& settings() const { return settings_; }
  // The set-up sequence: the client runs exactly when diagnostics are on, and
  // with them off its data is wiped. Each step is guarded.
  QCoro::Task<void> start();
  // Saves the switch, reloads the settings and runs start(). A failed write
  // propagates.
  QCoro::Task<void> setDiagnosticsEnabled(bool enabled);
  // A new installation id, the client's data wiped, the fingerprints of this
  // process forgotten; the day's count stays.
  QCoro::Task<void> resetIdentity();
  QCoro::Task<void> setUsageStats(UsageSnapshot snapshot);
  const UsageSnapshot& usageSnapshot() const { return usage_; }
  // With diagnostics on, sets the crash-report tags and user afresh.
  QCoro::Task<void> refreshContext();

  // Runs the step; a failure goes to onSdkFailure and is not rethrown.
  void guard(const std::function<void()>& step);
  QCoro::Task<void> guardAsync(std::function<QCoro::Task<void>()> step);
  // Logs one warning "sdk_failed" in area "telemetry"; a failure raised while
  // that warning is being logged is dropped.
  void onSdkFailure(std::exception_ptr error, std::optional<std::string> stack = std::nullopt);

  // The diagnostic log's hook; safe from any thread (work moves to this
  // object's thread), never throws.
  void onLogEntry(const LogEntry& entry);
  // With diagnostics on, a breadcrumb holding only the entry's code word.
  void breadcrumbFromLog(const LogEntry& entry);
  // The code word (and one "key:value") a breadcrumb may carry, or none.
  static std::optional<std::string> breadcrumbMessage(const LogEntry& entry);

  // With diagnostics on: the gate decides, the day's count is saved when it
  // changed, and a report that passes is sent. Never throws.
  void reportError(std::string_view area, std::exception_ptr error, std::optional<std::string> stack,
                   bool fatal = true);
  void reportError(const ErrorReport& report);
  const ReportGate& reportGate() const { return gate_; }

  // The no-op handle with diagnostics off; never fails.
  std::shared_ptr<PerfSpan> startTrace(PerfTrace trace);

  // The installation id (made when needed). Throws when it cannot be stored.
  std::string installationId();

 Q_SIGNALS:
  void settingsChanged(const vellumo::TelemetrySettings& settings);

 private:
  QCoro::Task<void> saveDailyCount();

  Collaborators c_;
  Clock& clock_;
  TelemetrySettings settings_;
  UsageSnapshot usage_;
  ReportGate gate_;
  std::optional<std::string> lastSavedDaily_;
  bool inFailure_ = false;
  // Log entries written on other threads reach the breadcrumbs through it.
  HandOverTarget handOver_{this};
};

}  // namespace vellumo
