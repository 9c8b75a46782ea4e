// The sync cycle: requests coalesced into one follow-up, retries after 2,
// 4, 8, 16, 32, then 60 s or the server's retry-after, the status after
// each kind of failure, and the state in which no cycle runs.
#include <gtest/gtest.h>

#include "sync_client.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using Answer = testing::FakeSyncService::Answer;
using testing::awaitTask;
using testing::SyncClient;

constexpr const char* kCycleDevice = "cccccccccccccccccccccccccccccc01";
// The tests script answers for this route and count the requests to it, since a cycle pulls even
// when the computer has nothing to send.
constexpr const char* kPullPath = "/v1/sync/vellumo/pull";

// Each test gets its own service, folder, clock and timers from SyncWorld. The timers move only
// when a test advances them, so a 60 s delay is checked without waiting for it.
class SyncCycleTest : public ::testing::Test, protected testing::SyncWorld {};

TEST_F(SyncCycleTest, OfflineRetriesAfterTwoFourEightSixteenThirtyTwoThenSixtySeconds) {
  // Nothing listens on port 1 of this computer.
  SyncClient client(service, temp / "offline", clock, timers, kCycleDevice, "token", "user-1", "http://127.0.0.1:1");
  client.startSignedIn();
  // Signing in starts a cycle by itself. Its failure is the first of the series, so the loop below
  // begins with a delay of 2 s already set.
  client.waitIdle();
  ASSERT_EQ(client.runner.status().state, SyncState::offline);
  ASSERT_TRUE(client.runner.status().error);
  EXPECT_EQ(client.runner.status().error->kind, "network");
  // Doubling 32 s would give 64 s, so the first 60 s shows the cap and the second shows that the
  // delay stays there.
  for (const auto delay : {2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
    SCOPED_TRACE(delay.count());
    EXPECT_EQ(client.runner.retryDelay(), delay);
    const int before = client.cycles();
    // Stops 1 ms short of the retry. Processing events gives a timer that fired too early the
    // chance to start its cycle, which the count would then show.
    timers.advance(delay - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(client.cycles(), before);
    timers.advance(1ms);
    client.waitIdle();
    EXPECT_EQ(client.cycles(), before + 1);
    EXPECT_EQ(client.runner.status().state, SyncState::offline);
  }
}

TEST_F(SyncCycleTest, EachRefusalSetsItsStatusAndItsRetry) {
  SyncClient client(service, temp / "c", clock, timers, kCycleDevice, "token");
  client.startSignedIn();
  client.waitIdle();
  ASSERT_EQ(client.runner.status().state, SyncState::idle);
  // One refusal by the service and what must follow. An empty `retry` means that no retry may be
  // scheduled.
  struct Row {
    int status;
    std::optional<int> retryAfterSeconds;
    std::optional<std::chrono::milliseconds> retry;
  };
  // The 404 row carries a Retry-After of 5 s and still expects no retry: the header does not turn
  // a final refusal into a passing one.
  const Row rows[] = {
      {503, 120, 120s},         // the server's delay, once
      {429, std::nullopt, 2s},  // then the series starts over
      {500, std::nullopt, 2s},
      {400, std::nullopt, std::nullopt},  // refused for good: no retry
      {404, 5, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    Answer answer = Answer::error(row.status, "refused", "refused_" + std::to_string(row.status));
    if (row.retryAfterSeconds) answer.headers.emplace_back("Retry-After", QByteArray::number(*row.retryAfterSeconds));
    // A scripted answer serves one request. The sync right below uses it up, and the second sync
    // of the round gets the service's ordinary answer.
    service.script("GET", kPullPath, answer);
    client.sync();
    const SyncStatus& status = client.runner.status();
    EXPECT_EQ(status.state, SyncState::error);
    ASSERT_TRUE(status.error);
    EXPECT_EQ(status.error->kind, "api");
    EXPECT_EQ(status.error->status, row.status);
    EXPECT_EQ(status.error->message, "refused_" + std::to_string(row.status));
    EXPECT_EQ(client.runner.retryScheduled(), row.retry.has_value());
    if (row.retry) {
      EXPECT_EQ(client.runner.retryDelay(), *row.retry);
    }
    // A cycle that succeeds starts the series over and clears the error.
    client.sync();
    EXPECT_EQ(client.runner.status().state, SyncState::idle);
    EXPECT_FALSE(client.runner.status().error);
    EXPECT_FALSE(client.runner.retryScheduled());
  }
  // Consecutive failures double the delay; a success resets it.
  service.script("GET", kPullPath, Answer::error(500, "x", "x"));
  // Two failures with no success between them: the first sets 2 s, the second 4 s.
  service.script("GET", kPullPath, Answer::error(500, "x", "x"));
  client.sync();
  client.sync();
  EXPECT_EQ(client.runner.retryDelay(), 4s);
  client.sync();
  // Zero stands for no retry waiting.
  EXPECT_EQ(client.runner.retryDelay(), 0s);
}

TEST_F(SyncCycleTest, RequestsDuringACycleLeadToExactlyOneMoreCycle) {
  SyncClient client(service, temp / "c", clock, timers, kCycleDevice, "token");
  client.startSignedIn();
  client.waitIdle();
  const int before = client.cycles();
  const std::size_t pulls = service.requestsTo("GET", kPullPath).size();
  Answer slow = Answer::json(200, {{"changes", nlohmann::json::array()},
                                   {"next_cursor", 0},
                                   {"has_more", false},
                                   {"max_schema_version", 1}});
  // The delay holds the first cycle in its pull while the other three requests are made. With a
  // quick answer they could each find no cycle running and start their own.
  slow.delay = 300ms;
  service.script("GET", kPullPath, slow);
  auto first = client.runner.requestCycle();
  ASSERT_TRUE(client.runner.cycleRunning());
  auto second = client.runner.requestCycle();
  auto third = client.runner.requestCycle();
  auto fourth = client.runner.requestCycle();
  awaitTask(std::move(first));
  awaitTask(std::move(second));
  awaitTask(std::move(third));
  awaitTask(std::move(fourth));
  // The three waited for the follow-up, which has finished.
  EXPECT_FALSE(client.runner.cycleRunning());
  // Four requests give two cycles: the one already running and one follow-up shared by the other
  // three.
  EXPECT_EQ(client.cycles(), before + 2);
  EXPECT_EQ(service.requestsTo("GET", kPullPath).size(), pulls + 2);
}

TEST_F(SyncCycleTest, ABurstOfLocalChangesStartsOneCycleTwoSecondsAfterTheLast) {
  SyncClient client(service, temp / "c", clock, timers, kCycleDevice, "token");
  client.startSignedIn();
  client.waitIdle();
  const int before = client.cycles();
  for (int i = 0; i < 10; ++i) {
    // Nine gaps of 150 ms put the last change 1350 ms after the first. A delay counted from the
    // first change would therefore run out before the check 1 ms short of the debounce, which
    // expects no cycle yet.
    if (i > 0) timers.advance(150ms);
    client.createPage("Page " + std::to_string(i));
    // The pending count follows each change at once.
    EXPECT_TRUE(testing::spinUntil([&] { return client.runner.status().pending == i + 1; }));
  }
  timers.advance(SyncRunner::kOutboxDebounce - 1ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(client.cycles(), before);
  timers.advance(1ms);
  client.waitIdle();
  EXPECT_GT(client.cycles(), before);
  // One push carried all ten (the feed's word about it may add a pull).
  EXPECT_EQ(service.requestsTo("POST", "/v1/sync/vellumo/push").size(), 1u);
  EXPECT_EQ(service.log("vellumo").size(), 10u);
  EXPECT_EQ(client.runner.status().pending, 0);
}

TEST_F(SyncCycleTest, ANewerServerSchemaStopsSyncingUntilTheNextSession) {
  SyncClient client(service, temp / "c", clock, timers, kCycleDevice, "token");
  client.startSignedIn();
  client.waitIdle();
  // The service now reports a schema version above the 1 it gave while the first cycle succeeded.
  service.maxSchemaVersion = 2;
  client.createPage("Kept here");
  client.sync();
  EXPECT_EQ(client.runner.status().state, SyncState::needsUpdate);
  // The state alone tells the user what to do; it is not reported as a failure, and no timer would
  // try again.
  EXPECT_FALSE(client.runner.status().error);
  EXPECT_FALSE(client.runner.retryScheduled());
  const std::size_t requests = service.requests.size();
  client.sync();
  // Even a sync asked for directly sends nothing in this state.
  EXPECT_EQ(service.requests.size(), requests);
  // Signing in again is a new session: syncing starts over.
  service.maxSchemaVersion = 1;
  // The account goes through signed out first, so the same user coming back counts as a new
  // session.
  client.account.set(std::nullopt);
  client.account.set("user-1");
  client.waitIdle();
  awaitTask(client.runner.onSessionChanged("user-1"));
  client.waitIdle();
  EXPECT_EQ(client.runner.status().state, SyncState::idle);
}

}  // namespace
}  // namespace vellumo
