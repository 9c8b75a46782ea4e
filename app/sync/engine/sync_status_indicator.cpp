/*
 * Filters the engine's statuses into the one to show. onStatus stores the latest and calls update,
 * as both timer callbacks do; update decides from latest_, the shown state and the timers, and
 * publish hands out the result.
 */
#include "sync/engine/sync_status_indicator.h"

#include "platform/timer_source.h"

namespace vellumo {

std::string HomeSyncStatusValue::toString() const {
  return "HomeSyncStatusValue(shown: " + (shown ? vellumo::toString(shown->state) : std::string("null")) +
         ", canRefresh: " + (canRefresh ? "true" : "false") + ", pulled: " + (pulled ? "true" : "false") + ")";
}

SyncStatusIndicator::SyncStatusIndicator(const SyncStatus& initial, TimerSource& timers)
    : timers_(timers), latest_(initial) {
  update();
}

SyncStatusIndicator::~SyncStatusIndicator() { dispose(); }

bool SyncStatusIndicator::isNoticeState(SyncState state) {
  switch (state) {
    case SyncState::syncing:
    case SyncState::offline:
    case SyncState::error:
    case SyncState::needsUpdate:
    case SyncState::accountSwitchPending: return true;
    case SyncState::idle:
    case SyncState::off:
    case SyncState::signedOut: return false;
  }
  return false;
}

void SyncStatusIndicator::onStatus(const SyncStatus& status) {
  if (disposed_) return;
  latest_ = status;
  update();
}

void SyncStatusIndicator::dispose() {
  disposed_ = true;
  spinnerTimer_.reset();
  holdTimer_.reset();
}

// Example: syncing from 0 ms appears at 500 and is held until 1500. Idle at 700 keeps it shown,
// and the hold timer's update at 1500 clears it. Idle at 300 cancels the spinner timer, so nothing
// appears.
void SyncStatusIndicator::update() {
  if (disposed_) return;
  const std::optional<SyncStatus>& shown = state().shown;
  const bool showingSyncing = shown && shown->state == SyncState::syncing;
  const bool holding = holdTimer_ && holdTimer_->isActive();
  if (latest_.state != SyncState::syncing) {
    spinnerTimer_.reset();
    spinnerDue_ = false;
    if (isNoticeState(latest_.state)) {
      holdTimer_.reset();
      publish(latest_);
    } else if (showingSyncing && holding) {
      publish(shown);
    } else {
      holdTimer_.reset();
      publish(std::nullopt);
    }
    return;
  }
  if (showingSyncing) {
    publish(latest_);
    return;
  }
  if (spinnerDue_) {
    spinnerTimer_.reset();
    holdTimer_ = timers_.start(kHold, [this] {
      // Reset before update, which would otherwise see an active hold.
      holdTimer_.reset();
      update();
    });
    publish(latest_);
    return;
  }
  if (!spinnerTimer_ || !spinnerTimer_->isActive()) {
    spinnerTimer_ = timers_.start(kShowDelay, [this] {
      spinnerTimer_.reset();
      if (disposed_) return;
      spinnerDue_ = true;
      update();
    });
  }
  // Until the delay is over the previous line stays, for example offline during a retry.
  publish(shown);
}

void SyncStatusIndicator::publish(std::optional<SyncStatus> shown) {
  HomeSyncStatusValue next;
  next.shown = std::move(shown);
  // Taken from the latest state, not the shown one, which may lag behind it.
  next.canRefresh = latest_.state != SyncState::off && latest_.state != SyncState::signedOut;
  setState(std::move(next));
}

}  // namespace vellumo
