// What the account button shows of the sync status: "Syncing…" only after
// 500 ms of syncing and then for at least 1 s, notices at once, and the
// texts of each state and of the time since the last sync.
#include <gtest/gtest.h>

#include "l10n/locale.h"
#include "l10n/orbisk_sync_localizations.h"
#include "support/manual_time.h"
#include "sync/engine/sync_status_indicator.h"
#include "sync/engine/sync_status_menu.h"
#include "sync/engine/sync_status_text.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Checks the three steps from a sync status to what the user sees: whether a state is shown, its
// wording, and the menu entries it adds. The indicator tests send statuses and move a manual
// clock, which lets them test the waits to the millisecond; the text and menu tests are plain
// calls with fixed input. The helper here sets nothing but the state, so an idle status from it
// has no last sync time and reads as "Not synced yet".
SyncStatus inState(SyncState state) {
  SyncStatus status;
  status.state = state;
  return status;
}

class SyncStatusIndicatorTest : public ::testing::Test {
 protected:
  // Reduces the shown status to its state, with nullopt when the indicator shows nothing.
  std::optional<SyncState> shown() const {
    const auto& value = indicator.state().shown;
    return value ? std::optional(value->state) : std::nullopt;
  }
  // Sends `state` and lets `after` pass.
  void at(SyncState state, std::chrono::milliseconds after = 0ms) {
    // The status goes in before time moves, so `after` is time spent in the new state.
    indicator.onStatus(inState(state));
    timers.advance(after);
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  SyncStatusIndicator indicator{inState(SyncState::idle), timers};
};

TEST_F(SyncStatusIndicatorTest, AShortCycleNeverShowsSyncing) {
  at(SyncState::syncing, 300ms);
  EXPECT_FALSE(shown());
  // Passes the 500 ms mark, at 1300 ms in all, to prove that the wait begun by syncing does not
  // fire after the cycle has ended.
  at(SyncState::idle, 1s);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(indicator.state().canRefresh);
}

TEST_F(SyncStatusIndicatorTest, SyncingShowsAfterHalfASecondAndStaysAtLeastASecond) {
  // A cycle of 700 ms: shown from 500 ms to 1.5 s.
  at(SyncState::syncing, 499ms);
  EXPECT_FALSE(shown());
  timers.advance(1ms);
  EXPECT_EQ(shown(), SyncState::syncing);
  // Idle arrives at 500 ms, just as syncing appears, so the one-second hold runs to 1500 ms: still
  // shown at 700 and 1499, gone at 1500.
  at(SyncState::idle, 200ms);
  EXPECT_EQ(shown(), SyncState::syncing);
  timers.advance(799ms);
  EXPECT_EQ(shown(), SyncState::syncing);
  timers.advance(1ms);
  EXPECT_FALSE(shown());

  // A cycle of 3 s: shown from 500 ms until it ends.
  at(SyncState::syncing, 2900ms);
  EXPECT_EQ(shown(), SyncState::syncing);
  // A repeated syncing status does not restart the wait or hide what is shown. When idle comes at
  // 3000 ms, syncing has been visible for 2500 ms, so no hold is left and it disappears at once.
  at(SyncState::syncing, 100ms);
  at(SyncState::idle);
  EXPECT_FALSE(shown());
}

TEST_F(SyncStatusIndicatorTest, NoticesShowAtOnceAlsoDuringTheHold) {
  for (const SyncState notice :
       {SyncState::offline, SyncState::error, SyncState::needsUpdate, SyncState::accountSwitchPending}) {
    SCOPED_TRACE(toString(notice));
    // Syncing appears at 500 ms and would be held until 1500; the notice replaces it at 600. The
    // two seconds that follow pass the end of that hold, which must not clear the notice.
    at(SyncState::syncing, 600ms);
    ASSERT_EQ(shown(), SyncState::syncing);
    at(notice);
    EXPECT_EQ(shown(), notice);
    timers.advance(2s);
    EXPECT_EQ(shown(), notice);
    at(SyncState::idle);
  }
  // Signed out is not a notice: nothing is shown, and refreshing is no longer offered.
  at(SyncState::signedOut);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(indicator.state().canRefresh);
}

TEST_F(SyncStatusIndicatorTest, NothingChangesOnceDisposed) {
  at(SyncState::syncing, 100ms);
  // Disposed with 400 ms of the wait left. The pending timer must go too, and a later status, even
  // a notice that would otherwise show at once, has no effect and starts no timer.
  indicator.dispose();
  timers.advance(2s);
  at(SyncState::offline);
  EXPECT_FALSE(shown());
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(SyncStatusTextTest, EachStateAndTheTimeSinceTheLastSync) {
  const OrbiskSyncLocalizations texts = OrbiskSyncLocalizations::load(Locale::parse("en"));
  const Clock::TimePoint now = Clock::TimePoint(std::chrono::milliseconds(1768478400000));
  // Counts back from a fixed `now`; a negative age puts the last sync in the future, as a clock
  // set back would.
  const auto idleSince = [&](std::chrono::microseconds ago) {
    SyncStatus status = inState(SyncState::idle);
    status.lastSyncAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now - ago);
    return SyncStatusText::describe(texts, status, now).toStdString();
  };
  EXPECT_EQ(SyncStatusText::describe(texts, inState(SyncState::idle), now).toStdString(), "Not synced yet");
  // Ages sit on both sides of each change of unit and round down: 3599 s is 59 min, 24 h less 1 ms
  // is 23 h, and 72 h 5 min is 3 days. A future time reads as just now.
  const std::pair<std::chrono::microseconds, const char*> ages[] = {
      {-5s, "Synced just now"},           {59s, "Synced just now"},
      {60s, "Synced 1 min ago"},          {3599s, "Synced 59 min ago"},
      {3600s, "Synced 1 h ago"},          {24h - 1ms, "Synced 23 h ago"},
      {24h, "Synced 1 day ago"},          {72h + 5min, "Synced 3 days ago"},
  };
  for (const auto& [ago, text] : ages) EXPECT_EQ(idleSince(ago), text) << ago.count();
  const std::pair<SyncState, const char*> states[] = {
      {SyncState::syncing, "Syncing…"},
      {SyncState::offline, "No connection. We will sync when it is back."},
      {SyncState::needsUpdate, "Update Vellumo to keep syncing."},
      {SyncState::error, "Sync failed. We will try again."},
      {SyncState::accountSwitchPending, "Waiting for confirmation: changes from another account"},
  };
  for (const auto& [state, text] : states) {
    EXPECT_EQ(SyncStatusText::describe(texts, inState(state), now).toStdString(), text) << toString(state);
  }
  // Compared with each other, not with a literal: both states must give the same text.
  EXPECT_EQ(SyncStatusText::describe(texts, inState(SyncState::signedOut), now),
            SyncStatusText::describe(texts, inState(SyncState::off), now));
}

TEST(SyncStatusMenuTest, TheAnswersOfAStateComeFirstOnlyWhileItIsShown) {
  using E = SyncMenuEntry;
  const std::vector<E> always = {E::syncNow, E::account, E::settings};
  EXPECT_EQ(SyncStatusMenu::entries(std::nullopt), always);
  // These states add no entry of their own, so the menu is the same as with no state shown.
  for (const SyncState state : {SyncState::syncing, SyncState::offline, SyncState::error}) {
    EXPECT_EQ(SyncStatusMenu::entries(state), always) << toString(state);
  }
  EXPECT_EQ(SyncStatusMenu::entries(SyncState::needsUpdate),
            (std::vector<E>{E::updateApp, E::divider, E::syncNow, E::account, E::settings}));
  EXPECT_EQ(SyncStatusMenu::entries(SyncState::accountSwitchPending),
            (std::vector<E>{E::resolveAccountSwitch, E::divider, E::syncNow, E::account, E::settings}));
}

}  // namespace
}  // namespace vellumo
