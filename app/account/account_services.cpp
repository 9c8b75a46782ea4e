/*
 * Reads the build's account settings and wires the account objects together. Each object is handed
 * references to the ones it works with, from the service client at the bottom to the session,
 * which ties the rest together. Destruction runs in reverse, so the session goes first, while what
 * it refers to still exists.
 */
#include "account/account_services.h"

#include "account/account_api.h"
#include "account/account_api_client.h"
#include "account/account_photo_cache.h"
#include "account/account_session.h"
#include "account/secure_session_store.h"

namespace vellumo {

AccountConfig AccountConfig::fromBuild(std::filesystem::path supportFolder) {
  AccountConfig config;
  config.serviceUrl = QStringLiteral(VELLUMO_ACCOUNT_SERVICE_URL);
  config.google = GoogleOAuthSettings::fromBuild();
  if (config.serviceUrl.isEmpty()) config.google.clientId.clear();
  config.supportFolder = std::move(supportFolder);
  return config;
}

// The initialisers run in the order the header declares the members, not as written here. client_
// must stay declared above api_, and session_ below everything it uses, or a pointer would be
// dereferenced before it is set.
AccountServices::AccountServices(AccountConfig config, Borrowed borrowed)
    : client_(std::make_unique<AccountApiClient>(config.serviceUrl, borrowed.timers)),
      api_(std::make_unique<AccountApi>(*client_)),
      store_(std::make_unique<SecureSessionStore>(borrowed.storage)),
      google_(std::make_unique<GoogleSignInProvider>(config.google, borrowed.opener, borrowed.timers)),
      apple_(std::make_unique<UnavailableSignInProvider>()),
      photos_(std::make_unique<AccountPhotoCache>(config.supportFolder / "orbisk_sync" / "account_photo",
                                                  borrowed.timers)),
      session_(std::make_unique<AccountSession>(AccountSession::Parts{*api_, *store_, borrowed.storage, *google_,
                                                                      *apple_, photos_.get(),
                                                                      ClientIdentity::current(borrowed.device),
                                                                      borrowed.clock, borrowed.timers})) {}

// Placed here because the header only declares the owned types, and a unique_ptr needs the
// complete type to delete its object.
AccountServices::~AccountServices() = default;

}  // namespace vellumo
