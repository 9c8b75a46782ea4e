/*
 * Drives the lifecycle listener with hand-made state sequences and checks what reaches its two
 * partners, the app lock and the sync wake. The lock records the states it hears, the wake counts
 * its calls and can be told to throw, and a log capture shows the faults. A last test covers the
 * mapping from Qt's application states.
 */
#include "startup/app_lifecycle_listener.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/service_locator.h"
#include "startup/qt_lifecycle_adapter.h"
#include "startup/sync_wake.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using State = AppLifecycleState;

struct RecordingLock final : AppLockLifecycle {
  std::vector<State> seen;
  void onLifecycleChanged(State state) override { seen.push_back(state); }
};

struct CountingWake final : SyncWake {
  int wakes = 0;
  bool fail = false;
  void wake() override {
    ++wakes;
    if (fail) throw std::runtime_error("feed down");
  }
};

class AppLifecycleListenerTest : public ::testing::Test {
 protected:
  void registerWake() {
    services.registerLazySingleton<SyncWake>([this](ServiceLocator&) { return wake; });
  }
  void deliver(std::initializer_list<State> states) {
    for (State state : states) listener.onLifecycleChanged(state);
  }

  ServiceLocator services;
  RecordingLock lock;
  std::shared_ptr<CountingWake> wake = std::make_shared<CountingWake>();
  // Built before a test calls registerWake, so the wake has to be looked up when a state arrives,
  // not at construction.
  AppLifecycleListener listener{lock, services.provider<SyncWake>()};
};

TEST_F(AppLifecycleListenerTest, EqualStatesInARowAreIgnoredAndOnlyResumedWakesSync) {
  registerWake();
  deliver({State::resumed, State::resumed, State::paused, State::paused, State::resumed, State::inactive,
           State::hidden, State::detached});
  // Eight states go in and six come out, because the second resumed and the second paused repeat
  // their predecessor. Two resumed states remain, hence two wakes.
  EXPECT_EQ(lock.seen, (std::vector<State>{State::resumed, State::paused, State::resumed, State::inactive,
                                           State::hidden, State::detached}));
  EXPECT_EQ(wake->wakes, 2);
  EXPECT_EQ(listener.lastState(), State::detached);
}

TEST_F(AppLifecycleListenerTest, AMissingWakeIsLoggedAsAFaultAndTheLockStillHearsEveryChange) {
  testing::LogCapture log;
  deliver({State::paused, State::resumed});
  EXPECT_EQ(lock.seen, (std::vector<State>{State::paused, State::resumed}));
  // One entry for two states: paused asks for no wake, so its absence is noticed at resumed.
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"sync/"}));
}

TEST_F(AppLifecycleListenerTest, AFailingWakeIsLoggedAndTheListenerGoesOn) {
  testing::LogCapture log;
  registerWake();
  wake->fail = true;
  deliver({State::resumed, State::paused, State::resumed});
  // The counter goes up before the throw, so 2 shows that the first failure did not stop the
  // second attempt.
  EXPECT_EQ(wake->wakes, 2);
  EXPECT_EQ(lock.seen.size(), 3u);
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"sync/", "sync/"}));
  EXPECT_TRUE(listener.onExitRequested());
}

TEST(QtLifecycleAdapterTest, QtStatesMapOntoLifecycleStates) {
  EXPECT_EQ(lifecycleStateOf(Qt::ApplicationActive), State::resumed);
  EXPECT_EQ(lifecycleStateOf(Qt::ApplicationInactive), State::inactive);
  EXPECT_EQ(lifecycleStateOf(Qt::ApplicationHidden), State::hidden);
  EXPECT_EQ(lifecycleStateOf(Qt::ApplicationSuspended), State::paused);
}

}  // namespace
}  // namespace vellumo
