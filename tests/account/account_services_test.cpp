#include <gtest/gtest.h>

#include "account/account_services.h"
#include "account_fixture.h"
#include "platform/device_info.h"
#include "support/fake_browser.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class FixedDevice final : public DeviceInfo {
 public:
  std::string computerName() override { return "Desk"; }
  std::string hostName() override { return "desk"; }
};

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
    AccountServices services(config(), borrowed());
    AccountSession& session = services.session();
    ASSERT_EQ(awaitTask(session.signIn(session.googleProvider())).status, SignInStatus::ok);
    EXPECT_EQ(service.requestsTo("POST", "/v1/auth/google").at(0).json()["device"]["name"], "Desk");
    awaitTask(session.settled());
  }
  AccountServices restarted(config(), borrowed());
  awaitTask(restarted.session().restore());
  ASSERT_TRUE(restarted.session().currentSession());
  EXPECT_EQ(restarted.session().currentSession()->user.id, "user-a");
  EXPECT_EQ(restarted.photos().folder(), folder.path() / "orbisk_sync" / "account_photo");
}

TEST_F(AccountServicesTest, ABuildWithoutItsSettingsCannotSignIn) {
  AccountServices services(AccountConfig::fromBuild(folder.path()), borrowed());
  AccountSession& session = services.session();
  EXPECT_EQ(awaitTask(session.signIn(session.googleProvider())).status, SignInStatus::notConfigured);
  EXPECT_TRUE(browser.opened.empty());
  EXPECT_TRUE(service.requests.empty());
}

}  // namespace
}  // namespace vellumo
