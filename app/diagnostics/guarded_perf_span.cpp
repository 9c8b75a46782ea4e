/*
 * Forwards span calls to an inner handle and passes whatever it throws to the failure callback, so
 * tracing cannot break the traced work through the inner handle.
 */
#include "diagnostics/guarded_perf_span.h"

namespace vellumo {

GuardedPerfSpan::GuardedPerfSpan(std::shared_ptr<PerfSpan> inner, OnFailure onFailure)
    : inner_(std::move(inner)), onFailure_(std::move(onFailure)) {}

std::shared_ptr<PerfSpan> GuardedPerfSpan::child(PerfSegment segment) {
  try {
    auto child = inner_->child(segment);
    // The shared no-op handle is recognised by its pointer and returned bare, since it has nothing
    // to guard. Other children are wrapped with the same callback, which extends the guard to
    // every depth.
    if (child == NoopPerfSpan::instance()) return child;
    return std::make_shared<GuardedPerfSpan>(std::move(child), onFailure_);
  } catch (...) {
    onFailure_(std::current_exception());
    return NoopPerfSpan::instance();
  }
}

void GuardedPerfSpan::finish(PerfOutcome outcome, const PerfAttributes& attributes) {
  try {
    inner_->finish(outcome, attributes);
  } catch (...) {
    onFailure_(std::current_exception());
  }
}

}  // namespace vellumo
