/*
 * Runs an AccountSession against a fake account service, a memory keychain and a clock moved by
 * hand, through sign-in, restore, token refresh, device calls, sign-out and account deletion. The
 * tests drive its tasks with awaitTask and then compare the session in memory, the record in the
 * keychain and the requests the service received. A scripted answer replaces the fake's usual
 * reply to one request, so a repeated call gets the usual reply again. Signals and log lines are
 * collected along the way, because what the session announces and logs is checked too.
 */
#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include "account/account_errors.h"
#include "account_fixture.h"
#include "store/sync/device_id.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using Answer = testing::FakeAccountService::Answer;

class AccountSessionTest : public testing::AccountFixture {
 protected:
  AccountSessionTest() {
    // A missing user is recorded as "none", so the end of a session shows up in the list as an
    // entry of its own.
    QObject::connect(&session, &AccountSession::userChanged, [this](std::optional<AccountUser> user) {
      users.push_back(user ? user->id : "none");
    });
    QObject::connect(&session, &AccountSession::profileChanged,
                     [this](std::optional<AccountProfile> profile) { profiles.push_back(profile); });
  }
  // The session belongs to the base class and is destroyed after users and profiles. Its remaining
  // work is finished here, while the lists that the signal handlers write to still exist.
  ~AccountSessionTest() override { awaitTask(session.settled()); }

  // Counts over the whole test and is never reset, so tests compare totals: 1 after the first
  // refresh, 2 after the next.
  std::size_t refreshes() const { return service.requestsTo("POST", "/v1/auth/refresh").size(); }
  // Every diagnostic line: no token may be in any of them.
  std::string allLogText() {
    std::string text;
    for (const auto& entry : logs.entries()) text += entry + "\n";
    return text;
  }

  std::vector<std::string> users;
  std::vector<std::optional<AccountProfile>> profiles;
};

TEST_F(AccountSessionTest, SignInStoresTheSessionAndSendsTheDevice) {
  providerSignsIn("user-a", "https://photos.example/ada.png");
  const SignInResult result = awaitTask(session.signIn(google));
  ASSERT_EQ(result.status, SignInStatus::ok);
  EXPECT_EQ(result.user->id, "user-a");

  const auto requests = service.requestsTo("POST", "/v1/auth/google");
  ASSERT_EQ(requests.size(), 1u);
  const auto body = requests[0].json();
  EXPECT_EQ(body["id_token"], service.idTokenFor("user-a"));
  // No access token exists before the sign-in, so the request has no authorization header; the ID
  // token in the body is the proof of identity.
  EXPECT_TRUE(requests[0].header("authorization").isEmpty());
  const auto& device = body["device"];
  EXPECT_TRUE(DeviceId::isValid(device["id"].get<std::string>()));
  // The id sent must be the one kept in the keychain, or the service would see a new device at the
  // next sign-in.
  EXPECT_EQ(device["id"], keychain->values.at(DeviceId::kStorageKey));
  EXPECT_EQ(device, (nlohmann::json{{"id", device["id"]},
                                    {"app_id", "vellumo"},
                                    {"platform", "linux"},
                                    {"name", "Test Laptop"},
                                    {"app_version", "0.2.0"}}));

  const auto stored = nlohmann::json::parse(storedSession());
  // Both sides are parsed, so the order of the keys does not matter. The clock stands still during
  // the test, so a token lifetime of 3600 seconds gives exactly now plus 3600000 milliseconds.
  EXPECT_EQ(stored, nlohmann::json::parse(R"({"access_token":")" + service.lastAccessToken +
                                          R"(","access_expires_at":)" + std::to_string(clock.nowMs() + 3600000) +
                                          R"(,"refresh_token":")" + service.lastRefreshToken +
                                          R"(","user":{"id":"user-a","display_name":"Ada Lovelace",)"
                                          R"("email":"ada@example.com"},"provider":"google",)"
                                          R"("photo_url":"https://photos.example/ada.png",)"
                                          R"("photo_resolved":true,"photo_hidden":false})"));
  EXPECT_EQ(session.currentSession()->accessToken, service.lastAccessToken);
  EXPECT_EQ(users, std::vector<std::string>{"user-a"});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]->photoUrl, "https://photos.example/ada.png");
  EXPECT_NE(allLogText().find("sync/sign_in {provider: google}"), std::string::npos);

  // A late restore never replaces the session of a sign-in.
  keychain->values.erase(SecureSessionStore::kStorageKey);
  // The stored record was erased just before, so a restore that trusted the store over the running
  // session would end up with no session.
  awaitTask(session.restore());
  EXPECT_TRUE(session.currentSession());
}

