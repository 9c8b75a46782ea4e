// SyncStatus: what the sync engine publishes about itself: its state, when
// it last finished a cycle, how many changes wait in the outbox, whether the
// live feed is connected, and the error of the last failure.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"

namespace vellumo {

enum class SyncState { off, signedOut, idle, syncing, offline, error, needsUpdate, accountSwitchPending };

// "SyncState.idle" and so on.
std::string toString(SyncState state);

struct SyncError {
  // "network", "api", "internal", "session_lost", "record_rejected" or
  // "clear_failed".
  std::string kind;
  std::optional<std::string> message;
  // The reply's status, for "api" only. Not compared.
  std::optional<int> status;

  bool operator==(const SyncError& other) const { return kind == other.kind && message == other.message; }
};

struct SyncStatus {
  SyncState state = SyncState::off;
  std::optional<Clock::TimePoint> lastSyncAt;
  int pending = 0;
  bool realtime = false;
  std::optional<SyncError> error;

  bool operator==(const SyncStatus&) const = default;
  // "SyncStatus(state: SyncState.idle, pending: 3, realtime: false,
  // lastSyncAt: <ms or null>, error: <kind or null>)"
  std::string toString() const;
};

}  // namespace vellumo
