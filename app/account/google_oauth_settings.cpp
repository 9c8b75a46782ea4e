/*
 * Takes the client id and secret from build-time macros; the addresses and scope keep their
 * defaults.
 */
#include "account/google_sign_in_provider.h"

namespace vellumo {

GoogleOAuthSettings GoogleOAuthSettings::fromBuild() {
  GoogleOAuthSettings settings;
  settings.clientId = QStringLiteral(VELLUMO_GOOGLE_CLIENT_ID);
  settings.clientSecret = QStringLiteral(VELLUMO_GOOGLE_CLIENT_SECRET);
  return settings;
}

}  // namespace vellumo
