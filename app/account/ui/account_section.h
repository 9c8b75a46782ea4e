// AccountSection: the account page of the settings, as one widget that a
// settings dialog (or any window) mounts with makeAccountSection.
//
// Signed out it offers the sign-in; signed in it shows the account, the
// sync status, the devices of this app and the account's options. It
// follows the session: a sign-in or sign-out made anywhere switches it.
//
// UI thread only. Borrows the parts, which must outlive it.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

#include "platform/task_scope.h"

class QVBoxLayout;

namespace vellumo {

class AccountActions;
class AccountPhotoCache;
class AccountSectionModel;
class AccountSession;

class AccountSection final : public QWidget {
 public:
  struct Parts {
    AccountSession& session;
    AccountActions& actions;
    // None where no photo is ever shown.
    AccountPhotoCache* photos = nullptr;
    // Asks the sync engine for a cycle; none while nothing syncs.
    std::function<QCoro::Task<void>()> syncNow;
  };
  AccountSection(Parts parts, QWidget* parent = nullptr);
  ~AccountSection() override;

 private:
  void rebuild();
  QWidget* signedOutView();
  QWidget* signedInView();
  QWidget* deviceList(QWidget* parent);
  QCoro::Task<void> run(std::function<QCoro::Task<bool>()> action, bool reloadAfter);
  QCoro::Task<void> runSyncNow();

  Parts parts_;
  std::unique_ptr<AccountSectionModel> model_;
  QVBoxLayout* column_ = nullptr;
  QWidget* view_ = nullptr;
  bool syncNowBusy_ = false;
  TaskScope scope_;  // last: ends before the members above go
};

// The section as the settings dialog mounts it.
QWidget* makeAccountSection(AccountSection::Parts parts, QWidget* parent);

}  // namespace vellumo
