/*
 * Builds the sidebar's account button together with the objects it works on. build() asks each
 * provider once, gathers the answers in a holder that also owns the timers and the account
 * actions, lends them to the button by reference, and then makes the holder the button's child, so
 * both go together.
 */
#include "startup/ui/workspace_account_button.h"

#include <QtCore/QObject>

#include <memory>

#include "account/account_services.h"
#include "account/sign_out_flow.h"
#include "account/ui/account_actions.h"
#include "sync/ui/sync_status_button.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "sync/engine/sync_runner.h"
#include "ui_services/action_host.h"

namespace vellumo::WorkspaceAccountButton {
namespace {

// What the button borrows, kept as its child: children go after the
// button's own members, so every part outlives their use.
class ButtonParts final : public QObject {
 public:
  ButtonParts(std::shared_ptr<AccountServices> account, std::shared_ptr<SignOutFlow> flow,
              std::shared_ptr<ActionHost> host, std::shared_ptr<SyncRunner> runner, std::shared_ptr<const Clock> clock)
      : account_(std::move(account)),
        flow_(std::move(flow)),
        host_(std::move(host)),
        runner_(std::move(runner)),
        clock_(std::move(clock)),
        actions_(account_->session(), *flow_, *host_, runner_.get()) {}

  AccountActions& actions() { return actions_; }

  SyncStatusButton::Parts parts(std::function<void()> openAccount, std::function<void()> openSettings) {
    return SyncStatusButton::Parts{account_->session(), &account_->photos(), actions_,      *runner_,
                                   timers_,             *clock_,            std::move(openAccount),
                                   std::move(openSettings)};
  }

 private:
  std::shared_ptr<AccountServices> account_;
  std::shared_ptr<SignOutFlow> flow_;
  std::shared_ptr<ActionHost> host_;
  std::shared_ptr<SyncRunner> runner_;
  std::shared_ptr<const Clock> clock_;
  // Owned by value, so each button has timers of its own that last as long as the holder.
  QtTimerSource timers_;
  // Declared last because it is built from references to the parts above; members are destroyed in
  // reverse, so it goes before them.
  AccountActions actions_;
};

}  // namespace

QWidget* build(const Services& services, std::function<void()> openAccount, std::function<void()> openSettings,
               std::function<void()> afterSignOut, QWidget* parent) {
  auto held = std::make_unique<ButtonParts>(services.account(), services.signOut(), services.host(),
                                            services.runner(), services.clock());
  // Set before the button exists, so that no sign-out from its menu can run without it.
  held->actions().setAfterSignOut(std::move(afterSignOut));
  auto* button = new SyncStatusButton(held->parts(std::move(openAccount), std::move(openSettings)), parent);
  // Until here the unique_ptr owns the parts and frees them if the button's constructor throws.
  // From here the button owns them as their parent.
  held.release()->setParent(button);
  return button;
}

}  // namespace vellumo::WorkspaceAccountButton