// The rows share one session and run in order. A 503 counts as notConfigured only with the message
// google_not_configured: another message with 503, or the same message with 400, is a plain
// failure.
TEST_F(AccountSessionTest, SignInFailuresLeaveTheSessionAsItWas) {
  struct Case {
    // Sets up the provider or the service just before the sign-in of its row.
    std::function<void()> arrange;
    SignInStatus status;
    std::optional<std::string> message;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {[&] { google.answer = SignInFailure::canceled; }, SignInStatus::canceled, std::nullopt,
       "sign_in_provider_failed {reason: canceled}"},
      {[&] { google.answer = SignInFailure::notConfigured; }, SignInStatus::notConfigured, std::nullopt,
       "sign_in_provider_failed {reason: notConfigured}"},
      {[&] {
         // Replaces the failure an earlier row left in google.answer, so that the sign-in gets
         // past the provider and the service's answer decides.
         providerSignsIn("user-a");
         service.script("POST", "/v1/auth/google", Answer::error(503, "unavailable", "google_not_configured"));
       },
       SignInStatus::notConfigured, "google_not_configured",
       "sign_in_rejected {status: 503, message: google_not_configured}"},
      {[&] {
         providerSignsIn("user-a");
         service.script("POST", "/v1/auth/google", Answer::error(503, "unavailable", "maintenance"));
       },
       SignInStatus::failed, "maintenance", "sign_in_rejected {status: 503, message: maintenance}"},
      {[&] {
         providerSignsIn("user-a");
         service.script("POST", "/v1/auth/google", Answer::error(400, "bad", "google_not_configured"));
       },
       SignInStatus::failed, "google_not_configured", "sign_in_rejected {status: 400, message: google_not_configured}"},
  };
  for (const auto& c : cases) {
    c.arrange();
    const SignInResult result = awaitTask(session.signIn(google));
    EXPECT_EQ(result.status, c.status) << c.logged;
    EXPECT_EQ(result.message, c.message) << c.logged;
    // The log keeps the lines of earlier rows, so this search proves something only while the
    // logged text of each row is different.
    EXPECT_NE(allLogText().find("sync/" + c.logged), std::string::npos) << c.logged;
  }
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
  EXPECT_TRUE(users.empty());
}

TEST_F(AccountSessionTest, SignInWithoutAnAnsweringServiceIsOffline) {
  // Nothing is expected to listen on this loopback port, so the request fails at the socket and no
  // reply with a status arrives.
  AccountApiClient nowhere("http://127.0.0.1:1", timers);
  AccountApi offlineApi(nowhere);
  // Shares the store, the provider and the clock with the fixture and differs in the API it talks
  // to.
  AccountSession offline({offlineApi, store, storage, google, apple, &photos, identity, clock, timers});
  providerSignsIn("user-a");
  const SignInResult result = awaitTask(offline.signIn(google));
  EXPECT_EQ(result.status, SignInStatus::offline);
  EXPECT_EQ(result.message, "socket");
  EXPECT_FALSE(offline.currentSession());
}

TEST_F(AccountSessionTest, AWrongReplyShapeFailsTheSignInWithoutASession) {
  providerSignsIn("user-a");
  // expires_in is text where a number is needed. The JSON exception reaches the caller in place of
  // a SignInResult, and neither the memory nor the keychain may hold part of the reply.
  service.script("POST", "/v1/auth/google",
                 Answer::json(200, {{"access_token", "a"}, {"refresh_token", "r"}, {"expires_in", "soon"}}));
  EXPECT_THROW(awaitTask(session.signIn(google)), nlohmann::json::exception);
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
}

