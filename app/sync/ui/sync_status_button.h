// SyncStatusButton: the sidebar's account and sync button. Signed out, a
// "Sign in" button that opens the sign-in dialog; signed in, the user's
// avatar and name with the sync status line while there is something to
// say (SyncStatusIndicator decides what and for how long) and a menu with
// the answers of the state shown, "Sync Now", "Account" and "Settings".
//
// UI thread only. Borrows every part, which must outlive it.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "sync/engine/sync_status_indicator.h"

namespace vellumo {

class AccountActions;
class AccountAvatar;
class AccountPhotoCache;
class AccountSession;
class Clock;
class SyncRunner;
class TimerSource;

namespace kits {
class TyMenuButton;
struct TyMenuEntry;
}  // namespace kits

class SyncStatusButton final : public QWidget {
 public:
  struct Parts {
    AccountSession& session;
    AccountPhotoCache* photos;
    AccountActions& actions;
    SyncRunner& runner;
    TimerSource& timers;
    const Clock& clock;
    std::function<void()> openAccount;
    std::function<void()> openSettings;
  };
  explicit SyncStatusButton(Parts parts, QWidget* parent = nullptr);
  ~SyncStatusButton() override;

  // The entries for the state shown now.
  std::vector<kits::TyMenuEntry> menuEntries();
  kits::TyMenuButton* button() const { return button_; }
  // The status line under the name; empty when there is nothing to say.
  const QString& statusLine() const { return statusLine_; }
  // None while signed out.
  const SyncStatusIndicator* indicator() const { return indicator_.get(); }

 private:
  void rebuild();
  void syncNow();

  Parts parts_;
  kits::TyMenuButton* button_ = nullptr;
  AccountAvatar* avatar_ = nullptr;
  QString statusLine_;
  std::unique_ptr<SyncStatusIndicator> indicator_;
  Subscription statusSubscription_;
  Subscription shownSubscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
