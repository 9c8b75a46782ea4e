/*
 * Checks the account HTTP client against a fake service on loopback, from the bytes it sends to
 * the kind of failure it reports. A test scripts an answer for one method and path, sends a
 * request, and then looks at the decoded JSON, the exception or the requests the service recorded.
 * An HTTP error reply surfaces as SyncApiException; anything without a usable reply surfaces as
 * SyncNetworkException, whose kind tells the causes apart. Time-outs run on a manual clock, so
 * sixty seconds pass without waiting. The last test needs no server and checks only how a device
 * list is read.
 */
#include <gtest/gtest.h>

#include <QtNetwork/QTcpServer>

#include <memory>

#include "account/account_api.h"
#include "account/account_api_client.h"
#include "account/account_errors.h"
#include "account_fixture.h"
#include "support/pending_task.h"

namespace vellumo {
namespace {

using testing::FakeAccountService;
using testing::awaitTask;
using Answer = FakeAccountService::Answer;

class AccountApiClientTest : public ::testing::Test {
 protected:
  // Blocks until the task ends and rethrows its failure, so tests can put a plain try block around
  // it.
  nlohmann::json send(ApiRequest request) { return awaitTask(client.send(std::move(request))); }

  // The order matters: timers needs the clock, and the client needs the service's address and the
  // timers. Destruction runs backwards, so the client goes first, while everything it refers to is
  // still there.
  FakeAccountService service;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  // The slash is added on purpose: every test through this client also covers a base address that
  // ends in one.
  AccountApiClient client{service.baseUrl() + "/", timers};
};

TEST_F(AccountApiClientTest, SendsTheHeadersAndTheJsonBody) {
  service.script("POST", "/v1/x", Answer::json(200, {{"ok", true}}));
  const auto reply =
      send({"POST", "/v1/x", std::string("tok"), {{"since", "5"}, {"limit", "500"}}, nlohmann::json{{"a", "é"}}, {}});
  EXPECT_EQ(reply, (nlohmann::json{{"ok", true}}));
  ASSERT_EQ(service.requests.size(), 1u);
  const auto& request = service.requests[0];
  EXPECT_EQ(request.path, "/v1/x");
  EXPECT_EQ(request.query.queryItemValue("since"), "5");
  EXPECT_EQ(request.query.queryItemValue("limit"), "500");
  EXPECT_EQ(request.header("accept"), "application/json");
  EXPECT_EQ(request.header("authorization"), "Bearer tok");
  EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.json(), (nlohmann::json{{"a", "é"}}));
}

TEST_F(AccountApiClientTest, ARequestWithoutTokenOrBodySendsNeither) {
  service.script("GET", "/v1/y", Answer{200, {}, {}, {}});
  // An empty success body is read as an empty object, not as a bad response, so calls that return
  // nothing need no special case.
  EXPECT_EQ(send({"GET", "/v1/y", std::nullopt, {}, std::nullopt, {}}), nlohmann::json::object());
  const auto& request = service.requests.at(0);
  EXPECT_TRUE(request.header("authorization").isEmpty());
  EXPECT_TRUE(request.header("content-type").isEmpty());
  EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(AccountApiClientTest, AddressesIgnoreOneTrailingSlashOfTheBase) {
  AccountApiClient bare(service.baseUrl(), timers);
  const ApiRequest request{"GET", "/v1/me/devices", std::nullopt, {}, std::nullopt, {}};
  // client was built with a trailing slash and bare without one. Equal results mean that the slash
  // is neither doubled nor lost.
  EXPECT_EQ(bare.addressOf(request), client.addressOf(request));
  EXPECT_EQ(bare.addressOf(request).toString(), service.baseUrl() + "/v1/me/devices");
}

TEST_F(AccountApiClientTest, ErrorRepliesDecodeIntoServiceErrors) {
  struct Case {
    Answer answer;
    int status;
    std::string error, message;
    nlohmann::json details;
    std::optional<int> retryAfter;
  };
  // Keys other than error and message end up in the exception's details, here the scope "push".
  Answer limited = Answer::json(429, {{"error", "rate_limited"}, {"message", "slow_down"}, {"scope", "push"}});
  limited.headers.push_back({"Retry-After", "17"});
  const std::vector<Case> cases = {
      {Answer::error(401, "unauthorized", "token_expired"), 401, "unauthorized", "token_expired", {}, {}},
      {limited, 429, "rate_limited", "slow_down", {{"scope", "push"}}, 17},
      {Answer{500, "<html>oops</html>", {}, {}}, 500, "internal", "bad_response", {}, {}},
      {Answer::json(503, {{"error", 5}, {"message", nullptr}}), 503, "internal", "bad_response", {}, {}},
  };
  for (const auto& c : cases) {
    service.script("GET", "/v1/e", c.answer);
    try {
      send({"GET", "/v1/e", std::nullopt, {}, std::nullopt, {}});
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.status;
    } catch (const SyncApiException& error) {
      EXPECT_EQ(error.status(), c.status);
      EXPECT_EQ(error.error(), c.error);
      EXPECT_EQ(error.message(), c.message);
      // A case written with {} holds a null JSON value, while the exception reports missing
      // details as an empty object. The null is translated before comparing.
      EXPECT_EQ(error.details(), c.details.is_null() ? nlohmann::json::object() : c.details);
      EXPECT_EQ(error.retryAfterSeconds(), c.retryAfter);
    }
  }
}

TEST_F(AccountApiClientTest, SuccessThatIsNoObjectIsABadResponse) {
  // Two of these bodies are valid JSON, an array and a string, but a success reply has to be an
  // object.
  for (const QByteArray& body : {QByteArray("[1,2]"), QByteArray("not json"), QByteArray("\"text\"")}) {
    service.script("GET", "/v1/b", Answer{200, body, {}, {}});
    try {
      send({"GET", "/v1/b", std::nullopt, {}, std::nullopt, {}});
      ADD_FAILURE() << body.toStdString();
    } catch (const SyncNetworkException& error) {
      EXPECT_EQ(error.kind(), "bad_response");
    }
  }
}

TEST_F(AccountApiClientTest, RedirectsAreNotFollowed) {
  service.script("GET", "/v1/r", Answer{302, {}, {{"Location", (service.baseUrl() + "/v1/elsewhere").toUtf8()}}, {}});
  try {
    send({"GET", "/v1/r", std::string("secret-token"), {}, std::nullopt, {}});
    ADD_FAILURE();
  } catch (const SyncNetworkException& error) {
    EXPECT_EQ(error.kind(), "bad_response");
  }
  // The exception alone would not show that the target was left alone. This does, and with it that
  // the bearer token was not carried to another address.
  EXPECT_TRUE(service.requestsTo("GET", "/v1/elsewhere").empty());
}

TEST_F(AccountApiClientTest, OnlyHttpsOrThisComputerIsReached) {
  // Each base breaks the rule differently: plain HTTP to a remote host, a scheme other than HTTP
  // on loopback, plain HTTP to a private network address, and text that is no address.
  for (const char* base : {"http://example.com", "ftp://127.0.0.1", "http://10.0.0.1:8080", "not an address"}) {
    AccountApiClient unsafe(base, timers);
    try {
      awaitTask(unsafe.send({"GET", "/v1/me/devices", std::string("tok"), {}, std::nullopt, {}}));
      ADD_FAILURE() << base;
    } catch (const SyncNetworkException& error) {
      // The kind is "client", not the "socket" of a failed connection: the client itself turns the
      // address down.
      EXPECT_EQ(error.kind(), "client") << base;
    }
  }
  EXPECT_TRUE(AccountApiClient::isSafeAddress(QUrl("https://api.example.com/v1")));
  EXPECT_TRUE(AccountApiClient::isSafeAddress(QUrl("http://[::1]:81/v1")));
  EXPECT_TRUE(AccountApiClient::isSafeAddress(QUrl("http://localhost:81/v1")));
}

TEST_F(AccountApiClientTest, NoServerIsASocketFailure) {
  quint16 port = 0;
  {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe closes at the end of this block, which
    // leaves a port number that nobody listens on.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  AccountApiClient gone("http://127.0.0.1:" + QString::number(port), timers);
  try {
    awaitTask(gone.send({"GET", "/v1/me/devices", std::nullopt, {}, std::nullopt, {}}));
    ADD_FAILURE();
  } catch (const SyncNetworkException& error) {
    EXPECT_EQ(error.kind(), "socket");
  }
}

TEST_F(AccountApiClientTest, AReplyHeadThatNeverComesTimesOut) {
  service.script("GET", "/v1/slow", Answer{200, "{}", {}, std::chrono::minutes(10)});
  auto sending = client.send({"GET", "/v1/slow", std::nullopt, {}, std::nullopt, std::chrono::seconds(60)});
  testing::PendingTask<SyncNetworkException> slow(std::move(sending));
  // The clock may move only after the request has reached the service. Otherwise the test could
  // time out a request that was still on its way.
  ASSERT_TRUE(testing::spinUntil([&] { return !service.requests.empty(); }));
  timers.advance(std::chrono::seconds(59));
  // Gives a time-out that fired too early the chance to reach the task; without it the next check
  // could pass too soon. At 59 of 60 seconds the task must still wait.
  testing::settleEvents();
  EXPECT_FALSE(slow.done);
  timers.advance(std::chrono::seconds(1));
  ASSERT_TRUE(testing::spinUntil([&] { return slow.done; }));
  ASSERT_TRUE(slow.failure);
  EXPECT_EQ(slow.failure->kind(), "timeout");
}

TEST_F(AccountApiClientTest, ARequestWhoseClientGoesEndsCutOff) {
  // The reply goes with the client's network manager before any answer:
  // the request ends as a failure instead of waiting for ever.
  service.script("GET", "/v1/slow", Answer{200, "{}", {}, std::chrono::minutes(10)});
  // A client of its own, because the test has to destroy it in the middle of a request.
  auto going = std::make_unique<AccountApiClient>(service.baseUrl(), timers);
  auto sending = going->send({"GET", "/v1/slow", std::nullopt, {}, std::nullopt, std::chrono::seconds(60)});
  testing::PendingTask<SyncNetworkException> slow(std::move(sending));
  ASSERT_TRUE(testing::spinUntil([&] { return !service.requests.empty(); }));
  EXPECT_FALSE(slow.done);
  going.reset();
  ASSERT_TRUE(testing::spinUntil([&] { return slow.done; }));
  ASSERT_TRUE(slow.failure);
  EXPECT_EQ(slow.failure->kind(), "client");
  // Its time-out finds nothing left to stop.
  timers.advance(std::chrono::seconds(60));
  testing::settleEvents();
}

TEST_F(AccountApiClientTest, AnOversizedReplyIsCutOff) {
  // One byte more than the limit is the smallest reply that has to be refused.
  service.script("GET", "/v1/big", Answer{200, QByteArray(AccountApiClient::kMaxReplyBytes + 1, ' '), {}, {}});
  try {
    send({"GET", "/v1/big", std::nullopt, {}, std::nullopt, {}});
    ADD_FAILURE();
  } catch (const SyncNetworkException& error) {
    EXPECT_EQ(error.kind(), "bad_response");
  }
}

TEST(AccountApiTest, DeviceListNeedsEveryKey) {
  const nlohmann::json entry = {{"id", "d1"},           {"app_id", "vellumo"},
                                {"platform", "linux"},  {"name", "Laptop"},
                                {"app_version", "0.2.0"}, {"created_at", "2026-01-01T10:00:00Z"},
                                {"last_seen_at", "2026-01-02T10:00:00.250Z"}, {"current", true}};
  const auto devices = AccountApi::readDevices({{"devices", {entry}}});
  ASSERT_EQ(devices.size(), 1u);
  // Times are kept in milliseconds since 1970: 10:00 UTC on 2 January 2026 is second 1767348000,
  // and the fraction .250 adds 250.
  EXPECT_EQ(devices[0].lastSeenAt.time_since_epoch().count(), 1767348000250);
  EXPECT_TRUE(devices[0].current);
  for (const auto& key : {"id", "app_id", "platform", "name", "app_version", "created_at", "last_seen_at", "current"}) {
    auto broken = entry;
    broken.erase(key);
    // A good entry stands before the broken one, so one bad device fails the whole list instead of
    // being skipped.
    EXPECT_THROW(AccountApi::readDevices({{"devices", {entry, broken}}}), nlohmann::json::exception) << key;
  }
  auto badTime = entry;
  badTime["last_seen_at"] = "yesterday";
  EXPECT_THROW(AccountApi::readDevices({{"devices", {badTime}}}), nlohmann::json::exception);
}

}  // namespace
}  // namespace vellumo