TEST_F(AccountSessionTest, WithoutAKeychainSignInIsRefusedAndNothingIsWritten) {
  keychain->mode = testing::MemoryKeychain::Mode::absent;
  providerSignsIn("user-a");
  const SignInResult result = awaitTask(session.signIn(google));
  EXPECT_EQ(result.status, SignInStatus::keychainUnavailable);
  // The keychain is checked before the provider is asked, so nobody goes through a sign-in whose
  // session could not be kept.
  EXPECT_EQ(google.signIns, 0);
  EXPECT_TRUE(service.requestsTo("POST", "/v1/auth/google").empty());
  EXPECT_FALSE(session.currentSession());
}

TEST_F(AccountSessionTest, RestoreAdoptsTheStoredSessionOnce) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  const std::string text = storedSession();
  // A second session over the same store plays the next start of the program.
  AccountSession restored({api, store, storage, google, apple, &photos, identity, clock, timers});
  std::vector<std::string> seen;
  QObject::connect(&restored, &AccountSession::userChanged,
                   [&](std::optional<AccountUser> user) { seen.push_back(user ? user->id : "none"); });
  awaitTask(restored.restore());
  ASSERT_TRUE(restored.currentSession());
  // Comparing the stored text covers each saved field at once, the expiry and the photo choice
  // included.
  EXPECT_EQ(restored.currentSession()->toStoredText(), text);
  EXPECT_EQ(seen, std::vector<std::string>{"user-a"});
  // A repeated restore must not announce the user a second time, so the list stays at one entry.
  awaitTask(restored.restore());
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AccountSessionTest, AStoredSessionOfTheWrongShapeIsDeletedAtRestore) {
  // Valid JSON, but without the user. Such a record cannot become a session, so restore deletes it
  // and still counts as done, without announcing a change.
  auto json = nlohmann::json::parse(R"({"access_token":"a","access_expires_at":1,"refresh_token":"r",
                                        "provider":"google"})");
  keychain->values[SecureSessionStore::kStorageKey] = json.dump();
  awaitTask(session.restore());
  EXPECT_FALSE(session.currentSession());
  EXPECT_TRUE(session.restored());
  EXPECT_EQ(storedSession(), "");
  EXPECT_TRUE(users.empty());
}

TEST_F(AccountSessionTest, AFailingKeychainFailsTheRestore) {
  keychain->mode = testing::MemoryKeychain::Mode::refusing;
  EXPECT_THROW(awaitTask(session.restore()), SecureStorageFailure);
  // A keychain that refuses has not said that the store is empty. Unlike the unusable record in
  // the test above, this does not count as a finished restore.
  EXPECT_FALSE(session.restored());
}

TEST_F(AccountSessionTest, TokensAreRefreshedWithinSixtySecondsOfExpiry) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  const std::string first = session.currentSession()->accessToken;
  // The token lives for 3600 seconds. After 3539.999 of them 60.001 are left and it is still
  // handed out; one millisecond later exactly 60 are left and it is refreshed, so the limit itself
  // counts as too close.
  clock.advance(3600s - 60s - 1ms);
  EXPECT_EQ(awaitTask(session.accessToken()), first);
  EXPECT_EQ(refreshes(), 0u);

  clock.advance(1ms);
  const std::string second = awaitTask(session.accessToken());
  EXPECT_NE(second, first);
  EXPECT_EQ(second, service.lastAccessToken);
  ASSERT_EQ(refreshes(), 1u);
  // The refresh token in the body is the credential here, so the old access token is not sent
  // along.
  EXPECT_TRUE(service.requestsTo("POST", "/v1/auth/refresh")[0].header("authorization").isEmpty());
  // Stored before it is used, with its new expiry.
  const auto stored = storedRecord();
  EXPECT_EQ(stored->accessToken, second);
  EXPECT_EQ(stored->refreshToken, service.lastRefreshToken);
  EXPECT_EQ(stored->accessExpiresAt, clock.now() + 3600s);
}

