// SyncCredentials: what the sync requests need of the signed-in session:
// a current access token, a forced renewal of it, the ending of a session
// the service no longer accepts, and who is signed in.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

namespace vellumo {

class SyncCredentials {
 public:
  virtual ~SyncCredentials() = default;
  // NotAuthenticatedException without a session; with `force` a new token
  // is asked for even when the present one has time left.
  virtual QCoro::Task<std::string> accessToken(bool force) = 0;
  // Drops the session on this computer, logging `reason`.
  virtual QCoro::Task<void> endSession(std::string reason) = 0;
  // The signed-in user's id; none while signed out.
  virtual std::optional<std::string> currentUserId() const = 0;
};

}  // namespace vellumo
