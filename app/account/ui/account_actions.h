// AccountActions: what the user does to the account from the screens, with
// its questions and notices: signing out of this computer (nothing unsent
// lost without two explicit answers), signing another device out, and
// deleting the account.
//
// Each question awaits the user; when the screen that asked is gone by the
// time an answer or a request returns, nothing more is shown.
// UI thread only. Borrows every collaborator.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include "account/account_api.h"

class QWidget;

namespace vellumo {

class AccountSession;
class AccountSwitchGate;
class ActionHost;
class SignOutFlow;

enum class UnsentChoice { retry, discard };

class AccountActions {
 public:
  // `switches`: where sync keeps another account's unsent changes apart;
  // without it every new session stays.
  AccountActions(AccountSession& session, SignOutFlow& signOutFlow, ActionHost& host,
                 AccountSwitchGate* switches = nullptr)
      : session_(session), flow_(signOutFlow), host_(host), switches_(switches) {}
  AccountActions(const AccountActions&) = delete;
  AccountActions& operator=(const AccountActions&) = delete;

  // True when the account was signed out of this computer.
  QCoro::Task<bool> signOut(QWidget* context);
  // The unsent-changes question; none when dismissed.
  QCoro::Task<std::optional<UnsentChoice>> askUnsentChoice(QWidget* context, int unsent);
  // True when the session just made may stay: no other account's changes
  // wait here, or the user agreed to lose them. Otherwise the new account
  // is signed out again, the data stays, and the answer is false.
  QCoro::Task<bool> confirmAccountSwitch(QWidget* context);
  // True when the device was signed out.
  QCoro::Task<bool> revokeDevice(QWidget* context, DeviceEntry entry);
  // True when the account was deleted.
  QCoro::Task<bool> deleteAccount(QWidget* context);
  // Why sync stopped while another device runs a newer version; done when
  // the dialog is closed.
  static QCoro::Task<void> showNeedsUpdate(QWidget* context);

  AccountSession& session() { return session_; }
  // Run after a sign-out that cleared this computer's data, before its
  // notice: the screens show a valid view of the emptied workspace.
  void setAfterSignOut(std::function<void()> reopen) { afterSignOut_ = std::move(reopen); }

 private:
  // Runs `request`; a failure is logged and shown as the error notice,
  // success as `success`. True when it succeeded.
  QCoro::Task<bool> attempt(QPointer<QWidget> screen, std::function<QCoro::Task<void>()> request, QString success);

  AccountSession& session_;
  SignOutFlow& flow_;
  ActionHost& host_;
  AccountSwitchGate* switches_;
  std::function<void()> afterSignOut_;
};

}  // namespace vellumo
