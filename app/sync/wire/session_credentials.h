// SessionCredentials: the account session as the sync requests' source of
// tokens.
#pragma once

#include "sync/wire/sync_credentials.h"

namespace vellumo {

class AccountSession;

class SessionCredentials final : public SyncCredentials {
 public:
  // Borrows the session, which must outlive this object.
  explicit SessionCredentials(AccountSession& session) : session_(session) {}
  SessionCredentials(const SessionCredentials&) = delete;
  SessionCredentials& operator=(const SessionCredentials&) = delete;
  QCoro::Task<std::string> accessToken(bool force) override;
  QCoro::Task<void> endSession(std::string reason) override;
  std::optional<std::string> currentUserId() const override;

 private:
  AccountSession& session_;
};

}  // namespace vellumo
