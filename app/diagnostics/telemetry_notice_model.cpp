/*
 * Runs the notice check once per model and lets every caller of ensureChecked() wait for that run.
 * The first call creates the Check and drives runCheck(); later ones return at once when it is
 * done or wait for its signal.
 */
#include "diagnostics/telemetry_notice_model.h"

#include <qcorosignal.h>

#include <string>

#include "log/diagnostic_log.h"
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_prefs.h"
#include "platform/preference_store.h"

namespace vellumo {

// The one run of the check: waiters block on `finished`.
struct TelemetryNoticeModel::Check : QObject {
  Q_OBJECT

 public:
  bool done = false;

 Q_SIGNALS:
  void finished();
};

TelemetryNoticeModel::TelemetryNoticeModel(Telemetry& telemetry, PreferenceStore& prefs)
    : telemetry_(telemetry), prefs_(prefs) {}

TelemetryNoticeModel::~TelemetryNoticeModel() = default;

QCoro::Task<void> TelemetryNoticeModel::ensureChecked() {
  if (!check_) {
    // Stored before runCheck() starts, because that can suspend and a second call must then find
    // the check in place.
    check_ = std::make_shared<Check>();
    auto running = runCheck(check_);
    co_await std::move(running);
    co_return;
  }
  auto check = check_;
  if (!check->done) co_await qCoro(check.get(), &Check::finished);
}

QCoro::Task<void> TelemetryNoticeModel::runCheck(std::shared_ptr<Check> check) {
  const int seen = telemetry_.settings().noticeSeen;
  if (telemetry_.settings().diagnosticsEnabled && seen < kNoticeVersion) {
    // Shown before the write, so a failing store cannot suppress the notice.
    setState({.visible = true});
    try {
      auto writing = prefs_.write(TelemetryPrefs::kNoticeSeen, std::to_string(seen + 1));
      co_await std::move(writing);
      auto loading = telemetry_.loadSettings();
      TelemetrySettings settings = co_await std::move(loading);
      telemetry_.setSettings(std::move(settings));
    } catch (...) {
      DiagnosticLog::record("telemetry", std::current_exception());
    }
  }
  // Reached after a failed write too, so waiters are released. The flag is set before the signal:
  // callers arriving later would otherwise wait for a signal already sent.
  check->done = true;
  Q_EMIT check->finished();
}

void TelemetryNoticeModel::dismiss() {
  setState({.visible = false});
}

}  // namespace vellumo

#include "telemetry_notice_model.moc"
