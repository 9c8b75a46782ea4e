// SyncCycleTrace: one syncCycle performance trace per sync cycle, read from
// the published sync status. The trace starts when the state becomes
// syncing, noting how many changes waited; it ends when the state leaves
// syncing, with ok (idle), offline, or error (any other state) and the
// bucket of that count. A trace still running when the program ends is
// never finished.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vellumo {

class PerfSpan;
struct SyncStatus;

class SyncCycleTrace {
 public:
  // `start` starts a syncCycle trace (the telemetry's, or the no-op one).
  using Start = std::function<std::shared_ptr<PerfSpan>()>;
  explicit SyncCycleTrace(Start start) : start_(std::move(start)) {}

  // Every published status, in order.
  void onStatus(const SyncStatus& status);

 private:
  Start start_;
  bool syncing_ = false;
  std::shared_ptr<PerfSpan> trace_;
  // The changes that waited when the cycle began.
  std::int64_t waiting_ = 0;
};

}  // namespace vellumo
