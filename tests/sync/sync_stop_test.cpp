// Stopping a computer's runner while its work is under way: stop ends only
// once that work has, so that the database, the engine and everything else
// the runner borrows may close and go right after it, as the workspace
// swap and the tests' computers do; nothing of the closed computer runs on
// when its files are opened again.
#include <gtest/gtest.h>

#include "support/settle_events.h"
#include "sync_client.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::SyncClient;

constexpr const char* kStoppedDevice = "5555555555555555555555555555aa01";
constexpr const char* kWriterDevice = "5555555555555555555555555555aa02";
constexpr int kWritten = 40;

class SyncStopTest : public ::testing::Test, protected testing::SyncWorld {
 protected:
  void SetUp() override {
    // Another computer's records wait on the service.
    SyncClient writer{service, temp / "writer", clock, timers, kWriterDevice, "token-writer"};
    writer.startSignedIn();
    writer.waitIdle();
    for (int i = 0; i < kWritten; ++i) writer.createPage("Written elsewhere " + std::to_string(i));
    writer.sync();
    ASSERT_EQ(writer.outboxCount(), 0);
  }
  std::unique_ptr<SyncClient> open() {
    return std::make_unique<SyncClient>(service, temp / "stopped", clock, timers, kStoppedDevice, "token-stopped");
  }
};

TEST_F(SyncStopTest, StopEndsAfterTheCycleUnderWayAndNothingOfTheClosedComputerRunsOn) {
  const std::int64_t seq = service.currentSeq("vellumo");
  std::unique_ptr<SyncClient> client = open();
  client->createPage("Written here");
  // Every answer comes late: the first cycle is still waiting for the
  // service when stop is asked for, and a follow-up is requested behind it.
  service.answerDelay = 300ms;
  client->startSignedIn();
  ASSERT_TRUE(client->runner.cycleRunning());
  client->runner.wake();
  awaitTask(client->runner.stop());

  EXPECT_FALSE(client->runner.cycleRunning());
  EXPECT_EQ(client->runner.status().state, SyncState::off);
  // The cycle ran to its end: pushed, pulled and stored with its cursor.
  EXPECT_EQ(client->outboxCount(), 0);
  EXPECT_EQ(client->count("SELECT count(*) FROM pages"), kWritten + 1);
  EXPECT_EQ(client->meta("cursor"), std::to_string(seq + 1));
  // And no follow-up starts once stopped.
  const int cycles = client->cycles();
  testing::settleEvents();
  timers.advance(SyncRunner::kLongestRetry);
  testing::settleEvents();
  EXPECT_EQ(client->cycles(), cycles);
  EXPECT_FALSE(client->runner.cycleRunning());

  // Closed and freed; time and the event loop move on, and the same files
  // open again as another computer object.
  service.answerDelay = 0ms;
  client.reset();
  timers.advance(SyncRunner::kLongestRetry);
  testing::settleEvents();
  client = open();
  client->startSignedIn();
  client->waitIdle();
  client->sync();
  EXPECT_EQ(client->runner.status().state, SyncState::idle);
  EXPECT_EQ(client->count("SELECT count(*) FROM pages"), kWritten + 1);
  EXPECT_EQ(client->meta("cursor"), std::to_string(seq + 1));
}

}  // namespace
}  // namespace vellumo
