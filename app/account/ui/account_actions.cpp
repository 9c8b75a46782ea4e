/*
 * Runs the account's user actions as coroutines that ask, wait, act and then show a notice. Each
 * takes a QPointer to the asking widget before its first wait and tests it afterwards, because the
 * widget may be deleted meanwhile. Revoking a device and deleting the account send their request
 * through attempt, which turns exceptions into a notice and false; signing out has its own loop,
 * since the flow may answer with unsent changes and has to be called again.
 */
#include "account/ui/account_actions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "account/account_session.h"
#include "account/account_switch_gate.h"
#include "account/sign_out_flow.h"
#include "account/ui/account_delete_dialog.h"
#include "account/ui/awaited_dialog.h"
#include "log/diagnostic_log.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {

QCoro::Task<std::optional<UnsentChoice>> AccountActions::askUnsentChoice(QWidget* context, int unsent) {
  const auto sync = OrbiskSyncLocalizations::of(context);
  auto* dialog = new kits::TyDialog(sync.unsentChangesTitle(), kits::TyDialogSize::medium);
  dialog->setMessage(sync.unsentChangesBody(unsent));
  // finish carries the choice as an int, which is cast back after the wait, so these buttons and
  // UnsentChoice must change together. Cancel closes without a result and so ends as nullopt.
  dialog->setActions({
      {sync.cancel(), [dialog] { dialog->closeWithoutResult(); }, kits::TyButtonKind::secondary, false},
      {sync.signOutAnyway(), [dialog] { dialog->finish(int(UnsentChoice::discard)); }, kits::TyButtonKind::secondary,
       false},
      {sync.trySendingNow(), [dialog] { dialog->finish(int(UnsentChoice::retry)); }, kits::TyButtonKind::primary, true},
  });
  auto asking = awaitDialog(context, dialog, true);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!answer) co_return std::nullopt;
  co_return static_cast<UnsentChoice>(answer->toInt());
}

QCoro::Task<void> AccountActions::showNeedsUpdate(QWidget* context) {
  const auto sync = OrbiskSyncLocalizations::of(context);
  const auto kit = TessaryLocalizations::of(context);
  auto* dialog = new kits::TyDialog(sync.syncNeedsUpdate(), kits::TyDialogSize::medium);
  dialog->setMessage(sync.syncNeedsUpdateBody());
  dialog->setActions({{kit.ok(), [dialog] { dialog->finish(0); }, kits::TyButtonKind::primary, true}});
  auto showing = awaitDialog(context, dialog, true);
  // The answer is dropped, since the button and a dismissal both mean only that the text was seen.
  co_await std::move(showing);
}

QCoro::Task<bool> AccountActions::signOut(QWidget* context) {
  // The texts below are fetched now, while the widget surely exists, and stay usable after it is
  // gone.
  QPointer<QWidget> screen(context);
  const auto app = AppLocalizations::of(context);
  const auto sync = OrbiskSyncLocalizations::of(context);
  auto asking = AppDialogs::confirm(context, sync.signOutStay(), sync.signOut(), app.signOutConfirmTitle(),
                                 app.signOutConfirmBody());
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !screen) co_return false;

  // Turns true only at the end of a pass, after both the choice and the second confirmation. With
  // 3 unsent changes, the first call answers unsentChanges with 3; after both answers the loop
  // calls the flow again with discard true, and the count no longer stops it.
  bool discard = false;
  SignOutResult result;
  while (true) {
    bool failed = false;
    try {
      auto leaving = flow_.signOut(discard);
      result = co_await std::move(leaving);
    } catch (const std::exception& error) {
      DiagnosticLog::record("sync", error);
      failed = true;
    }
    if (failed) {
      if (screen) host_.notify(screen, sync.actionFailed(), NoticeKind::error);
      co_return false;
    }
    if (result.status != SignOutStatus::unsentChanges) break;
    if (!screen) co_return false;
    auto choosing = askUnsentChoice(screen, result.unsent);
    const std::optional<UnsentChoice> choice = co_await std::move(choosing);
    if (!choice || !screen) co_return false;
    // Calls the flow again with discard still false, so the unsent changes are counted afresh and
    // the question may return with another number.
    if (*choice == UnsentChoice::retry) continue;
    // Declining here ends the whole sign-out; it does not lead back to the question before.
    auto losing = AppDialogs::confirm(screen, sync.goBack(), sync.signOutAndLose(), sync.loseChangesTitle(),
                                   sync.loseChangesBody(result.unsent));
    const bool lose = co_await std::move(losing);
    if (!lose || !screen) co_return false;
    discard = true;
  }
  // Runs even when the asking screen is gone, because it depends on the cleared data and not on
  // that widget. It is skipped when clearing failed or nobody was signed in.
  if (result.status == SignOutStatus::signedOut && result.cleared && afterSignOut_) afterSignOut_();
  if (screen) {
    // Data that stayed after all is no success: the promise was that it
    // leaves this computer.
    if (result.status == SignOutStatus::signedOut && !result.cleared) {
      host_.notify(screen, sync.actionFailed(), NoticeKind::error);
    } else {
      // Reached for notSignedIn too: the session had already ended, which is what the user wanted.
      host_.notify(screen, app.signedOutNotice(), NoticeKind::success);
    }
  }
  // Also true when clearing failed: the answer tells about the session, the notice about the data.
  co_return true;
}

