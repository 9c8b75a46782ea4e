// SignOutFlow: what signing out of this computer does once the user
// agreed: nothing unsent leaves without an explicit "discard", and the
// local data is cleared only after the session is gone.
#pragma once

#include <QCoroTask>

#include <functional>

namespace vellumo {

class AccountSession;

enum class SignOutStatus { notSignedIn, signedOut, unsentChanges };

struct SignOutResult {
  SignOutStatus status = SignOutStatus::notSignedIn;
  // Changes still in the outbox.
  int unsent = 0;
  bool offline = false;
  // The local data was cleared.
  bool cleared = false;
};

class SignOutFlow {
 public:
  virtual ~SignOutFlow() = default;
  virtual QCoro::Task<SignOutResult> signOut(bool discard) = 0;
};

// The sign-out over the account session: `unsent` counts what this
// computer has not sent yet (attachments not uploaded included), `clear`
// empties the account's data on this computer. Borrows the session.
class SessionSignOutFlow final : public SignOutFlow {
 public:
  using Count = std::function<QCoro::Task<int>()>;
  using Clear = std::function<QCoro::Task<void>()>;
  SessionSignOutFlow(AccountSession& session, Count unsent, Clear clear)
      : session_(session), unsent_(std::move(unsent)), clear_(std::move(clear)) {}
  SessionSignOutFlow(const SessionSignOutFlow&) = delete;
  SessionSignOutFlow& operator=(const SessionSignOutFlow&) = delete;

  QCoro::Task<SignOutResult> signOut(bool discard) override;

 private:
  AccountSession& session_;
  Count unsent_;
  Clear clear_;
};

// The sign-out of `inner` after `save` stored what is being typed, so that
// it counts as unsent and goes out with the push first. Borrows `inner`.
class SavingSignOutFlow final : public SignOutFlow {
 public:
  using Save = std::function<QCoro::Task<void>()>;
  SavingSignOutFlow(SignOutFlow& inner, Save save) : inner_(inner), save_(std::move(save)) {}
  SavingSignOutFlow(const SavingSignOutFlow&) = delete;
  SavingSignOutFlow& operator=(const SavingSignOutFlow&) = delete;

  QCoro::Task<SignOutResult> signOut(bool discard) override;

 private:
  SignOutFlow& inner_;
  Save save_;
};

}  // namespace vellumo
