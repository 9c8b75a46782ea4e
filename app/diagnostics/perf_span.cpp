/*
 * Creates the do-nothing handle on first use and returns that same object afterwards, which lets
 * callers recognise it by pointer.
 */
#include "diagnostics/perf_span.h"

namespace vellumo {

std::shared_ptr<PerfSpan> NoopPerfSpan::instance() {
  static const std::shared_ptr<PerfSpan> span = std::make_shared<NoopPerfSpan>();
  return span;
}

}  // namespace vellumo
