/*
 * Feeds the running crash-report client with the user, breadcrumbs and error reports, and clears
 * its store. Each feeding method does nothing until the options have started the client, so
 * initialize has to come first; what arrives earlier is not kept. Breadcrumbs and reports get the
 * marks that the filter and scrubber look for, and would be dropped without them.
 */
#include "diagnostics/crash_report_setup.h"

#include <system_error>

#include "diagnostics/breadcrumb_filter.h"
#include "log/coded_error.h"
#include "diagnostics/crash_report_scrubber.h"
#include "diagnostics/crash_report_tags.h"
#include "log/diagnostic_log.h"
#include "diagnostics/stack_frames.h"

namespace vellumo {

CrashReportSetup::CrashReportSetup(std::shared_ptr<CrashReportOptions> options, std::shared_ptr<InstallIdStore> ids,
                                   Clock& clock)
    : options_(std::move(options)), ids_(std::move(ids)), clock_(clock) {}

void CrashReportSetup::applyUser(const DiagnosticsContext& context) {
  if (!options_->isInitialized()) return;
  // Asked for only once the client is known to run, so a stopped client causes no lookup of the
  // id.
  const auto id = ids_->getId();
  const auto tags = CrashReportTags::of(context);
  options_->client().configureScope([&](crash_report::ClientScope& scope) {
    // Tags are written one by one: a key already in the scope is replaced, and keys not in this
    // set stay.
    for (const auto& [key, value] : tags) scope.tags[key] = value;
    scope.user = crash_report::ReportUser{id, {}, {}, {}};
  });
}

void CrashReportSetup::addBreadcrumb(const std::string& category, const std::string& message) {
  if (!options_->isInitialized()) return;
  crash_report::Breadcrumb breadcrumb;
  breadcrumb.timestamp = clock_.now();
  breadcrumb.category = category;
  breadcrumb.message = message;
  breadcrumb.level = crash_report::BreadcrumbLevel::info;
  breadcrumb.data = {{BreadcrumbFilter::kSourceKey, BreadcrumbFilter::kSource}};
  options_->client().addBreadcrumb(std::move(breadcrumb));
}

void CrashReportSetup::disableAndWipe() {
  // Read before close, which clears the flag.
  const bool wasRunning = options_->isInitialized();
  options_->close();
  // Wiped between close and a new start, so the client is not running while its folder is deleted.
  wipeCaches();
  if (wasRunning && enabled_) options_->initialize();
}

void CrashReportSetup::wipeCaches() {
  // Everything the client keeps on this computer lives in its store folder:
  // reports queued while offline carry the old installation id, so they go
  // with it.
  std::error_code error;
  const auto store = options_->storePath();
  // A missing folder is the normal case of nothing to wipe. If the check itself fails, the code
  // goes on to the warning and skips the removal.
  if (!std::filesystem::exists(store, error) && !error) return;
  if (!error) std::filesystem::remove_all(store, error);
  if (error) {
    const FileSystemError failure("cannot wipe " + store.string(), error.value());
    // A failure is logged and not thrown, so disableAndWipe still reaches its restart.
    DiagnosticLog::warn("telemetry", "wipe_failed", &failure);
  }
}

void CrashReportSetup::sendReport(const ErrorReport& report) {
  if (!options_->isInitialized()) return;
  crash_report::CrashEvent event;
  event.level = report.fatal ? crash_report::EventLevel::fatal : crash_report::EventLevel::error;
  crash_report::ExceptionValue exception;
  // Type and code come from the report, with no free text of the error. The scrubber writes the
  // same two values again from the hint.
  exception.type = report.errorType;
  exception.value = report.errorCode;
  exception.mechanism = crash_report::Mechanism{report.area, false};
  exception.frames = StackFrames::of(report.stack);
  event.exceptions.push_back(std::move(exception));
  crash_report::EventHint hint;
  // Stored as an ErrorReport by value: beforeSend looks for exactly this type, and a pointer or
  // wrapper here would make it drop the event.
  hint.values[CrashReportScrubber::kReportHint] = report;
  options_->client().captureEvent(std::move(event), hint);
}

}  // namespace vellumo
