/*
 * Holds the one place where the crash-report client is configured, started and stopped. The
 * initialized_ flag follows the client's state and makes repeated calls to initialize or close
 * harmless no-ops. Starting is wrapped in a guard object that puts the process-wide handlers back.
 */
#include "diagnostics/crash_report_options.h"

#include <exception>

#include <QtGlobal>

#include "diagnostics/breadcrumb_filter.h"
#include "diagnostics/crash_report_scrubber.h"

#ifndef VELLUMO_CRASH_REPORT_ENDPOINT
#define VELLUMO_CRASH_REPORT_ENDPOINT ""
#endif

namespace vellumo {
namespace {

// Puts back the handlers that were current when it was made.
class HandlerRestorer {
 public:
  // Qt returns the current message handler only when another is installed, so the default is put
  // in for a moment and the body sets the old one again at once.
  HandlerRestorer() : terminate_(std::get_terminate()), messages_(qInstallMessageHandler(nullptr)) {
    qInstallMessageHandler(messages_);
  }
  ~HandlerRestorer() {
    std::set_terminate(terminate_);
    qInstallMessageHandler(messages_);
  }
  // A copy would put the handlers back a second time, at the end of its own life.
  HandlerRestorer(const HandlerRestorer&) = delete;
  HandlerRestorer& operator=(const HandlerRestorer&) = delete;

 private:
  std::terminate_handler terminate_;
  QtMessageHandler messages_;
};

}  // namespace

std::string CrashReportOptions::buildEndpoint() { return VELLUMO_CRASH_REPORT_ENDPOINT; }

CrashReportOptions::CrashReportOptions(std::shared_ptr<AppFolders> folders,
                                       std::shared_ptr<crash_report::CrashReportClient> client, std::string endpoint)
    : folders_(std::move(folders)), client_(std::move(client)), endpoint_(std::move(endpoint)) {}

std::filesystem::path CrashReportOptions::storePath() const { return folders_->supportFolder() / kStoreFolder; }

void CrashReportOptions::initialize() {
  if (initialized_) return;
  const auto store = storePath();
  // Must be made before the client starts, since it saves the handlers of this moment. Its
  // destructor also runs when start throws.
  HandlerRestorer restorer;
  crash_report::CrashReportClientOptions options;
  configure(options, store);
  client_->start(std::move(options));
  // Set only after start has returned, so a failed start can be tried again.
  initialized_ = true;
}

void CrashReportOptions::close() {
  if (!initialized_) return;
  // Cleared first, so isInitialized is already false while the client closes.
  initialized_ = false;
  client_->close();
}

void CrashReportOptions::configure(crash_report::CrashReportClientOptions& options,
                                   const std::filesystem::path& storePath) const {
  options.endpoint = endpoint_;
  options.environment = std::string(kEnvironment);
  options.release = std::string(kRelease);
  options.dist = std::string(kDist);
  options.sampleRate = kSampleRate;
  options.tracesSampleRate = kTracesSampleRate;
  options.maxBreadcrumbs = kMaxBreadcrumbs;
  options.storePath = storePath;
  // These three hooks are the filter for outgoing data: error events, traces and breadcrumbs each
  // have their own.
  options.beforeSend = &CrashReportScrubber::beforeSend;
  options.beforeSendTransaction = &CrashReportScrubber::beforeSendTransaction;
  options.beforeBreadcrumb = &BreadcrumbFilter::beforeBreadcrumb;
}

}  // namespace vellumo
