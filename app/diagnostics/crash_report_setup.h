// CrashReportSetup: what telemetry does on the crash-report client: the
// scope, breadcrumbs, our error reports, and wiping the client's data on
// this computer. Calls while the client is not running do nothing. UI
// thread only; client failures propagate to the caller (Telemetry's guard).
#pragma once

#include <memory>
#include <string>

#include "diagnostics/crash_report_options.h"
#include "diagnostics/diagnostics_context.h"
#include "diagnostics/error_report.h"
#include "diagnostics/install_id_store.h"
#include "platform/clock.h"

namespace vellumo {

class CrashReportSetup {
 public:
  // The clock is borrowed and must outlive the set-up.
  CrashReportSetup(std::shared_ptr<CrashReportOptions> options, std::shared_ptr<InstallIdStore> ids, Clock& clock);
  CrashReportSetup(const CrashReportSetup&) = delete;
  CrashReportSetup& operator=(const CrashReportSetup&) = delete;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  CrashReportOptions& options() const { return *options_; }

  // Sets the context's tags and a user that holds only the installation id.
  void applyUser(const DiagnosticsContext& context);
  // A breadcrumb of ours: level info, now, data {"source": "vellumo"}.
  void addBreadcrumb(const std::string& category, const std::string& message);
  // Closes the client, wipes its data and starts it again when it was
  // running and the set-up is enabled.
  void disableAndWipe();
  // Deletes the client's store folder with everything queued in it. A
  // file-system failure is logged ("telemetry", "wipe_failed") and ends it.
  void wipeCaches();
  // Sends one event for the report, with the report in the hint.
  void sendReport(const ErrorReport& report);

 private:
  std::shared_ptr<CrashReportOptions> options_;
  std::shared_ptr<InstallIdStore> ids_;
  Clock& clock_;
  bool enabled_ = false;
};

}  // namespace vellumo