TEST_F(AccountSessionTest, ConcurrentCallersShareOneRefresh) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  clock.advance(3600s - 30s);
  std::vector<std::string> tokens;
  std::vector<QCoro::Task<void>> running;
  // The session and the list are passed as parameters because a coroutine keeps its parameters in
  // its own frame, while the captures of a lambda live in the lambda object and may be gone when
  // the coroutine resumes.
  auto ask = [](AccountSession* owner, std::vector<std::string>* out) -> QCoro::Task<void> {
    auto asking = owner->accessToken();
    out->push_back(co_await std::move(asking));
  };
  // QCoro tasks start running when they are called, so all ten callers have asked before the event
  // loop is spun below. With 30 seconds left each of them needs a new token, and one request has
  // to serve them all.
  for (int i = 0; i < 10; ++i) running.push_back(ask(&session, &tokens));
  ASSERT_TRUE(testing::spinUntil([&] { return tokens.size() == 10; }));
  EXPECT_EQ(refreshes(), 1u);
  for (const auto& token : tokens) EXPECT_EQ(token, service.lastAccessToken);
  // Once settled, the next expiry starts a new refresh.
  clock.advance(3600s);
  awaitTask(session.accessToken());
  EXPECT_EQ(refreshes(), 2u);
}

TEST_F(AccountSessionTest, APairRotatedIntoStorageElsewhereIsAdopted) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // Copied from the current session, so the user stays the same and only the token pair and its
  // expiry differ, as after a refresh by another process.
  SessionRecord other = *session.currentSession();
  other.accessToken = "rotated-access";
  other.refreshToken = "rotated-refresh";
  other.accessExpiresAt = in(10min);
  storeRecord(other);
  // Passing true asks for a new token although the current one is still good. The stored pair is a
  // different one with ten minutes left, well above the 60 second limit, so it is taken over
  // without a request.
  const std::string token = awaitTask(session.accessToken(true));
  EXPECT_EQ(token, "rotated-access");
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_NE(allLogText().find("sync/session_adopted_from_store {}"), std::string::npos);

  // Adopted but about to expire: refreshed with the stored refresh token.
  other.accessToken = "rotated-again";
  other.refreshToken = "stored-refresh";
  other.accessExpiresAt = in(10s);
  storeRecord(other);
  service.script("POST", "/v1/auth/refresh",
                 Answer::json(200, {{"access_token", "n"}, {"refresh_token", "m"}, {"expires_in", 100}}));
  EXPECT_EQ(awaitTask(session.accessToken(true)), "n");
  // The session in memory still holds "rotated-refresh" at this point; sending that would use a
  // token the store has already replaced.
  EXPECT_EQ(service.requestsTo("POST", "/v1/auth/refresh").back().json()["refresh_token"], "stored-refresh");
}

TEST_F(AccountSessionTest, AnotherUsersStoredSessionIsIgnoredByARefresh) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  SessionRecord foreign = *session.currentSession();
  foreign.user.id = "user-z";
  foreign.refreshToken = "foreign";
  storeRecord(foreign);
  // Read before the call, because the refresh replaces the token in the session. The stored record
  // belongs to user-z, so neither its tokens nor its user may be taken over.
  const std::string refreshToken = session.currentSession()->refreshToken;
  awaitTask(session.accessToken(true));
  ASSERT_EQ(refreshes(), 1u);
  EXPECT_EQ(service.requestsTo("POST", "/v1/auth/refresh")[0].json()["refresh_token"], refreshToken);
}

TEST_F(AccountSessionTest, AHiddenPhotoStaysHiddenWhenAStoredRecordIsAdopted) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  awaitTask(session.setPhotoHidden(true));
  EXPECT_TRUE(storedRecord()->photoHidden);
  SessionRecord other = *session.currentSession();
  other.refreshToken = "elsewhere";
  other.accessExpiresAt = in(10min);
  // The stored record says the photo is visible, which contradicts the choice made in this
  // session. The tokens are adopted, but the choice is kept and written back.
  other.photoHidden = false;
  storeRecord(other);
  awaitTask(session.accessToken(true));
  EXPECT_TRUE(session.currentSession()->photoHidden);
  // The write back may still be running when accessToken returns, so the event loop is spun until
  // the stored record shows it.
  ASSERT_TRUE(testing::spinUntil([&] { return storedRecord()->photoHidden; }));
  EXPECT_NE(allLogText().find("sync/account_photo_choice {photo: hidden}"), std::string::npos);
}

