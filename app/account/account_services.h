// AccountServices: the account's objects built together, in the order in
// which they need each other, for the composition root to own: the service
// client, the session store, the sign-in providers, the photo cache and
// the session. Building them starts nothing; start-up calls
// session().restore() once.
//
// Borrows the storage, device description, URL opener, clock and timers,
// which must outlive it.
#pragma once

#include <QtCore/QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "account/google_sign_in_provider.h"

namespace vellumo {

class AccountApi;
class AccountApiClient;
class AccountPhotoCache;
class AccountSession;
class Clock;
class DeviceInfo;
class SecureSessionStore;
class SecureStorage;
class SignInProvider;
class TimerSource;
class ExternalLinks;

struct AccountConfig {
  // The account service's https origin.
  QString serviceUrl;
  GoogleOAuthSettings google;
  // The application's support folder (the photo goes below it).
  std::filesystem::path supportFolder;

  // The build's settings. Without a service address, Google's sign-in is
  // treated as not configured: there is nothing to sign in to.
  static AccountConfig fromBuild(std::filesystem::path supportFolder);

  // Reads one environment variable; empty when unset.
  using Lookup = std::function<QString(const char* name)>;
  static QString systemVariable(const char* name);
  // The build's settings, each replaced by its environment variable when
  // that is set: VELLUMO_ACCOUNT_SERVICE_URL, VELLUMO_GOOGLE_CLIENT_ID,
  // VELLUMO_GOOGLE_CLIENT_SECRET, VELLUMO_GOOGLE_AUTHORIZATION_URL and
  // VELLUMO_GOOGLE_TOKEN_URL. An address that is neither https nor http to
  // this computer is ignored (logged), as the service client would refuse
  // it too. As with the build, no service address means no Google sign-in.
  static AccountConfig fromEnvironment(std::filesystem::path supportFolder, const Lookup& lookup = systemVariable);
};

class AccountServices {
 public:
  struct Borrowed {
    SecureStorage& storage;
    DeviceInfo& device;
    ExternalLinks& opener;
    const Clock& clock;
    TimerSource& timers;
  };
  AccountServices(AccountConfig config, Borrowed borrowed);
  ~AccountServices();
  AccountServices(const AccountServices&) = delete;
  AccountServices& operator=(const AccountServices&) = delete;

  AccountSession& session() { return *session_; }
  AccountPhotoCache& photos() { return *photos_; }
  // The service client, which the sync requests go through too.
  AccountApiClient& client() { return *client_; }

 private:
  std::unique_ptr<AccountApiClient> client_;
  std::unique_ptr<AccountApi> api_;
  std::unique_ptr<SecureSessionStore> store_;
  std::unique_ptr<SignInProvider> google_;
  std::unique_ptr<SignInProvider> apple_;
  std::unique_ptr<AccountPhotoCache> photos_;
  std::unique_ptr<AccountSession> session_;
};

}  // namespace vellumo
