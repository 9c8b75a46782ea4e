// A window with the account section over the fake account service, for
// looking at the section as a user does (screenshots under Xvfb): the
// sign-in runs through the fake Google page, answered by a fake browser.
//   account_section_preview [--dark] [--needs-update]
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtGui/QPainter>

#include <QCoroTask>

#include <optional>

#include "account/account_api.h"
#include "account/account_api_client.h"
#include "account/account_photo_cache.h"
#include "account/account_session.h"
#include "account/google_sign_in_provider.h"
#include "account/secure_session_store.h"
#include "account/sign_out_flow.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_section.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_theme.h"
#include "l10n/localization_scope.h"
#include "platform/clock.h"
#include "platform/device_info.h"
#include "platform/secure_storage.h"
#include "platform/timer_source.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/notice_center.h"
#include "support/fake_account_service.h"
#include "support/fake_browser.h"
#include "support/memory_keychain.h"
#include "support/temp_folder.h"

namespace {

// Fills the window with the theme's background. The theme is looked up at each paint, so it must
// have been provided to the window before it is shown.
class Backdrop final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), vellumo::kits::FwTheme::of(this).background.toQColor());
  }
};

// Builds a device as the fake service keeps it. It has no "current" flag, which
// AccountApi::readDevices requires in a reply, so such an entry cannot be passed there as it
// stands.
nlohmann::json device(const std::string& id, const std::string& platform, const std::string& name,
                      const std::string& app, const std::string& seen) {
  return {{"id", id},   {"app_id", app},          {"platform", platform},
          {"name", name}, {"app_version", "0.2.0"}, {"created_at", "2026-01-01T00:00:00Z"},
          {"last_seen_at", seen}};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellumo;
  // Must come before the fonts, widgets and network objects below, which need a running
  // application object.
  QApplication app(argc, argv);
  const bool dark = app.arguments().contains("--dark");
  kits::FwFonts::ensureLoaded();

  testing::TempFolder folder;
  testing::FakeAccountService service;
  service.addUser({"user-ada", "Ada Lovelace", "ada@example.com", std::nullopt});
  service.addDevice("user-ada", device("phone", "ios", "Ada's Phone", "vellumo", "2026-12-17T18:42:00Z"));
  service.addDevice("user-ada", device("studio", "macos", "Studio iMac", "vellumo", "2026-12-10T09:05:00Z"));
  // This device belongs to another app. The section lists only devices of its own app, so the
  // tablet is here to be left out.
  service.addDevice("user-ada", device("notes", "android", "Tablet", "another-app", "2026-12-16T09:05:00Z"));

  // Real timers, unlike in the tests, because a person watches this window and time has to pass by
  // itself.
  QtTimerSource& timers = QtTimerSource::instance();
  // storage becomes the owner on the next line; the raw pointer must not be deleted.
  auto* keychain = new testing::MemoryKeychain();
  SecureStorage storage(std::unique_ptr<KeychainBackend>(keychain), folder.path(), timers);
  AccountApiClient client(service.baseUrl(), timers);
  AccountApi api(client);
  SecureSessionStore store(storage);
  testing::FakeBrowser browser;
  GoogleOAuthSettings settings;
  // Both addresses and the client's credentials come from the fake service, so the real Google
  // provider runs its full flow without leaving this computer.
  settings.clientId = testing::FakeAccountService::kClientId;
  settings.clientSecret = testing::FakeAccountService::kClientSecret;
  settings.authorizationUrl = service.authorizeUrl();
  settings.tokenUrl = service.tokenUrl();
  GoogleSignInProvider google(settings, browser, timers);
  UnavailableSignInProvider apple;
  AccountPhotoCache photos(folder / "orbisk_sync" / "account_photo", timers);
  SystemDeviceInfo deviceInfo;
  AccountSession session(
      {api, store, storage, google, apple, &photos, ClientIdentity::current(deviceInfo), SystemClock::instance(), timers});
  NoticeCenter notices(timers);
  ActionHost host(notices);
  // No unsent changes and a clear that does nothing, so signing out goes through without the
  // question about unsent changes.
  SessionSignOutFlow flow(session, []() -> QCoro::Task<int> { co_return 0; }, []() -> QCoro::Task<void> { co_return; });
  AccountActions actions(session, flow, host);

  // Declared after the session, the flow and the actions, so the window and the section inside it
  // are destroyed before the objects they refer to.
  Backdrop window;
  window.resize(760, 760);
  // The theme and the language go onto the window before the section is made, so the section finds
  // both when it builds its texts and colors.
  kits::AppTheme::provide(&window, dark ? kits::AppTheme::data(kits::FwBrightness::dark, kits::FwTheme::defaultDark())
                                        : kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->addWidget(makeAccountSection({session, actions, &photos, {}}, &window));
  window.setWindowTitle("Account");
  window.show();
  // The dialog the sync status button opens while another device runs a
  // newer version.
  std::optional<QCoro::Task<void>> needsUpdate;
  if (app.arguments().contains("--needs-update")) needsUpdate.emplace(AccountActions::showNeedsUpdate(&window));
  return app.exec();
}
