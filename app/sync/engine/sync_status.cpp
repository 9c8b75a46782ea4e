/*
 * Turns sync states and whole statuses into fixed text; an out-of-range state reads as off.
 */
#include "sync/engine/sync_status.h"

#include <chrono>

namespace vellumo {

std::string toString(SyncState state) {
  switch (state) {
    case SyncState::off: return "SyncState.off";
    case SyncState::signedOut: return "SyncState.signedOut";
    case SyncState::idle: return "SyncState.idle";
    case SyncState::syncing: return "SyncState.syncing";
    case SyncState::offline: return "SyncState.offline";
    case SyncState::error: return "SyncState.error";
    case SyncState::needsUpdate: return "SyncState.needsUpdate";
    case SyncState::accountSwitchPending: return "SyncState.accountSwitchPending";
  }
  return "SyncState.off";
}

std::string SyncStatus::toString() const {
  const std::string last =
      lastSyncAt ? std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(lastSyncAt->time_since_epoch()).count())
                 : "null";
  // The qualified call is needed because the member toString hides the free function. Only the
  // error's kind is printed, not its message or status: a network failure ends in "error:
  // network)".
  return "SyncStatus(state: " + vellumo::toString(state) + ", pending: " + std::to_string(pending) +
         ", realtime: " + (realtime ? "true" : "false") + ", lastSyncAt: " + last +
         ", error: " + (error ? error->kind : "null") + ")";
}

}  // namespace vellumo
