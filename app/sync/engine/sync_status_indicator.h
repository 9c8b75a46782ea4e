// SyncStatusIndicator: which sync status the sidebar's account button shows,
// and for how long, so that short cycles do not make its line flicker.
//
// Syncing shows only after 500 ms of continuous syncing and then stays at
// least 1 s (and as long as syncing goes on); offline, error, needsUpdate
// and accountSwitchPending show at once, also during that second; idle,
// off and signedOut clear the line.
//
// UI thread only. Borrows the timers, which must outlive it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/state_holder.h"
#include "sync/engine/sync_status.h"

namespace vellumo {

class PendingTimer;
class TimerSource;

struct HomeSyncStatusValue {
  // The status to show; none: no status line.
  std::optional<SyncStatus> shown;
  // The latest state is neither off nor signedOut: "Sync Now" can run.
  bool canRefresh = false;
  bool pulled = false;

  // `pulled` is not compared.
  bool operator==(const HomeSyncStatusValue& other) const {
    return shown == other.shown && canRefresh == other.canRefresh;
  }
  // "HomeSyncStatusValue(shown: SyncState.syncing, canRefresh: true, pulled: false)"
  std::string toString() const;
};

class SyncStatusIndicator final : public StateHolder<HomeSyncStatusValue> {
 public:
  static constexpr std::chrono::milliseconds kShowDelay{500};
  static constexpr std::chrono::milliseconds kHold{1000};

  SyncStatusIndicator(const SyncStatus& initial, TimerSource& timers);
  ~SyncStatusIndicator();

  // Every status the engine publishes.
  void onStatus(const SyncStatus& status);
  // Nothing changes after this; the timers are cancelled.
  void dispose();

  static bool isNoticeState(SyncState state);

 private:
  void update();
  void publish(std::optional<SyncStatus> shown);

  TimerSource& timers_;
  SyncStatus latest_;
  std::unique_ptr<PendingTimer> spinnerTimer_;
  std::unique_ptr<PendingTimer> holdTimer_;
  bool spinnerDue_ = false;
  bool disposed_ = false;
};

}  // namespace vellumo
