/*
 * Signs out in a fixed order: count what is unsent, stop if there is any and no discard was given,
 * end the session, then clear the local data. The saving variant runs its save before all of this.
 */
#include "account/sign_out_flow.h"

#include "account/account_session.h"
#include "store/sync/sync_log.h"
#include "log/diagnostic_log.h"

namespace vellumo {

QCoro::Task<SignOutResult> SessionSignOutFlow::signOut(bool discard) {
  if (!session_.currentSession()) co_return SignOutResult{};
  auto counting = unsent_();
  const int unsent = co_await std::move(counting);
  if (unsent > 0 && !discard) {
    SyncLog::log("sign_out_blocked", {{"unsent", std::to_string(unsent)}, {"offline", "true"}});
    co_return SignOutResult{SignOutStatus::unsentChanges, unsent, true, false};
  }
  auto leaving = session_.signOutRemote();
  co_await std::move(leaving);
  bool cleared = false;
  // The remote sign-out has completed by now, so a failed clear is logged and answered as
  // signedOut with cleared false instead of being thrown.
  try {
    auto clearing = clear_();
    co_await std::move(clearing);
    cleared = true;
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
    SyncLog::log("clear_failed", {{"type", DiagnosticLog::typeName(error)}});
  }
  co_return SignOutResult{SignOutStatus::signedOut, unsent, unsent > 0, cleared};
}

QCoro::Task<SignOutResult> SavingSignOutFlow::signOut(bool discard) {
  // A save that throws ends the sign-out before the inner flow starts.
  if (save_) {
    auto saving = save_();
    co_await std::move(saving);
  }
  auto leaving = inner_.signOut(discard);
  co_return co_await std::move(leaving);
}

}  // namespace vellumo
