/*
 * Shows the privacy field as switches, a dropdown and buttons, and writes edits back into that
 * field without saving them. The constructor builds the controls once and subscribes to the field;
 * from then on sync() copies the field's state into the controls and decides which of them accept
 * input. Edits go through the field's apply(), so the field holds the pending values and the page
 * keeps no copy. The three action buttons bypass the field and call the given functions with the
 * page.
 */
#include "settings/ui/dialog/privacy_section.h"

#include <QtWidgets/QVBoxLayout>

#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "settings/fields/privacy_model.h"
#include "settings/ui/dialog/settings_rows.h"

namespace vellumo {
namespace {

namespace Rows = SettingsRows;

// The dropdown's text for one choice. Locking immediately has its own wording because a count of
// minutes would not describe it.
QString timeoutLabel(const AppLocalizations& t, AppLockTimeout timeout) {
  if (timeout == AppLockTimeout::immediately) return t.lockTimeoutImmediately();
  return t.minutesIdle(lockTimeoutMinutes(timeout));
}

// The longer text under the timeout row, split the same way as timeoutLabel so that the two agree
// for a given choice.
QString timeoutDescription(const AppLocalizations& t, AppLockTimeout timeout) {
  if (timeout == AppLockTimeout::immediately) return t.lockOnLeaveHint();
  return t.lockAfterMinutes(lockTimeoutMinutes(timeout));
}

}  // namespace

PrivacySection::PrivacySection(PrivacyModel& field, bool lockAvailable, bool windows, PrivacyActions actions,
                               QWidget* parent)
    : QWidget(parent), field_(field), lockAvailable_(lockAvailable), body_(new QWidget(this)) {
  setObjectName(QStringLiteral("settings-privacy"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The whole content sits in body_, one level below the page, so sync() can hide it all at once
  // while the field has no value and the page itself stays in place.
  outer->addWidget(body_);
  const QObject* context = parent ? static_cast<QObject*>(parent) : this;
  const AppLocalizations t = AppLocalizations::of(context);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::of(context);
  // The prompt's reasons, in the language shown.
  field_.setReasons(core.lockReasonTurnOn(), core.lockReasonTurnOff());

  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Rows::caption(t.appLockHint(), body_));
  Rows::addGap(*layout, 12);
  if (!lockAvailable_) {
    QWidget* unavailable = Rows::heading(t.appLockUnavailable(), body_);
    unavailable->setObjectName(QStringLiteral("settings-privacy-unavailable"));
    layout->addWidget(unavailable);
    Rows::addGap(*layout, 12);
  }
  const QString notHere = t.notAvailableOnThisComputer();
  // The control pointers kept from here on are the ones sync() uses; the other rows never change
  // after the constructor.
  lock_ = Rows::toggle("settings-privacy-lock", t.lockAppMenu(), body_);
  // Where the lock is available, the general description is followed by a hint for the platform,
  // Windows or Mac.
  const QString lockDescription =
      lockAvailable_ ? t.appLockDescription() + QLatin1Char(' ') + (windows ? t.appLockWindowsHint() : t.appLockMacHint())
                     : notHere;
  layout->addWidget(Rows::row(t.lockAppMenu(), lockDescription, lock_, body_));
  layout->addWidget(Rows::divider(16, body_));
  timeout_ = Rows::dropdown("settings-privacy-timeout", t.lockAfter(), body_);
  std::vector<kits::TyDropdownItem> timeouts;
  // Each choice is stored as the enum's integer. sync() selects by the same integer and converts
  // the picked one back, so all three places must keep the same form.
  for (AppLockTimeout timeout : kAppLockTimeouts) timeouts.push_back({QVariant(int(timeout)), timeoutLabel(t, timeout), {}});
  timeout_->setItems(std::move(timeouts));
  // The description given here is only a start: sync() replaces it as soon as the field has a
  // value.
  timeoutRow_ = Rows::row(t.lockAfter(), notHere, timeout_, body_);
  layout->addWidget(timeoutRow_);
  Rows::addGap(*layout, 8);
  if (lockAvailable_) layout->addWidget(Rows::caption(t.screenshotsAllowed(), body_));
  layout->addWidget(Rows::divider(24, body_));
  layout->addWidget(Rows::heading(core.diagnosticsAndUsage(), body_));
  diagnostics_ = Rows::toggle("settings-privacy-diagnostics", core.sendCrashReports(), body_);
  layout->addWidget(Rows::row(core.sendCrashReports(), core.crashReportsHint(), diagnostics_, body_));

  // Binds the page to an action. An empty action must stay empty: wrapped in a lambda it would
  // count as set, the button would be enabled, and a press would call an empty std::function,
  // which throws. The function is captured by value because the constructor's parameter is gone by
  // the time a button is pressed.
  const auto action = [this](const std::function<void(QWidget*)>& run) -> std::function<void()> {
    if (!run) return {};
    return [this, run] { run(this); };
  };
  layout->addWidget(Rows::divider(16, body_));
  layout->addWidget(Rows::row(core.privacyWhatIsSent(), t.privacyWhatIsSentHint(),
                              Rows::button("settings-privacy-what-is-sent", t.privacyWhatIsSentView(),
                                           kits::TyButtonKind::secondary, action(actions.showWhatIsSent), body_),
                              body_));
  layout->addWidget(Rows::divider(16, body_));
  layout->addWidget(Rows::row(t.deleteDiagnosticData(), t.privacyEraseDiagnosticsHint(),
                              Rows::button("settings-privacy-erase-diagnostics", t.deleteForeverConfirm(),
                                           kits::TyButtonKind::secondary, action(actions.resetDiagnostics), body_),
                              body_));
  layout->addWidget(Rows::divider(16, body_));
  layout->addWidget(Rows::row(core.privacyPolicy(), t.privacyPolicyHint(),
                              Rows::button("settings-privacy-policy", t.urlEditorOpen(), kits::TyButtonKind::secondary,
                                           action(actions.openPolicy), body_),
                              body_));
  // Subscribes only after every control exists, because sync() uses them without a null check. The
  // direct call then shows the state the field already has.
  following_ = field_.subscribe([this](const auto&) { sync(); });
  sync();
}

PrivacySection::~PrivacySection() = default;

// Runs once at construction and again on each notification from the field. Handlers are set anew
// every time, since an empty handler is how a control gets disabled.
void PrivacySection::sync() {
  const auto& state = field_.state();
  Rows::setShown(body_, state.value.has_value());
  if (!state.value) return;
  const PrivacySettings& privacy = *state.value;
  const bool saving = state.status == SettingsSaveStatus::saving;
  const AppLocalizations t = AppLocalizations::of(this);
  // A stored "on" still shows as off where the lock is unavailable.
  lock_->setValue(lockAvailable_ && privacy.lockEnabled);
  lock_->setOnChanged(!lockAvailable_ || saving ? std::function<void(bool)>() : [this](bool on) {
    // The edit receives the settings by value, changes one member and returns the result, so the
    // other pending edits are kept.
    field_.apply([on](PrivacySettings p) {
      p.lockEnabled = on;
      return p;
    });
  });
  timeout_->setValue(int(privacy.timeout));
  // The timeout only matters with the lock on, even before that is saved.
  const bool timeoutEditable = lockAvailable_ && !saving && privacy.lockEnabled;
  timeout_->setOnChanged(!timeoutEditable ? std::function<void(const QVariant&)>() : [this](const QVariant& v) {
    field_.apply([v](PrivacySettings p) {
      p.timeout = AppLockTimeout(v.toInt());
      return p;
    });
  });
  timeoutRow_->setDescription(lockAvailable_ ? timeoutDescription(t, privacy.timeout) : t.notAvailableOnThisComputer());
  diagnostics_->setValue(privacy.diagnosticsEnabled);
  // Unlike the two lock controls, this one is blocked only by a save in progress.
  diagnostics_->setOnChanged(saving ? std::function<void(bool)>() : [this](bool on) {
    field_.apply([on](PrivacySettings p) {
      p.diagnosticsEnabled = on;
      return p;
    });
  });
}

}  // namespace vellumo
