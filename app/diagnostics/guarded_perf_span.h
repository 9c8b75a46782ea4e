// GuardedPerfSpan: keeps every failure of the crash-report client away from
// the feature that traces.
//
// Failures of the inner handle go to the failure callback (Telemetry's
// onSdkFailure); a child that cannot be made is the no-op handle.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "diagnostics/perf_span.h"

namespace vellumo {

class GuardedPerfSpan final : public PerfSpan {
 public:
  using OnFailure = std::function<void(std::exception_ptr)>;
  GuardedPerfSpan(std::shared_ptr<PerfSpan> inner, OnFailure onFailure);

  std::shared_ptr<PerfSpan> child(PerfSegment segment) override;
  void finish(PerfOutcome outcome, const PerfAttributes& attributes) override;

 private:
  std::shared_ptr<PerfSpan> inner_;
  OnFailure onFailure_;
};

}  // namespace vellumo
