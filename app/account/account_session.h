// AccountSession: the one place that knows whether this computer is signed
// in to an account, and the operations on that session.
//
// It keeps the current SessionRecord in memory and in the keychain, hands
// out access tokens (refreshing one that expires within 60 s, with at most
// one refresh request outstanding, and adopting a pair that another writer
// already rotated into storage), runs account requests with one renewal on
// "token_expired", and ends the session when the service rejects it. Every
// write and delete of the stored session goes through one chain, so a slow
// delete-then-write never interleaves with another.
//
// userChanged and profileChanged report later changes only; read the
// present through currentSession() and profile().
//
// UI thread only. Borrows every collaborator; they must outlive it.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "account/account_api.h"
#include "account/account_errors.h"
#include "account/client_identity.h"
#include "account/session_record.h"
#include "account/shared_outcome.h"
#include "account/sign_in_provider.h"
#include "platform/task_group.h"

namespace vellumo {

class AccountPhotoCache;
class Clock;
class SecureSessionStore;
class SecureStorage;
class TimerSource;

enum class SignInStatus {
  ok,
  canceled,
  notConfigured,
  failed,
  offline,
  // No keychain answers: tokens would have nowhere safe to go.
  keychainUnavailable,
};

struct SignInResult {
  SignInStatus status = SignInStatus::failed;
  std::optional<AccountUser> user;
  // The transport failure with offline, the service's message with a
  // rejection.
  std::optional<std::string> message;
};

class AccountSession final : public QObject {
  Q_OBJECT

 public:
  // A token with this little time left is refreshed before use.
  static constexpr std::chrono::milliseconds kRefreshMargin{60000};
  // The providers' own sign-out is waited for this long at most.
  static constexpr std::chrono::milliseconds kProviderSignOutLimit{2000};

  struct Parts {
    AccountApi& api;
    SecureSessionStore& store;
    // Where the device id is kept.
    SecureStorage& storage;
    SignInProvider& google;
    SignInProvider& apple;
    // None where no photo is ever cached.
    AccountPhotoCache* photos;
    ClientIdentity identity;
    const Clock& clock;
    TimerSource& timers;
  };
  explicit AccountSession(Parts parts);
  ~AccountSession() override;

  // Loads the stored session once; does nothing after a sign-in. A failing
  // keychain reaches the caller.
  QCoro::Task<void> restore();
  bool restored() const { return restored_; }
  const std::optional<SessionRecord>& currentSession() const { return current_; }
  std::optional<AccountProfile> profile() const;

  // The access token, refreshed first when `force` is set or it expires
  // within kRefreshMargin. NotAuthenticatedException without a session,
  // SyncSessionLostException when the refresh is rejected, the refresh's
  // own failure otherwise.
  QCoro::Task<std::string> accessToken(bool force = false);

  // Runs `request` with a token; a "token_expired" answer gets one forced
  // refresh and one retry, whose failure reaches the caller unchanged.
  // Another 401 ends the session (SyncSessionLostException).
  template <typename T>
  QCoro::Task<T> withToken(std::function<QCoro::Task<T>(std::string)> request);

  // Drops the session, when there is one, logging why.
  QCoro::Task<void> endSession(std::string reason);

  // Asks the provider for an identity and exchanges it for a session.
  // Fails only with what none of the sign-in rules catches.
  QCoro::Task<SignInResult> signIn(SignInProvider& provider);
  // Tells the service (failures ignored) and drops the session.
  QCoro::Task<void> signOutRemote();
  // Both providers' sign-out, waited for kProviderSignOutLimit at most.
  QCoro::Task<void> signOutProviders();

  QCoro::Task<std::vector<DeviceEntry>> devices();
  QCoro::Task<void> revokeDevice(std::string deviceId);
  // The deletion job's id. The session is dropped once the service agreed.
  QCoro::Task<std::string> deleteAccount(std::string confirmation);

  // Keeps the choice of the initial over the photo, in memory at once and
  // in storage before completing.
  QCoro::Task<void> setPhotoHidden(bool hidden);
  // Once per session: the provider's photo for a session signed in without
  // one. The desktop provider has no silent lookup, so it only logs.
  QCoro::Task<void> lookupProviderPhoto();

  // The incoming record with the photo choices made on this computer.
  SessionRecord mergePhotoState(SessionRecord incoming) const;

  SignInProvider& googleProvider() { return google_; }
  SignInProvider& appleProvider() { return apple_; }

  // Completes once nothing the session started in the background runs.
  QCoro::Task<void> settled() const { return background_.settled(); }

 signals:
  void userChanged(std::optional<vellumo::AccountUser> user);
  void profileChanged(std::optional<vellumo::AccountProfile> profile);

 private:
  QCoro::Task<std::string> sharedRefresh();
  QCoro::Task<std::string> refreshRecord(SessionRecord record);
  // Runs `operation` after every operation queued before it, whatever
  // their outcome; its own failure reaches this caller only.
  QCoro::Task<void> chained(std::function<QCoro::Task<void>()> operation);
  // Writes the current session at its turn, if it still belongs to `userId`
  // and, with `expected`, is still that very record.
  QCoro::Task<void> writeCurrentLater(std::string userId, std::optional<SessionRecord> expected);
  QCoro::Task<void> dropSession();
  void startPhotoClear();
  void emitChanges();
  std::int64_t elapsedMs(std::int64_t sinceMs) const;

  AccountApi& api_;
  SecureSessionStore& store_;
  SecureStorage& storage_;
  SignInProvider& google_;
  SignInProvider& apple_;
  AccountPhotoCache* photos_;
  ClientIdentity identity_;
  const Clock& clock_;
  TimerSource& timers_;

  std::optional<SessionRecord> current_;
  bool restored_ = false;
  std::optional<SharedOutcome<std::string>> refreshInFlight_;
  std::optional<SharedOutcome<bool>> chainTail_;
  std::optional<SharedOutcome<bool>> photoLookup_;
  TaskGroup background_;
};

template <typename T>
QCoro::Task<T> AccountSession::withToken(std::function<QCoro::Task<T>(std::string)> request) {
  auto asking = accessToken(false);
  const std::string token = co_await std::move(asking);
  std::optional<SyncApiException> rejected;
  try {
    auto first = request(token);
    co_return co_await std::move(first);
  } catch (const SyncApiException& error) {
    rejected = error;
  }
  if (rejected->isTokenExpired()) {
    auto renewing = accessToken(true);
    const std::string renewed = co_await std::move(renewing);
    auto second = request(renewed);
    co_return co_await std::move(second);
  }
  if (rejected->isUnauthorized()) {
    const std::string reason = rejected->message();
    auto ending = endSession(reason);
    co_await std::move(ending);
    throw SyncSessionLostException(reason);
  }
  throw *rejected;
}

}  // namespace vellumo
