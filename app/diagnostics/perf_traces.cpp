/*
 * Opens a transaction on the crash-report client and wraps it as a PerfSpan, or hands out the
 * shared no-op handle when tracing cannot run.
 */
#include "diagnostics/perf_traces.h"

#include "diagnostics/client_perf_span.h"

namespace vellumo {

std::shared_ptr<PerfSpan> PerfTraces::begin(const CrashReporter& reporter, PerfTrace trace) {
  // This test must come before client() is used below: the client is reached only when reporting
  // is enabled and initialized.
  if (!reporter.enabled() || !reporter.options().isInitialized()) return NoopPerfSpan::instance();
  return std::make_shared<ClientPerfSpan>(start(reporter.options().client(), trace));
}

std::shared_ptr<crash_report::ClientSpan> PerfTraces::start(crash_report::CrashReportClient& client,
                                                             PerfTrace trace) {
  return client.startTransaction(wireName(trace), kOperation, kOrigin);
}

}  // namespace vellumo
