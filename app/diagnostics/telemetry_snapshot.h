// TelemetrySnapshot: takes the usage snapshot (signed in, page and
// collection counts) and hands it to Telemetry, which refreshes the
// crash-report context with it.
#pragma once

#include <functional>

#include <QCoroTask>

#include "diagnostics/telemetry.h"

namespace vellumo {

struct PageAndCollectionCounts {
  int pages = 0;
  int collections = 0;
};

class TelemetrySnapshot {
 public:
  // The page store's counts, read off the UI thread by the store.
  using CountsReader = std::function<QCoro::Task<PageAndCollectionCounts>()>;
  // Whether the account session holds a signed-in user.
  using SignedInReader = std::function<bool()>;

  // `telemetry` is borrowed and must outlive the snapshot.
  TelemetrySnapshot(Telemetry& telemetry, CountsReader counts, SignedInReader signedIn);
  TelemetrySnapshot(const TelemetrySnapshot&) = delete;
  TelemetrySnapshot& operator=(const TelemetrySnapshot&) = delete;

  // A failure is logged under "telemetry"; the snapshot then stays as it was.
  QCoro::Task<void> record();

 private:
  Telemetry& telemetry_;
  CountsReader counts_;
  SignedInReader signedIn_;
};

}  // namespace vellumo