TEST_F(AccountSessionTest, ARejectedRefreshEndsTheSession) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  service.revokeSessionsOf("user-a");
  // Forgets what the sign-in announced, so that the lists hold only what the loss of the session
  // adds: one "none" and one empty profile.
  users.clear();
  profiles.clear();
  try {
    awaitTask(session.accessToken(true));
    // Reached only when nothing was thrown, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const SyncSessionLostException& error) {
    EXPECT_EQ(error.reason(), "invalid_refresh_token");
  }
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
  EXPECT_EQ(users, std::vector<std::string>{"none"});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_FALSE(profiles[0]);
  const std::string log = allLogText();
  EXPECT_NE(log.find("sync/refresh_rejected {message: invalid_refresh_token}"), std::string::npos);
  EXPECT_NE(log.find("sync/session_lost {reason: invalid_refresh_token}"), std::string::npos);
  // With the session gone, asking again reports a missing sign-in and not a second loss.
  EXPECT_THROW(awaitTask(session.accessToken()), NotAuthenticatedException);
}

TEST_F(AccountSessionTest, AnyOtherRefreshFailureKeepsTheSession) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  const SessionRecord before = *session.currentSession();
  service.script("POST", "/v1/auth/refresh", Answer::error(500, "internal", "boom"));
  EXPECT_THROW(awaitTask(session.accessToken(true)), SyncApiException);
  // A 500 says nothing about the refresh token, so it must not sign the user out. Whole records
  // are compared, so a change to a single field would show.
  EXPECT_EQ(*session.currentSession(), before);
  EXPECT_EQ(*storedRecord(), before);
  // The scripted error is used up, so the same session can now refresh with the token it kept.
  EXPECT_EQ(awaitTask(session.accessToken(true)), service.lastAccessToken);
}

TEST_F(AccountSessionTest, AnExpiredTokenIsRenewedOnceAndTheRequestRetried) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // Only the service treats the token as expired. By the session's clock it is still good, so the
  // session learns of it from the 401 answer.
  service.expireAccessToken(session.currentSession()->accessToken);
  const auto devices = awaitTask(session.devices());
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(devices[0].current);
  const auto asked = service.requestsTo("GET", "/v1/me/devices");
  // The first request went out with the old token and the second with the renewed one.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].header("authorization"), "Bearer " + QByteArray::fromStdString(service.lastAccessToken));
  EXPECT_EQ(refreshes(), 1u);

  // A second expiry answer reaches the caller unchanged.
  service.script("GET", "/v1/me/devices", Answer::error(401, "unauthorized", "token_expired"));
  // One answer is for the request and one for its only retry. Without that limit, a service that
  // kept saying token_expired would be asked forever.
  service.script("GET", "/v1/me/devices", Answer::error(401, "unauthorized", "token_expired"));
  EXPECT_THROW(awaitTask(session.devices()), SyncApiException);
  EXPECT_TRUE(session.currentSession());
}

TEST_F(AccountSessionTest, ARejectedTokenEndsTheSession) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // This answer differs from an expired token only in its message: token_expired leads to a
  // refresh and a retry, while invalid_token ends the session and clears the keychain.
  service.script("DELETE", "/v1/me/devices/other", Answer::error(401, "unauthorized", "invalid_token"));
  EXPECT_THROW(awaitTask(session.revokeDevice("other")), SyncSessionLostException);
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
}

