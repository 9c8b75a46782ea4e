/*
 * Keeps the crash-report client in step with the stored settings and passes it context,
 * breadcrumbs and error reports. At start-up the settings and the day's count are loaded before
 * start() switches the client; a change of the switch is written, read back and put through
 * start() again. Errors pass the gate, which counts them before they are sent. Calls to the client
 * are wrapped, so a failure ends here: breadcrumb failures are dropped, the others go to
 * onSdkFailure().
 */
#include "diagnostics/telemetry.h"

#include <QRegularExpression>
#include <QThread>

#include "log/diagnostic_log.h"
#include "diagnostics/guarded_perf_span.h"
#include "diagnostics/perf_traces.h"
#include "diagnostics/telemetry_prefs.h"

namespace vellumo {

namespace {
constexpr const char* kArea = "telemetry";
}

Telemetry::Telemetry(Collaborators collaborators, Clock& clock, QTimeZone zone, QObject* parent)
    : QObject(parent), c_(std::move(collaborators)), clock_(clock), gate_(std::move(zone)) {}

QCoro::Task<void> Telemetry::initialize() {
  setSettings(co_await loadSettings());
  try {
    const auto stored = co_await TelemetryPrefs::readDailyCount(*c_.preferences);
    // A text that does not encode back to itself leaves lastSavedDaily_ unset, so the next
    // saveDailyCount() with a count writes it in the current form.
    gate_.setDailyCount(DailyCount::parse(stored));
    // What is stored need not be written again until the count moves.
    if (gate_.dailyCount() && DailyCount::encode(*gate_.dailyCount()) == stored) lastSavedDaily_ = stored;
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  co_await start();
}

QCoro::Task<TelemetrySettings> Telemetry::loadSettings() {
  try {
    co_return co_await TelemetryPrefs::loadSettings(*c_.preferences);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  TelemetrySettings fallback;
  // Must be set by hand: a default TelemetrySettings has diagnostics on, and a failed read could
  // hide a stored "false".
  fallback.diagnosticsEnabled = false;
  co_return fallback;
}

void Telemetry::setSettings(TelemetrySettings settings) {
  settings_ = std::move(settings);
  Q_EMIT settingsChanged(settings_);
}

QCoro::Task<void> Telemetry::start() {
  const bool on = settings_.diagnosticsEnabled;
  // Each step has its own guard, so a failure in one does not keep the later ones from running.
  guard([&] {
    c_.setup->setEnabled(on);
    if (on) {
      c_.setup->options().initialize();
    } else {
      c_.setup->options().close();
    }
  });
  guard([&] { c_.reporter->setEnabled(on); });
  // Comes after the client was closed above, and still runs when closing failed.
  if (!on) guard([&] { c_.setup->disableAndWipe(); });
  co_await guardAsync([this] { return c_.usageHook->apply(); });
  co_await refreshContext();
}

QCoro::Task<void> Telemetry::setDiagnosticsEnabled(bool enabled) {
  co_await TelemetryPrefs::writeDiagnosticsEnabled(*c_.preferences, enabled);
  setSettings(co_await loadSettings());
  co_await start();
}

QCoro::Task<void> Telemetry::resetIdentity() {
  guard([&] { c_.setup->disableAndWipe(); });
  guard([&] { c_.ids->create(); });
  gate_.forgetFingerprints();
  co_await refreshContext();
}

QCoro::Task<void> Telemetry::setUsageStats(UsageSnapshot snapshot) {
  usage_ = snapshot;
  co_await refreshContext();
}

QCoro::Task<void> Telemetry::refreshContext() {
  if (!settings_.diagnosticsEnabled) co_return;
  std::optional<DiagnosticsContext> context;
  try {
    context = co_await DiagnosticsContext::collect(*c_.settingsSource, usage_);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
    co_return;
  }
  // Checked a second time because the switch may have been turned off while collect() was
  // suspended; without this the user would be applied to a client that is meant to be off.
  if (!settings_.diagnosticsEnabled) co_return;
  guard([&] { c_.setup->applyUser(*context); });
}

void Telemetry::guard(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    onSdkFailure(std::current_exception());
  }
}

// The step is taken by value so that it lives in the coroutine's frame until the awaited task
// ends; a reference to the caller's temporary could dangle after a suspension.
QCoro::Task<void> Telemetry::guardAsync(std::function<QCoro::Task<void>()> step) {
  try {
    co_await step();
  } catch (...) {
    onSdkFailure(std::current_exception());
  }
}

void Telemetry::onSdkFailure(std::exception_ptr error, std::optional<std::string> stack) {
  if (inFailure_) return;
  inFailure_ = true;
  // Clears the flag on every way out, even when the logging throws; otherwise all later failures
  // would be dropped by the test above.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inFailure_};
  DiagnosticLog::warn(kArea, "sdk_failed", error, std::move(stack));
}

void Telemetry::onLogEntry(const LogEntry& entry) {
  try {
    if (QThread::currentThread() == thread()) {
      breadcrumbFromLog(entry);
    } else {
      // Queued to this object's thread: dropped if it is gone by then.
      handOver_.post([this, entry] {
        try {
          breadcrumbFromLog(entry);
        } catch (...) {
        }
      });
    }
  } catch (...) {
  }
}

std::optional<std::string> Telemetry::breadcrumbMessage(const LogEntry& entry) {
  // The look-ahead demands a space or the end after the match, so words cut off by other
  // characters do not count. "sdk_failed status:401 more" gives "sdk_failed status:401", "timeout
  // key:a/b" gives only "timeout", and "a/b" gives nothing.
  static const QRegularExpression codeWord(
      QStringLiteral("^[A-Za-z0-9_.:]+(?: [a-z]+:[A-Za-z0-9_?.-]+)?(?=\\z| )"));
  // The type is used only when there is no code; a code that is present but empty gives no
  // breadcrumb.
  const auto& text = entry.code ? entry.code : entry.type;
  if (!text || text->empty()) return std::nullopt;
  const auto match = codeWord.match(QString::fromStdString(*text));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(0).toStdString();
}

void Telemetry::breadcrumbFromLog(const LogEntry& entry) {
  if (!settings_.diagnosticsEnabled) return;
  const auto message = breadcrumbMessage(entry);
  if (!message) return;
  try {
    c_.setup->addBreadcrumb(entry.area, *message);
  } catch (...) {
  }
}

void Telemetry::reportError(std::string_view area, std::exception_ptr error, std::optional<std::string> stack,
                            bool fatal) {
  if (!settings_.diagnosticsEnabled) return;
  reportError(ErrorReport::of(area, error, std::move(stack), fatal));
}

void Telemetry::reportError(const ErrorReport& report) {
  if (!settings_.diagnosticsEnabled) return;
  const auto verdict = gate_.decide(report, clock_.now());
  // Not awaited: the decision stands whatever the write does, and the write
  // logs its own failure.
  saveDailyCount();
  // The gate has already counted the report, so a failed send still uses up one of the day's
  // places.
  if (verdict == TelemetryVerdict::send) guard([&] { c_.setup->sendReport(report); });
}

QCoro::Task<void> Telemetry::saveDailyCount() {
  if (!gate_.dailyCount()) co_return;
  const auto count = *gate_.dailyCount();
  const auto text = DailyCount::encode(count);
  if (text == lastSavedDaily_) co_return;
  // Set before the write is awaited, so that another call during the write, with the count
  // unchanged, does not write the same text twice.
  lastSavedDaily_ = text;
  try {
    co_await TelemetryPrefs::saveDailyCount(*c_.preferences, count);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
}

std::shared_ptr<PerfSpan> Telemetry::startTrace(PerfTrace trace) {
  if (!settings_.diagnosticsEnabled) return NoopPerfSpan::instance();
  const auto onFailure = [this](std::exception_ptr error) { onSdkFailure(error); };
  try {
    auto span = PerfTraces::begin(*c_.reporter, trace);
    // The shared no-op handle is recognised by its address and returned as it is; only real spans
    // get the guarding wrapper.
    if (span == NoopPerfSpan::instance()) return span;
    return std::make_shared<GuardedPerfSpan>(std::move(span), onFailure);
  } catch (...) {
    onSdkFailure(std::current_exception());
    return NoopPerfSpan::instance();
  }
}

std::string Telemetry::installationId() { return c_.ids->getId(); }

}  // namespace vellumo
