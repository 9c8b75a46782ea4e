// PerfTraces: begins a trace on the crash-report client.
#pragma once

#include <memory>

#include "diagnostics/crash_reporter.h"
#include "diagnostics/perf_span.h"
#include "platform/crash_report/crash_report_client.h"

namespace vellumo {

class PerfTraces {
 public:
  // The operation and origin every trace of ours carries.
  static constexpr const char* kOperation = "vellumo.perf";
  static constexpr const char* kOrigin = "manual";

  // The no-op handle when the reporter is off or the client is not running,
  // otherwise a ClientPerfSpan over a new client trace. Client failures
  // propagate.
  static std::shared_ptr<PerfSpan> begin(const CrashReporter& reporter, PerfTrace trace);
  // Starts the client trace named by the trace's wire name.
  static std::shared_ptr<crash_report::ClientSpan> start(crash_report::CrashReportClient& client, PerfTrace trace);
};

}  // namespace vellumo