// The request is taken by value so that its closure lives in this coroutine's frame until the work
// ends. deleteAccount depends on that: its lambda is itself a coroutine and reads its captures
// after it has started.
QCoro::Task<bool> AccountActions::attempt(QPointer<QWidget> screen, std::function<QCoro::Task<void>()> request,
                                          QString success) {
  bool failed = false;
  try {
    auto running = request();
    co_await std::move(running);
  } catch (const std::exception& error) {
    DiagnosticLog::record("sync", error);
    failed = true;
  }
  // The request completes also when the screen went meanwhile; only the
  // notice needs the screen.
  if (screen) {
    host_.notify(screen, failed ? OrbiskSyncLocalizations::of(screen).actionFailed() : success,
                 failed ? NoticeKind::error : NoticeKind::success);
  }
  co_return !failed;
}

QCoro::Task<bool> AccountActions::confirmAccountSwitch(QWidget* context) {
  if (switches_ == nullptr) co_return true;
  QPointer<QWidget> screen(context);
  auto checking = switches_->pendingSwitchUnsent();
  const std::optional<int> unsent = co_await std::move(checking);
  // Only the presence of a value is tested: none means no switch is waiting, while a count of 0
  // would still ask.
  if (!unsent) co_return true;
  if (!screen) co_return false;
  const auto app = AppLocalizations::of(screen);
  const auto sync = OrbiskSyncLocalizations::of(screen);
  auto asking = AppDialogs::confirm(screen, sync.otherAccountGiveUp(), sync.continueAndLose(),
                                 sync.otherAccountDataTitle(), app.accountSwitchUnsentChanges(*unsent));
  const bool lose = co_await std::move(asking);
  // The answer is carried out even if the screen has gone meanwhile; only the notice needs it.
  // Exceptions from the gate are not caught here and reach the caller, unlike those of requests
  // run through attempt.
  if (lose) {
    auto accepting = switches_->acceptSwitch();
    co_await std::move(accepting);
    co_return true;
  }
  auto canceling = switches_->cancelSwitch();
  co_await std::move(canceling);
  if (screen) host_.notify(screen, sync.signInUndone(), NoticeKind::info);
  co_return false;
}

// The entry is taken by value, as its name and id are needed after the caller's own copy may be
// gone.
QCoro::Task<bool> AccountActions::revokeDevice(QWidget* context, DeviceEntry entry) {
  QPointer<QWidget> screen(context);
  const auto app = AppLocalizations::of(context);
  const auto sync = OrbiskSyncLocalizations::of(context);
  const QString name = QString::fromStdString(entry.name);
  auto asking = AppDialogs::confirm(context, sync.cancel(), sync.signOut(), sync.signOutDeviceTitle(name),
                                 sync.signOutDeviceBody());
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !screen) co_return false;
  const std::string id = entry.id;
  auto revoking = attempt(screen, [this, id] { return session_.revokeDevice(id); }, app.deviceSignedOutNotice(name));
  const bool done = co_await std::move(revoking);
  co_return done;
}

QCoro::Task<bool> AccountActions::deleteAccount(QWidget* context) {
  QPointer<QWidget> screen(context);
  if (!session_.currentSession()) co_return false;
  // A copy, because the session may change or end while the dialog is open.
  const AccountUser user = session_.currentSession()->user;
  const bool hasEmail = user.email && !user.email->empty();
  // An account whose e-mail is missing or empty is confirmed with its label here, although its id
  // is what goes to the service.
  const QString expected = QString::fromStdString(hasEmail ? *user.email : user.label());
  auto asking = AccountDeleteDialog::ask(context, expected);
  const bool confirmed = co_await std::move(asking);
  // Passing this test also keeps context valid for the success text below, since nothing waits in
  // between.
  if (!confirmed || !screen) co_return false;
  // The service compares the e-mail, or the id of an account without one.
  const std::string confirmation = hasEmail ? *user.email : user.id;
  auto deleting = attempt(
      screen,
      [this, confirmation]() -> QCoro::Task<void> {
        auto removing = session_.deleteAccount(confirmation);
        co_await std::move(removing);
      },
      OrbiskSyncLocalizations::of(context).accountDeleted());
  const bool done = co_await std::move(deleting);
  co_return done;
}

}  // namespace vellumo
