// ClientPerfSpan: a PerfSpan over a span of the crash-report client.
//
// A parent never closes before its children: when its finish is called while
// children are still open, its client span closes once the last of them has
// finished (a child that is never finished keeps its trace from being sent,
// as an unfinished trace is never sent). Attributes are set when finish is
// called, while the client span is still open.
#pragma once

#include <memory>
#include <optional>

#include "diagnostics/perf_span.h"
#include "platform/crash_report/client_span.h"

namespace vellumo {

class ClientPerfSpan final : public PerfSpan, public std::enable_shared_from_this<ClientPerfSpan> {
 public:
  // `parent` is kept alive until this span has closed.
  explicit ClientPerfSpan(std::shared_ptr<crash_report::ClientSpan> span,
                          std::shared_ptr<ClientPerfSpan> parent = nullptr);

  std::shared_ptr<PerfSpan> child(PerfSegment segment) override;
  void finish(PerfOutcome outcome, const PerfAttributes& attributes) override;

  static crash_report::SpanStatus statusOf(PerfOutcome outcome);

 private:
  void closeWhenReady();
  void childClosed();

  std::shared_ptr<crash_report::ClientSpan> span_;
  std::shared_ptr<ClientPerfSpan> parent_;
  int openChildren_ = 0;
  std::optional<crash_report::SpanStatus> status_;  // set by finish
  bool closed_ = false;
};

}  // namespace vellumo
