/*
 * Shows the account button with the user's name, avatar and sync line, or an invitation to sign
 * in. rebuild is the one place that sets the button up; it runs on every profile change and on
 * every change the indicator reports. Statuses flow from the runner through the indicator, which
 * decides what is shown, and from there into rebuild. Dialogs and sync cycles run as tasks in
 * scope_, so a click does not wait for them.
 */
#include "sync/ui/sync_status_button.h"

#include <QtWidgets/QBoxLayout>

#include "account/account_session.h"
#include "account/ui/account_actions.h"
#include "account/ui/account_avatar.h"
#include "account/ui/sign_in_dialog.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_menu_button.h"
#include "l10n/app_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "platform/clock.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_status_menu.h"
#include "sync/engine/sync_status_text.h"

namespace vellumo {

using kits::TyMenuButton;
using kits::TyMenuDivider;
using kits::TyMenuEntry;
using kits::TyMenuItem;
using kits::TyShortcut;

namespace {

constexpr int kButtonAvatarSize = 28;

// The answer of a question nobody waits for.
QCoro::Task<void> answered(QCoro::Task<bool> question) {
  // Drops the bool, so that a question can be started as a plain task.
  co_await std::move(question);
}

// A display name of blanks only is trimmed to nothing and gives way to the user's label.
QString nameOf(const AccountProfile& profile) {
  const QString display = QString::fromStdString(profile.user.displayName.value_or("")).trimmed();
  return display.isEmpty() ? QString::fromStdString(profile.user.label()) : display;
}

}  // namespace

SyncStatusButton::SyncStatusButton(Parts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new TyMenuButton(QString(), this);
  button_->setObjectName("sidebar-account");
  layout->addWidget(button_);
  // With this as the context object, Qt drops the connection when the button is destroyed.
  connect(&parts_.session, &AccountSession::profileChanged, this, [this] { rebuild(); });
  rebuild();
}

// The subscriptions go first, so no callback reaches the indicator or rebuild while the button is
// being taken down.
SyncStatusButton::~SyncStatusButton() {
  shownSubscription_.reset();
  statusSubscription_.reset();
  if (indicator_) indicator_->dispose();
}

// Runs many times over the button's life, so the indicator and the avatar are created only when
// they are not there yet, while labels and the press handler are set anew each time.
void SyncStatusButton::rebuild() {
  const auto sync = OrbiskSyncLocalizations::of(this);
  const std::optional<AccountProfile> profile = parts_.session.profile();
  if (!profile) {
    // Both subscriptions end before the indicator they use: the status callback dereferences
    // indicator_ without a check.
    shownSubscription_.reset();
    statusSubscription_.reset();
    indicator_.reset();
    avatar_ = nullptr;
    button_->setAvatar(nullptr);
    button_->setIcon(kits::FwIcons::person);
    button_->setLabel(sync.signIn());
    statusLine_.clear();
    button_->setSecondaryText(statusLine_);
    button_->setOnPressed([this](QPointF) { scope_.start(answered(SignInDialog::show(this, parts_.actions)), "sign_in"); });
    return;
  }
  if (!indicator_) {
    // Starts from the runner's current status, since the subscription below is only set up
    // afterwards.
    indicator_ = std::make_unique<SyncStatusIndicator>(parts_.runner.status(), parts_.timers);
    statusSubscription_ = parts_.runner.listen([this](const SyncStatus& status) { indicator_->onStatus(status); });
    shownSubscription_ = indicator_->subscribe([this](const HomeSyncStatusValue&) { rebuild(); });
  }
  if (!avatar_) {
    avatar_ = new AccountAvatar(parts_.session, parts_.photos, kButtonAvatarSize, button_);
    button_->setAvatar(avatar_);
  }
  button_->setLabel(nameOf(*profile));
  const std::optional<SyncStatus>& shown = indicator_->state().shown;
  // An empty text clears the line while the indicator shows nothing, as in idle.
  statusLine_ = shown ? SyncStatusText::describe(sync, *shown, parts_.clock.now()) : QString();
  button_->setSecondaryText(statusLine_);
  // The entries are built on each press, so the menu fits the state shown at that moment.
  button_->setOnPressed([this](QPointF at) { kits::TyContextMenu::show(this, menuEntries(), at.toPoint()); });
}

std::vector<TyMenuEntry> SyncStatusButton::menuEntries() {
  const auto app = AppLocalizations::of(this);
  const auto sync = OrbiskSyncLocalizations::of(this);
  std::optional<SyncState> shown;
  // Copies the state out; without an indicator or a shown status it stays empty and the menu has
  // only its fixed entries.
  if (indicator_ && indicator_->state().shown) shown = indicator_->state().shown->state;
  std::vector<TyMenuEntry> entries;
  for (const SyncMenuEntry entry : SyncStatusMenu::entries(shown)) {
    switch (entry) {
      case SyncMenuEntry::resolveAccountSwitch:
        entries.push_back(TyMenuItem{.label = sync.decideNow(), .onSelected = [this] {
                                       scope_.start(answered(parts_.actions.confirmAccountSwitch(this)), "sync");
                                     }});
        break;
      case SyncMenuEntry::updateApp:
        entries.push_back(TyMenuItem{.label = sync.updateApp(),
                                     .onSelected = [this] { scope_.start(AccountActions::showNeedsUpdate(this), "sync"); }});
        break;
      case SyncMenuEntry::divider: entries.push_back(TyMenuDivider{}); break;
      case SyncMenuEntry::syncNow:
        entries.push_back(TyMenuItem{.label = app.syncNowAction(),
                                     .onSelected = [this] { syncNow(); },
                                     .shortcut = TyShortcut::primary(Qt::Key_R, true),
                                     .icon = kits::FwIcons::reload});
        break;
      case SyncMenuEntry::account:
        entries.push_back(TyMenuItem{.label = app.settingsAccount(),
                                     .onSelected = [this] {
                                       // The callback is optional, and calling an empty
                                       // std::function would throw.
                                       if (parts_.openAccount) parts_.openAccount();
                                     },
                                     .icon = kits::FwIcons::person});
        break;
      case SyncMenuEntry::settings:
        entries.push_back(TyMenuItem{.label = app.settingsAction(),
                                     .onSelected = [this] {
                                       if (parts_.openSettings) parts_.openSettings();
                                     },
                                     .shortcut = TyShortcut::primary(Qt::Key_Comma),
                                     .icon = kits::FwIcons::settings2});
        break;
    }
  }
  return entries;
}

// The session is checked when the entry is chosen, because it can end while the menu is open;
// without one nothing is started.
void SyncStatusButton::syncNow() {
  // A cycle never fails towards its requester: the engine logs and shows it.
  if (parts_.session.currentSession()) scope_.start(parts_.runner.requestCycle(), "sync");
}

}  // namespace vellumo
