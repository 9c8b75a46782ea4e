/*
 * Exercises the push, pull and snapshot calls of SyncApi over HTTP against a fake service,
 * checking both the requests that arrive there and the replies or exceptions that come back. A
 * call takes its token from the scripted credentials and travels through AccountApiClient; the
 * service must know that token, which the fixture sees to. Failures are provoked with scripted
 * answers, an expired token or a raised pull horizon. Request timeouts run on manual time, so they
 * pass only when a test advances the timers.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include "account/account_api_client.h"
#include "account/account_errors.h"
#include "scripted_credentials.h"
#include "support/await_task.h"
#include "support/fake_sync_service.h"
#include "support/manual_time.h"
#include "support/pending_task.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

using testing::FakeSyncService;
using testing::awaitTask;
using Answer = FakeSyncService::Answer;

// Leaves the deletion flag and the schema version at their defaults, which the push test expects
// on the wire as false and 1.
SyncChange pageChange(const std::string& uid, const std::string& hlc) {
  SyncChange change;
  change.entity = "page";
  change.uid = uid;
  change.hlc = hlc;
  change.payload = nlohmann::ordered_json{{"title", "Notes " + uid}};
  return change;
}

class SyncApiTest : public ::testing::Test {
 protected:
  SyncApiTest() {
    // Both tokens stand for the same user and device, so a renewal from tok-1 to tok-2 changes
    // nothing but the token.
    service.addToken("tok-1", "user-1", "device-a");
    service.addToken("tok-2", "user-1", "device-a");
    service.addToken("other", "user-1", "device-b");
  }

  // Waits for the reply and lets an exception through to the caller, which pushFailure depends on.
  PushReply push(std::vector<SyncChange> changes, std::string batch = "b1", std::int64_t cursor = 0) {
    return awaitTask(api.push(SyncApi::kDataSpace, PushRequest{std::move(batch), cursor, std::move(changes)}));
  }
  // Runs a push whose failure is expected and gives it.
  template <typename E>
  E pushFailure() {
    // Only E is caught; another exception type leaves the helper and fails the test. The throw for
    // an unexpected success stands after the try block, so it cannot be taken for the expected
    // failure even if E is std::runtime_error.
    try {
      push({pageChange("p1", "1768478400000-0000-" + std::string(32, 'a'))});
    } catch (const E& error) {
      return error;
    }
    throw std::runtime_error("the push did not fail as expected");
  }

  // The order of these members matters, since each is built from those above it: the timers need
  // the clock, the client needs the service's address and the timers, and the API needs the client
  // and the credentials.
  FakeSyncService service;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  AccountApiClient client{service.baseUrl() + "/", timers};
  testing::ScriptedCredentials credentials{"tok-1", "tok-2"};
  SyncApi api{client, credentials};
};

TEST_F(SyncApiTest, PushSendsTheBatchWithTheTokenAndReadsTheReply) {
  const std::string hlc = "1768478400000-0000-" + std::string(32, 'a');
  const PushReply reply = push({pageChange("p1", hlc), pageChange("p2", hlc)}, "batch-7", 0);
  // The log starts empty, so the two changes get the sequence numbers 1 and 2.
  EXPECT_EQ(reply.firstSeq, 1);
  EXPECT_EQ(reply.acceptedUntilSeq, 2);
  EXPECT_FALSE(reply.replayed);

  const auto sent = service.requestsTo("POST", "/v1/sync/vellumo/push");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(sent[0].header("accept"), "application/json");
  EXPECT_EQ(sent[0].header("content-type"), "application/json; charset=utf-8");
  const nlohmann::json body = sent[0].json();
  EXPECT_EQ(body["batch_id"], "batch-7");
  EXPECT_EQ(body["cursor"], 0);
  ASSERT_EQ(body["changes"].size(), 2u);
  EXPECT_EQ(body["changes"][1],
            (nlohmann::json{{"entity", "page"}, {"uid", "p2"}, {"hlc", hlc}, {"deleted", false},
                            {"schema_version", 1}, {"payload", {{"title", "Notes p2"}}}}));
  ASSERT_EQ(service.log("vellumo").size(), 2u);

  // The same batch again is answered as a replay, and stored once.
  EXPECT_TRUE(push({pageChange("p1", hlc), pageChange("p2", hlc)}, "batch-7", 0).replayed);
  EXPECT_EQ(service.log("vellumo").size(), 2u);
}

TEST_F(SyncApiTest, PullAsksFromTheCursorAndReadsWhoPushed) {
  const std::string hlc = "1768478400000-0000-" + std::string(32, 'b');
  push({pageChange("p1", hlc), pageChange("p2", hlc), pageChange("p3", hlc)});
  // The cursor is exclusive: from 1, the pull gives numbers 2 and 3, that is p2 and p3, and the
  // next cursor is 3, the last number delivered.
  const PullPage page = awaitTask(api.pull(SyncApi::kDataSpace, 1));
  const auto sent = service.requestsTo("GET", "/v1/sync/vellumo/pull");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.queryItemValue("since"), "1");
  EXPECT_EQ(sent[0].query.queryItemValue("limit"), "500");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  ASSERT_EQ(page.changes.size(), 2u);
  EXPECT_EQ(page.changes[0].seq, 2);
  EXPECT_EQ(page.changes[0].change.uid, "p2");
  // The push body names no device; the service derives it from the token, and tok-1 was registered
  // for device-a.
  EXPECT_EQ(page.changes[0].deviceId, "device-a");
  EXPECT_EQ(page.nextCursor, 3);
  EXPECT_FALSE(page.hasMore);
  EXPECT_EQ(page.maxSchemaVersion, 1);
}

TEST_F(SyncApiTest, SnapshotPagesOnWithTheAfterOfThePreviousPage) {
  std::vector<SyncChange> changes;
  // 501 records are one more than the page limit of 500, so the second page holds exactly one.
  // Counting from 1000 gives all uids the same length, so their text order matches their numeric
  // order.
  for (int i = 0; i < 501; ++i) changes.push_back(pageChange("p" + std::to_string(1000 + i), "1768478400000-0000-" + std::string(32, 'c')));
  push(changes);
  const SnapshotPage first = awaitTask(api.snapshot(SyncApi::kDataSpace, std::nullopt));
  EXPECT_EQ(first.state.size(), 500u);
  EXPECT_TRUE(first.hasMore);
  ASSERT_TRUE(first.nextAfter.has_value());
  // The cursor marks the end of the log, 501, and not the 500 records of this page, so a pull from
  // it would go on after the whole snapshot.
  EXPECT_EQ(first.cursor, 501);
  const SnapshotPage second = awaitTask(api.snapshot(SyncApi::kDataSpace, first.nextAfter));
  EXPECT_EQ(second.state.size(), 1u);
  EXPECT_FALSE(second.hasMore);
  // The missing value marks the last page; while there are more, it must be handed to the next
  // call unchanged.
  EXPECT_FALSE(second.nextAfter.has_value());

  const auto sent = service.requestsTo("GET", "/v1/sync/vellumo/snapshot");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].query.hasQueryItem("after"));
  EXPECT_EQ(sent[0].query.queryItemValue("limit"), "500");
  EXPECT_EQ(sent[1].query.queryItemValue("after"), QString::fromStdString(*first.nextAfter));
}

TEST_F(SyncApiTest, AnExpiredTokenIsRenewedOnceAndTheRequestRepeated) {
  service.expireToken("tok-1");
  const PushReply reply = push({pageChange("p1", "1768478400000-0000-" + std::string(32, 'a'))});
  // Number 1 shows that the refused first attempt stored nothing.
  EXPECT_EQ(reply.acceptedUntilSeq, 1);
  EXPECT_EQ(credentials.renewals, 1);
  EXPECT_TRUE(credentials.ended.empty());
  const auto sent = service.requestsTo("POST", "/v1/sync/vellumo/push");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(sent[1].header("authorization"), "Bearer tok-2");
}

TEST_F(SyncApiTest, RejectedSessionsEndWithTheServicesMessage) {
  struct Case {
    std::vector<Answer> answers;
    std::string reason;
    int renewals;
  };
  // Only token_expired earns a renewal, and only one. A second 401 ends the session with its own
  // message, so expired followed by revoked gives device_revoked, while invalid_token ends it
  // without a renewal.
  const std::vector<Case> cases = {
      {{Answer::error(401, "unauthorized", "token_expired"), Answer::error(401, "unauthorized", "token_expired")},
       "token_expired", 1},
      {{Answer::error(401, "unauthorized", "token_expired"), Answer::error(401, "unauthorized", "device_revoked")},
       "device_revoked", 1},
      {{Answer::error(401, "unauthorized", "invalid_token")}, "invalid_token", 0},
  };
  for (const auto& c : cases) {
    // Ending the session cleared signedIn, and without this reset the next case would fail with
    // NotAuthenticatedException before sending anything. Zero renewals also bring back tok-1.
    credentials.signedIn = true;
    credentials.renewals = 0;
    credentials.ended.clear();
    // The list must match the requests the case causes, the first attempt and the repeat if there
    // is one; an answer left over would reach the next case.
    for (const auto& answer : c.answers) service.script("POST", "/v1/sync/vellumo/push", answer);
    const auto lost = pushFailure<SyncSessionLostException>();
    EXPECT_EQ(lost.reason(), c.reason);
    EXPECT_EQ(credentials.ended, std::vector<std::string>{c.reason});
    EXPECT_EQ(credentials.renewals, c.renewals) << c.reason;
  }
  // With nobody signed in, the credentials throw before a token exists, and the caller gets that
  // exception as it is, not as a lost session.
  credentials.signedIn = false;
  pushFailure<NotAuthenticatedException>();
}

TEST_F(SyncApiTest, ServiceErrorsReachTheCallerWithTheirDetails) {
  struct Case {
    Answer answer;
    int status;
    std::string message;
    nlohmann::json details;
    std::optional<int> retryAfter;
  };
  // Retry-After counts only when it is a number: "7" gives 7 seconds, while "soon" gives no value
  // and leaves the rest of the error intact.
  Answer limited = Answer::error(429, "rate_limited", "slow_down");
  limited.headers.push_back({"Retry-After", "7"});
  Answer unavailable = Answer::error(503, "unavailable", "maintenance");
  unavailable.headers.push_back({"Retry-After", "soon"});
  // The details are the body's fields apart from error and message, so the 413 answer leaves just
  // its index 3. A body that is not JSON keeps its status and gets the message bad_response.
  const std::vector<Case> cases = {
      {Answer::json(400, {{"error", "bad_request"}, {"message", "hlc_in_future"}, {"server_time", 1768478500000}}),
       400, "hlc_in_future", {{"server_time", 1768478500000}}, std::nullopt},
      {Answer::json(413, {{"error", "too_large"}, {"message", "payload_too_large"}, {"index", 3}}), 413,
       "payload_too_large", {{"index", 3}}, std::nullopt},
      {Answer::error(409, "conflict", "batch_conflict"), 409, "batch_conflict", nlohmann::json::object(), std::nullopt},
      {limited, 429, "slow_down", nlohmann::json::object(), 7},
      {unavailable, 503, "maintenance", nlohmann::json::object(), std::nullopt},
      {Answer{500, "<html><body>Bad gateway</body></html>", {{"Content-Type", "text/html"}}, {}}, 500,
       "bad_response", nlohmann::json::object(), std::nullopt},
  };
  for (const auto& c : cases) {
    service.script("POST", "/v1/sync/vellumo/push", c.answer);
    const auto error = pushFailure<SyncApiException>();
    EXPECT_EQ(error.status(), c.status);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(error.details(), c.details) << c.status;
    EXPECT_EQ(error.retryAfterSeconds(), c.retryAfter) << c.status;
  }
  // None of these statuses touches the session: no renewal, no sign-out.
  EXPECT_TRUE(credentials.ended.empty());
  EXPECT_EQ(credentials.renewals, 0);
}

TEST_F(SyncApiTest, AnOldCursorIsAnsweredGone) {
  // With the horizon at 10, a pull from cursor 3 asks for entries the service no longer offers.
  service.setPullHorizon("vellumo", 10);
  try {
    awaitTask(api.pull(SyncApi::kDataSpace, 3));
    ADD_FAILURE() << "no failure";
  } catch (const SyncApiException& error) {
    EXPECT_EQ(error.status(), 410);
  }
}

TEST_F(SyncApiTest, RepliesOfTheWrongShapeAreNoRecords) {
  service.script("POST", "/v1/sync/vellumo/push", Answer{200, "[]", {}, {}});
  // An array where an object is due counts as a network failure, whereas the next reply ends in
  // SyncReplyError, so callers have to expect both types.
  EXPECT_EQ(pushFailure<SyncNetworkException>().kind(), "bad_response");
  service.script("POST", "/v1/sync/vellumo/push", Answer{200, "", {}, {}});
  pushFailure<SyncReplyError>();
}

// Pages wait up to 60 s, twice the default of the other requests.
TEST_F(SyncApiTest, PagesTimeOutAfterSixtySeconds) {
  // The answer is held back ten minutes, far beyond the limit, so that the client's own timer ends
  // the request.
  service.script("GET", "/v1/sync/vellumo/pull", Answer{200, "{}", {}, std::chrono::milliseconds(600000)});
  auto pulling = api.pull(SyncApi::kDataSpace, 0);
  testing::PendingTask<SyncNetworkException> pull(std::move(pulling));
  // Measures real time, unlike the manual timers, and bounds both waiting loops at 30 seconds in
  // total so that a stuck request fails instead of hanging.
  QElapsedTimer waited;
  waited.start();
  while (service.requests.empty() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The request must be under way before time moves; an advance made earlier could pass before its
  // timeout was set.
  ASSERT_FALSE(service.requests.empty());
  timers.advance(std::chrono::milliseconds(59999));
  // Gives a timeout that fired too early the chance to show; at 59999 ms the task must still be
  // open, and one more millisecond completes the 60 seconds.
  QCoreApplication::processEvents();
  EXPECT_FALSE(pull.done);
  timers.advance(std::chrono::milliseconds(1));
  while (!pull.done && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(pull.done);
  ASSERT_TRUE(pull.failure);
  EXPECT_EQ(pull.failure->kind(), "timeout");
}

}  // namespace
}  // namespace vellumo
