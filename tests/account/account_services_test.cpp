/*
 * Builds AccountServices from an AccountConfig and a set of borrowed platform objects, then checks
 * that the session it composes can sign in, and that the configuration is read from the
 * environment as intended. The fixture holds a fake account service, a fake browser and a memory
 * keychain, and the tests that sign in put AccountServices on top of them. What one instance
 * stores is read back by a second one over the same storage. The last test compares configurations
 * only and sends nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "account/account_services.h"
#include "account_fixture.h"
#include "platform/device_info.h"
#include "support/fake_browser.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Fixed names keep the device name in the sign-in request independent of the computer that runs
// the tests.
class FixedDevice final : public DeviceInfo {
 public:
  std::string computerName() override { return "Desk"; }
  std::string hostName() override { return "desk"; }
};

// The order of the members matters: timers is built on clock, and storage takes folder.path() and
// timers, so moving storage above them would use objects that are not constructed yet. Destruction
// runs the other way round, so storage goes before the timers it was given.
class AccountServicesTest : public ::testing::Test {
 protected:
  AccountConfig config() const {
    AccountConfig out;
    out.serviceUrl = service.baseUrl();
    out.google.clientId = testing::FakeAccountService::kClientId;
    out.google.clientSecret = testing::FakeAccountService::kClientSecret;
    out.google.authorizationUrl = service.authorizeUrl();
    out.google.tokenUrl = service.tokenUrl();
    out.supportFolder = folder.path();
    return out;
  }
  AccountServices::Borrowed borrowed() { return {storage, device, browser, clock, timers}; }

  testing::TempFolder folder;
  testing::FakeAccountService service;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  SecureStorage storage{std::make_unique<testing::MemoryKeychain>(), folder.path(), timers};
  FixedDevice device;
  testing::FakeBrowser browser;
};

TEST_F(AccountServicesTest, TheComposedSessionSignsInAndIsRestoredNextTime) {
  service.addUser({"user-a", "Ada", "ada@example.com", std::nullopt});
  {
    // The inner scope destroys the first services before the second ones are built, as ending the
    // program would. The restored session can then come only from what was stored.
    AccountServices services(config(), borrowed());
    AccountSession& session = services.session();
    ASSERT_EQ(awaitTask(session.signIn(session.googleProvider())).status, SignInStatus::ok);
    // With both names known, the computer name "Desk" is sent and not the host name "desk".
    EXPECT_EQ(service.requestsTo("POST", "/v1/auth/google").at(0).json()["device"]["name"], "Desk");
    // Awaited here because the scope ends next and takes the session with it.
    awaitTask(session.settled());
  }
  AccountServices restarted(config(), borrowed());
  awaitTask(restarted.session().restore());
  // An assertion, because the next line dereferences the session.
  ASSERT_TRUE(restarted.session().currentSession());
  EXPECT_EQ(restarted.session().currentSession()->user.id, "user-a");
  EXPECT_EQ(restarted.photos().folder(), folder.path() / "orbisk_sync" / "account_photo");
}

TEST_F(AccountServicesTest, ABuildWithoutItsSettingsCannotSignIn) {
  AccountServices services(AccountConfig::fromBuild(folder.path()), borrowed());
  AccountSession& session = services.session();
  // The refusal has to come before anything leaves the program, which the empty lists of opened
  // pages and received requests show.
  EXPECT_EQ(awaitTask(session.signIn(session.googleProvider())).status, SignInStatus::notConfigured);
  EXPECT_TRUE(browser.opened.empty());
  EXPECT_TRUE(service.requests.empty());
}

// The environment a run of the program is given, as a table.
AccountConfig::Lookup environment(std::map<std::string, QString> variables) {
  // The table is captured by value, so the lookup stays usable after the argument is gone. A name
  // that is not in the table gives an empty QString, as an unset variable would.
  return [variables](const char* name) {
    const auto found = variables.find(name);
    return found == variables.end() ? QString() : found->second;
  };
}

TEST_F(AccountServicesTest, TheEnvironmentPointsTheProgramAtAnAccountServiceAndItsSignIn) {
  const QString base = service.baseUrl();
  const AccountConfig config = AccountConfig::fromEnvironment(
      folder.path(), environment({{"VELLUMO_ACCOUNT_SERVICE_URL", base},
                                  {"VELLUMO_GOOGLE_CLIENT_ID", testing::FakeAccountService::kClientId},
                                  {"VELLUMO_GOOGLE_CLIENT_SECRET", testing::FakeAccountService::kClientSecret},
                                  {"VELLUMO_GOOGLE_AUTHORIZATION_URL", service.authorizeUrl().toString()},
                                  {"VELLUMO_GOOGLE_TOKEN_URL", service.tokenUrl().toString()}}));
  EXPECT_EQ(config.serviceUrl, base);
  EXPECT_EQ(config.google.tokenUrl, service.tokenUrl());
  EXPECT_EQ(config.supportFolder, folder.path());

  // Signed in end to end through the browser over what the environment named.
  service.addUser({"user-a", "Ada", "ada@example.com", std::nullopt});
  service.signInAs("user-a");
  AccountServices services(config, borrowed());
  AccountSession& session = services.session();
  ASSERT_EQ(awaitTask(session.signIn(session.googleProvider())).status, SignInStatus::ok);
  ASSERT_EQ(browser.opened.size(), 1u);
  // The opened address also carries the parameters of the sign-in request, so its query is removed
  // before comparing.
  EXPECT_EQ(browser.opened.at(0).adjusted(QUrl::RemoveQuery), service.authorizeUrl());
  awaitTask(session.settled());
}

// Plain http is accepted for a loopback address only; otherwise the named address is ignored.
// Losing the service address leaves the sign-in unconfigured even with a client id, while losing
// the token address falls back to Google's own and leaves it configured.
TEST_F(AccountServicesTest, AnAddressTheAccountMayNotReachIsIgnoredAndNoServiceMeansNoSignIn) {
  struct Case {
    const char* name;
    std::map<std::string, QString> variables;
    QString serviceUrl;
    bool configured;
    QUrl tokenUrl;
  };
  // Expected whenever no token address is named or the named one is ignored, which holds for the
  // first four of the five rows.
  const QUrl googleToken("https://oauth2.googleapis.com/token");
  const std::vector<Case> cases = {
      {"nothing set: the build's settings", {}, "", false, googleToken},
      {"a client without a service", {{"VELLUMO_GOOGLE_CLIENT_ID", "id"}}, "", false, googleToken},
      {"plain http to another computer",
       {{"VELLUMO_ACCOUNT_SERVICE_URL", "http://accounts.example.com"}, {"VELLUMO_GOOGLE_CLIENT_ID", "id"}},
       "",
       false,
       googleToken},
      {"https service, token address in the clear",
       {{"VELLUMO_ACCOUNT_SERVICE_URL", "https://accounts.example.com"},
        {"VELLUMO_GOOGLE_CLIENT_ID", "id"},
        {"VELLUMO_GOOGLE_TOKEN_URL", "http://tokens.example.com/token"}},
       "https://accounts.example.com",
       true,
       googleToken},
      {"loopback test service",
       {{"VELLUMO_ACCOUNT_SERVICE_URL", "http://127.0.0.1:8080"},
        {"VELLUMO_GOOGLE_CLIENT_ID", "id"},
        {"VELLUMO_GOOGLE_TOKEN_URL", "http://localhost:8080/token"}},
       "http://127.0.0.1:8080",
       true,
       QUrl("http://localhost:8080/token")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountConfig config = AccountConfig::fromEnvironment(folder.path(), environment(c.variables));
    EXPECT_EQ(config.serviceUrl, c.serviceUrl);
    EXPECT_EQ(config.google.configured(), c.configured);
    EXPECT_EQ(config.google.tokenUrl, c.tokenUrl);
  }
}

}  // namespace
}  // namespace vellumo