TEST_F(AccountSessionTest, RevokingADeviceRemovesItFromTheAccount) {
  service.addDevice("user-a", {{"id", "phone/1"}, {"app_id", "vellumo"}, {"platform", "ios"}, {"name", "Phone"},
                               {"app_version", "0.2.0"}, {"created_at", "2026-01-01T00:00:00Z"},
                               {"last_seen_at", "2026-01-10T00:00:00Z"}});
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // The phone added above and this device, which the sign-in registered.
  EXPECT_EQ(awaitTask(session.devices()).size(), 2u);
  awaitTask(session.revokeDevice("phone/1"));
  const auto revoke = service.requests.back();
  EXPECT_EQ(revoke.method, "DELETE");
  // The id contains a slash and still has to reach the service as one id; the list then shrinks
  // from two devices to one.
  EXPECT_EQ(revoke.path, "/v1/me/devices/phone/1");
  EXPECT_EQ(revoke.header("authorization"), "Bearer " + QByteArray::fromStdString(service.lastAccessToken));
  EXPECT_EQ(awaitTask(session.devices()).size(), 1u);
}

TEST_F(AccountSessionTest, DeletingTheAccountSendsTheConfirmationAndDropsTheSession) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  service.script("DELETE", "/v1/me", Answer::error(400, "bad_request", "confirmation_mismatch"));
  EXPECT_THROW(awaitTask(session.deleteAccount("ada@example.com")), SyncApiException);
  // A refused confirmation must leave the user signed in, so that the deletion can be tried again.
  EXPECT_TRUE(session.currentSession());

  // The refusal was scripted for one request, so the same call now goes through and returns the
  // service's name for the deletion job.
  EXPECT_EQ(awaitTask(session.deleteAccount("ada@example.com")), "job-user-a");
  const auto deletion = service.requestsTo("DELETE", "/v1/me").back();
  EXPECT_EQ(deletion.json(), (nlohmann::json{{"confirm", "ada@example.com"}}));
  EXPECT_EQ(deletion.header("content-type"), "application/json; charset=utf-8");
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
  EXPECT_EQ(google.signOuts, 1);
  EXPECT_NE(allLogText().find("sync/account_deleted {}"), std::string::npos);
  EXPECT_THROW(awaitTask(session.deleteAccount("ada@example.com")), NotAuthenticatedException);
}

TEST_F(AccountSessionTest, SigningOutTellsTheServiceEvenWhenItCannotBeReached) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // The logout has to be authorized with the token of the session that is about to be dropped.
  const QByteArray bearer = "Bearer " + QByteArray::fromStdString(service.lastAccessToken);
  awaitTask(session.signOutRemote());
  const auto logout = service.requestsTo("POST", "/v1/auth/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].header("authorization"), bearer);
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
  EXPECT_EQ(google.signOuts, 1);
  // Only the beginning of the line is matched, because the measured time after it varies.
  EXPECT_NE(allLogText().find("sync/sign_out {logout_ms: "), std::string::npos);

  ASSERT_EQ(signIn("user-b").status, SignInStatus::ok);
  // The failed logout is not passed on: signOutRemote returns normally, and the session is removed
  // from memory and keychain all the same.
  service.script("POST", "/v1/auth/logout", Answer::error(500, "internal", "down"));
  awaitTask(session.signOutRemote());
  EXPECT_FALSE(session.currentSession());
  EXPECT_EQ(storedSession(), "");
}

TEST_F(AccountSessionTest, NoTokenEverReachesTheDiagnosticLog) {
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // The fake remembers only its latest pair, so the first tokens are collected before the refresh
  // replaces them.
  std::vector<std::string> secrets = {service.idTokenFor("user-a"), service.lastAccessToken, service.lastRefreshToken};
  awaitTask(session.accessToken(true));
  secrets.push_back(service.lastAccessToken);
  secrets.push_back(service.lastRefreshToken);
  service.revokeSessionsOf("user-a");
  // Takes the session through its loss as well, so that the lines logged on that path are searched
  // too.
  EXPECT_THROW(awaitTask(session.accessToken(true)), SyncSessionLostException);
  const std::string log = allLogText();
  // An empty log would pass the search below without proving anything.
  ASSERT_FALSE(log.empty());
  for (const auto& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace vellumo
