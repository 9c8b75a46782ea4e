// TelemetryOption: the hook for usage telemetry. Usage statistics are not
// collected; its one operation does nothing.
#pragma once

#include <QCoroTask>

namespace vellumo {

class TelemetryOption {
 public:
  QCoro::Task<void> apply() { co_return; }
};

}  // namespace vellumo
