/*
 * Narrows the account session to a user id, both when asked and at each change signal, and passes
 * the sign-out straight on.
 */
#include "sync/engine/sync_account.h"

#include <QtCore/QPointer>

#include "account/account_session.h"

namespace vellumo {

std::optional<std::string> SessionSyncAccount::currentUserId() const {
  const auto& current = session_.currentSession();
  if (!current) return std::nullopt;
  return current->user.id;
}

Subscription SessionSyncAccount::watchUser(UserListener listener) {
  const QMetaObject::Connection connection =
      QObject::connect(&session_, &AccountSession::userChanged, &session_,
                       [listener = std::move(listener)](const std::optional<AccountUser>& user) {
                         listener(user ? std::optional<std::string>(user->id) : std::nullopt);
                       });
  // A subscription can outlive the session: the guard turns null when the session is destroyed,
  // and ending the subscription then does nothing.
  QPointer<AccountSession> guard(&session_);
  return Subscription([guard, connection] {
    if (guard) QObject::disconnect(connection);
  });
}

QCoro::Task<void> SessionSyncAccount::signOutRemote() {
  auto leaving = session_.signOutRemote();
  co_await std::move(leaving);
}

}  // namespace vellumo
