/*
 * Overlays environment variables on the build's account settings. An empty variable leaves the
 * earlier value alone, and so does an address that AccountApiClient::isSafeAddress refuses. The
 * service address is settled first because accepting one resets the Google settings, which would
 * wipe out any override applied before it.
 */
#include <QtCore/QUrl>

#include <optional>
#include <string>
#include <utility>

#include "account/account_api_client.h"
#include "account/account_services.h"
#include "log/diagnostic_log.h"

namespace vellumo {
namespace {

// The address a variable names, when it is one the account may reach.
std::optional<QUrl> safeAddress(const char* name, const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (AccountApiClient::isSafeAddress(url)) return url;
  // The address may carry credentials: only the variable's name is logged.
  DiagnosticLog::warn("sign_in", std::string("account_address_refused:") + name);
  return std::nullopt;
}

}  // namespace

QString AccountConfig::systemVariable(const char* name) { return qEnvironmentVariable(name); }

AccountConfig AccountConfig::fromEnvironment(std::filesystem::path supportFolder, const Lookup& lookup) {
  AccountConfig config = fromBuild(std::move(supportFolder));
  const QString service = lookup("VELLUMO_ACCOUNT_SERVICE_URL");
  if (!service.isEmpty()) {
    if (const auto url = safeAddress("VELLUMO_ACCOUNT_SERVICE_URL", service)) {
      config.serviceUrl = url->toString();
      // fromBuild() has cleared the client id if the build names no service. Now that there is
      // one, the Google settings are read afresh, so a build with a client id but no service
      // address gets its id back.
      config.google = GoogleOAuthSettings::fromBuild();
    }
  }
  const QString clientId = lookup("VELLUMO_GOOGLE_CLIENT_ID");
  if (!clientId.isEmpty()) config.google.clientId = clientId;
  const QString clientSecret = lookup("VELLUMO_GOOGLE_CLIENT_SECRET");
  if (!clientSecret.isEmpty()) config.google.clientSecret = clientSecret;
  for (auto [name, target] : {std::pair{"VELLUMO_GOOGLE_AUTHORIZATION_URL", &config.google.authorizationUrl},
                              std::pair{"VELLUMO_GOOGLE_TOKEN_URL", &config.google.tokenUrl}}) {
    const QString text = lookup(name);
    if (text.isEmpty()) continue;
    if (const auto url = safeAddress(name, text)) *target = *url;
  }
  // Comes last because VELLUMO_GOOGLE_CLIENT_ID may have put a client id back although there is
  // still no service to sign in to.
  if (config.serviceUrl.isEmpty()) config.google.clientId.clear();
  return config;
}

}  // namespace vellumo
