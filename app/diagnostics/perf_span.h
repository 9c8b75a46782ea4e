// PerfSpan: the handle a feature holds while one traced operation runs.
//
// Callers never test whether tracing is on: with diagnostics off they get the
// shared no-op handle, which takes the same calls and does nothing. A handle
// and its children are used on the thread that started the trace, and must
// not outlive the Telemetry that made them.
#pragma once

#include <memory>

#include "diagnostics/perf_trace.h"

namespace vellumo {

class PerfSpan {
 public:
  virtual ~PerfSpan() = default;
  // A child segment around an expensive inner step.
  virtual std::shared_ptr<PerfSpan> child(PerfSegment segment) = 0;
  // Ends the span with an outcome and attributes; a second finish is ignored.
  virtual void finish(PerfOutcome outcome = PerfOutcome::ok, const PerfAttributes& attributes = {}) = 0;
};

// The one constant handle that does nothing; handing it out allocates nothing.
class NoopPerfSpan final : public PerfSpan {
 public:
  static std::shared_ptr<PerfSpan> instance();
  std::shared_ptr<PerfSpan> child(PerfSegment) override { return instance(); }
  void finish(PerfOutcome, const PerfAttributes&) override {}
};

}  // namespace vellumo
