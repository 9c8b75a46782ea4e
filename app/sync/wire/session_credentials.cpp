#include "sync/wire/session_credentials.h"

#include "account/account_session.h"

namespace vellumo {

QCoro::Task<std::string> SessionCredentials::accessToken(bool force) { return session_.accessToken(force); }

QCoro::Task<void> SessionCredentials::endSession(std::string reason) { return session_.endSession(std::move(reason)); }

}  // namespace vellumo
