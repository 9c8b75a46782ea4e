/*
 * Wraps a client span so that a tree of spans closes from the leaves up. Calling finish records
 * the status and attributes; closeWhenReady then closes the client span once no child is open, and
 * tells the parent, which makes the same test for itself.
 */
#include "diagnostics/client_perf_span.h"

namespace vellumo {

ClientPerfSpan::ClientPerfSpan(std::shared_ptr<crash_report::ClientSpan> span, std::shared_ptr<ClientPerfSpan> parent)
    : span_(std::move(span)), parent_(std::move(parent)) {}

crash_report::SpanStatus ClientPerfSpan::statusOf(PerfOutcome outcome) {
  switch (outcome) {
    case PerfOutcome::ok: return crash_report::SpanStatus::ok;
    case PerfOutcome::offline: return crash_report::SpanStatus::unavailable;
    case PerfOutcome::error: return crash_report::SpanStatus::internalError;
  }
  return crash_report::SpanStatus::ok;
}

std::shared_ptr<PerfSpan> ClientPerfSpan::child(PerfSegment segment) {
  // An inactive client span is reused for the child instead of starting a new one under it.
  auto inner = span_->isInactive() ? span_ : span_->startChild(wireName(segment));
  auto child = std::make_shared<ClientPerfSpan>(std::move(inner), shared_from_this());
  ++openChildren_;
  return child;
}

void ClientPerfSpan::finish(PerfOutcome outcome, const PerfAttributes& attributes) {
  if (status_) return;
  status_ = statusOf(outcome);
  for (const auto& [attribute, value] : attributes) span_->setData(wireName(attribute), label(value));
  closeWhenReady();
}

void ClientPerfSpan::closeWhenReady() {
  // With two children open, finish stops here at count 2, the first child's close stops here at 1,
  // and the second's goes through at 0. Children closing before finish stop on the missing status.
  if (closed_ || !status_ || openChildren_ > 0) return;
  closed_ = true;
  // Moved to a local, so the parent lives through the call below and is let go afterwards.
  auto parent = std::move(parent_);
  span_->finish(*status_);
  if (parent) parent->childClosed();
}

void ClientPerfSpan::childClosed() {
  --openChildren_;
  closeWhenReady();
}

}  // namespace vellumo
