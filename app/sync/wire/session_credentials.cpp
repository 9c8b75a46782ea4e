/*
 * Forwards token and sign-out requests to the account session and reads the user's id from the
 * session current at the call.
 */
#include "sync/wire/session_credentials.h"

#include "account/account_session.h"

namespace vellumo {

QCoro::Task<std::string> SessionCredentials::accessToken(bool force) { return session_.accessToken(force); }

QCoro::Task<void> SessionCredentials::endSession(std::string reason) { return session_.endSession(std::move(reason)); }

std::optional<std::string> SessionCredentials::currentUserId() const {
  const auto& session = session_.currentSession();
  // While signed out there is no user to read.
  if (!session) return std::nullopt;
  return session->user.id;
}

}  // namespace vellumo
