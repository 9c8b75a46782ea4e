// ClientSpan: a running trace of the crash-report client, or one of its
// child spans.
//
// Handles are shared: a child keeps what it needs of its trace alive. Only
// the thread that started the trace may use it. Once finished, a span
// ignores further data and finishes.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/crash_report/crash_event.h"

namespace vellumo::crash_report {

class ClientSpan {
 public:
  virtual ~ClientSpan() = default;
  // True for the client's inactive span: given while the client is not
  // running or a trace was not sampled; everything on it does nothing.
  virtual bool isInactive() const = 0;
  // A child span with the given operation; the inactive span again when this
  // one is inactive.
  virtual std::shared_ptr<ClientSpan> startChild(const std::string& operation) = 0;
  virtual void setData(const std::string& key, const nlohmann::json& value) = 0;
  // Ends the span. Finishing a trace sends it with the children finished so
  // far; children finished later are not sent.
  virtual void finish(SpanStatus status) = 0;
  virtual bool isFinished() const = 0;
};

}  // namespace vellumo::crash_report
