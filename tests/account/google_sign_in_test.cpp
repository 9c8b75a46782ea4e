/*
 * Runs the Google sign-in provider inside a whole AccountSession, against a fake account service
 * and a fake browser that answers the page the app opens. A test chooses the browser's answer,
 * awaits session.signIn, and then reads the requests the service recorded to learn how far the
 * attempt went: authorize page, token request, exchange for a session. Time moves by hand, so the
 * test of an abandoned window waits for nothing real. The last test needs no fixture and checks
 * the provider's static helpers on fixed values.
 */
#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpSocket>

#include "account/google_sign_in_provider.h"
#include "account_fixture.h"
#include "support/fake_browser.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

class GoogleSignInTest : public testing::AccountFixture {
 protected:
  // Called from the initializer of `provider`, when the members below it are not built yet, so it
  // may use only what the base fixture holds.
  GoogleOAuthSettings settings() const {
    GoogleOAuthSettings out;
    out.clientId = testing::FakeAccountService::kClientId;
    out.clientSecret = testing::FakeAccountService::kClientSecret;
    out.authorizationUrl = service.authorizeUrl();
    out.tokenUrl = service.tokenUrl();
    return out;
  }
  // The browser goes back to the app's loopback address with `query`
  // instead of showing Google's page.
  void browserAnswers(std::function<QString(const QUrlQuery& page)> query) {
    browser.answer = [query](const QUrl& page) {
      const QUrlQuery asked(page);
      QUrl back(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
      back.setQuery(query(asked));
      return back;
    };
  }
  // The session belongs to the base and outlives `browser` and `provider`. Waiting here, before
  // those two are destroyed, keeps work still in flight from reaching them.
  ~GoogleSignInTest() override { awaitTask(session.settled()); }

  // Must stay above `provider`, which is constructed with it.
  testing::FakeBrowser browser;
  GoogleSignInProvider provider{settings(), browser, timers};
};

TEST_F(GoogleSignInTest, TheBrowserFlowEndsInASession) {
  const SignInResult result = awaitTask(session.signIn(provider));
  ASSERT_EQ(result.status, SignInStatus::ok);
  EXPECT_EQ(result.user->id, "user-a");
  ASSERT_EQ(browser.opened.size(), 1u);

  // The browser's HTTP client may send the one page again on a fresh
  // connection; it is still the one page the app opened.
  const auto authorize = service.requestsTo("GET", "/oauth/authorize");
  ASSERT_FALSE(authorize.empty());
  const QUrlQuery& asked = authorize[0].query;
  for (const auto& again : authorize) EXPECT_EQ(again.query.query(), asked.query());
  EXPECT_EQ(QUrlQuery(browser.opened[0]).query(), asked.query());
  EXPECT_EQ(asked.queryItemValue("response_type"), "code");
  EXPECT_EQ(asked.queryItemValue("client_id"), testing::FakeAccountService::kClientId);
  EXPECT_TRUE(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
  EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
  EXPECT_GE(asked.queryItemValue("state").size(), 32);
  // The address is handed to the browser, so the secret must not be part of it.
  EXPECT_FALSE(asked.hasQueryItem("client_secret"));

  const auto token = service.requestsTo("POST", "/oauth/token");
  ASSERT_EQ(token.size(), 1u);
  // The page was given only the challenge and the token request carries the verifier. Hashing the
  // second must give the first, which ties both requests to one attempt.
  const QString verifier = token[0].form().queryItemValue("code_verifier", QUrl::FullyDecoded);
  EXPECT_EQ(QString::fromStdString(GoogleSignInProvider::challengeOf(verifier.toStdString())),
            asked.queryItemValue("code_challenge"));

  const auto exchange = service.requestsTo("POST", "/v1/auth/google");
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_EQ(exchange[0].json()["id_token"], service.idTokenFor("user-a"));
  EXPECT_EQ(session.currentSession()->photoUrl, "https://photos.example/ada.png");
  // The one-time server is gone with the attempt.
  const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
  // Lets events queued by the finished attempt run first, so that a listener closed on a later
  // turn of the event loop is gone before the probe.
  testing::settleEvents();
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
  EXPECT_FALSE(probe.waitForConnected(2000));
}

TEST_F(GoogleSignInTest, AnswersOtherThanACodeEndTheAttempt) {
  struct Case {
    std::function<QString(const QUrlQuery&)> query;
    SignInStatus status;
  };
  const std::vector<Case> cases = {
      {[](const QUrlQuery& page) { return "error=access_denied&state=" + page.queryItemValue("state"); },
       SignInStatus::canceled},
      {[](const QUrlQuery& page) { return "error=server_error&state=" + page.queryItemValue("state"); },
       SignInStatus::failed},
      // A code with someone else's state is never exchanged.
      {[](const QUrlQuery&) { return QString("code=stolen&state=forged"); }, SignInStatus::failed},
  };
  // All the attempts share one provider and one session, so each must leave both ready for the
  // next. The counts after the loop cover them together.
  for (const auto& c : cases) {
    browserAnswers(c.query);
    EXPECT_EQ(awaitTask(session.signIn(provider)).status, c.status);
  }
  EXPECT_TRUE(service.requestsTo("POST", "/oauth/token").empty());
  EXPECT_TRUE(service.requestsTo("POST", "/v1/auth/google").empty());
  EXPECT_FALSE(session.currentSession());
}

TEST_F(GoogleSignInTest, WithoutABrowserOrAClientIdItIsNotConfigured) {
  browser.accepts = false;
  EXPECT_EQ(awaitTask(session.signIn(provider)).status, SignInStatus::notConfigured);

  GoogleOAuthSettings empty = settings();
  empty.clientId.clear();
  GoogleSignInProvider unconfigured(empty, browser, timers);
  // Forgets what the first attempt opened, so the check below speaks of the second alone: a
  // missing client id is noticed before any page opens.
  browser.opened.clear();
  EXPECT_EQ(awaitTask(session.signIn(unconfigured)).status, SignInStatus::notConfigured);
  EXPECT_TRUE(browser.opened.empty());
}

TEST_F(GoogleSignInTest, ABrowserWindowLeftOpenIsGivenUp) {
  // The page never answers: the user walked away from it.
  browser.answer = [this](const QUrl&) { return QUrl(service.baseUrl() + "/nothing"); };
  std::optional<SignInResult> result;
  // A coroutine reads its captures through the lambda object, so the lambda is kept in `body`; a
  // temporary would be gone after the first suspension. It is started without being awaited
  // because the test has to move the time while the sign-in hangs.
  auto body = [&]() -> QCoro::Task<void> {
    auto signing = session.signIn(provider);
    result = co_await std::move(signing);
  };
  auto running = body();
  ASSERT_TRUE(testing::spinUntil([&] { return !browser.opened.empty(); }));
  // Stops one second short of the limit, where the attempt must still be waiting; the last second
  // below then ends it. Together they pin the limit from both sides.
  timers.advance(GoogleSignInProvider::kAbandonAfter - 1s);
  testing::settleEvents();
  EXPECT_FALSE(result);
  timers.advance(1s);
  ASSERT_TRUE(testing::spinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->status, SignInStatus::canceled);
}

TEST(GoogleSignInProviderTest, PkceAndThePictureClaim) {
  // RFC 7636, appendix B.
  EXPECT_EQ(GoogleSignInProvider::challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const std::string verifier = GoogleSignInProvider::newVerifier();
  // 43 characters is the shortest verifier PKCE allows.
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_NE(verifier, GoogleSignInProvider::newVerifier());
  const QByteArray payload = QByteArray(R"({"sub":"1","picture":"https://p.example/x.jpg"})")
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  // Only the middle part is real base64url JSON here. The claim must come from it without the
  // header or the signature being decoded.
  EXPECT_EQ(GoogleSignInProvider::pictureOf("h." + payload.toStdString() + ".s"), "https://p.example/x.jpg");
  EXPECT_EQ(GoogleSignInProvider::pictureOf("not-a-token"), std::nullopt);
}

}  // namespace
}  // namespace vellumo
