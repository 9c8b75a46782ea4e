// SyncAccount: what the sync engine needs of the account session: who is
// signed in, a word at every change of that, and the sign-out on the
// service and on this computer.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "platform/subscription.h"

namespace vellumo {

class AccountSession;

class SyncAccount {
 public:
  using UserListener = std::function<void(const std::optional<std::string>& userId)>;

  virtual ~SyncAccount() = default;
  // None while signed out.
  virtual std::optional<std::string> currentUserId() const = 0;
  // Later changes of the signed-in user (none: signed out).
  [[nodiscard]] virtual Subscription watchUser(UserListener listener) = 0;
  // Tells the service (its failures ignored) and drops the session here.
  virtual QCoro::Task<void> signOutRemote() = 0;
};

// The account session as the engine sees it. Borrows the session.
class SessionSyncAccount final : public SyncAccount {
 public:
  explicit SessionSyncAccount(AccountSession& session) : session_(session) {}
  SessionSyncAccount(const SessionSyncAccount&) = delete;
  SessionSyncAccount& operator=(const SessionSyncAccount&) = delete;

  std::optional<std::string> currentUserId() const override;
  Subscription watchUser(UserListener listener) override;
  QCoro::Task<void> signOutRemote() override;

 private:
  AccountSession& session_;
};

}  // namespace vellumo
