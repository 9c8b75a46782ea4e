/*
 * Shows one switch in a dialog and saves it through a field model that the dialog owns. The
 * constructor subscribes to the model and starts loading it; each state change then runs sync(),
 * which refreshes the switch and the buttons. Update starts a save, whose outcome arrives as a new
 * revision in the state and is handled by onSaved(). Cancel and dismissal both go through
 * requestClose().
 */
#include "settings/ui/dialog/backup_reminder_dialog.h"

#include <QtCore/QPointer>

#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "l10n/app_localizations.h"
#include "kits/tessary/tessary_texts.h"
#include "settings/fields/backup_reminder_model.h"
#include "settings/ui/dialog/settings_rows.h"
#include "ui_services/notice.h"

namespace vellumo {

BackupReminderDialog* BackupReminderDialog::open(QWidget* opener, std::unique_ptr<BackupReminderModel> field,
                                                 Notify notify, std::function<void()> closed) {
  auto* dialog = new BackupReminderDialog(std::move(field), std::move(notify), opener);
  // The dialog's result is ignored, so `closed` runs the same way after a save as after a cancel.
  kits::TyDialog::open(opener, dialog, [closed = std::move(closed)](const QVariant&) {
    if (closed) closed();
  });
  return dialog;
}

BackupReminderDialog::BackupReminderDialog(std::unique_ptr<BackupReminderModel> field, Notify notify, QWidget* parent)
    : kits::TyDialog(AppLocalizations::of(parent).backupReminder(), kits::TyDialogSize::medium, parent),
      field_(std::move(field)),
      notify_(std::move(notify)) {
  setObjectName(QStringLiteral("backup-reminder-dialog"));
  const AppLocalizations t = AppLocalizations::of(parent);
  auto* toggle = SettingsRows::toggle("backup-reminder-switch", t.remindMeToBackUp(), this);
  switch_ = toggle;
  setContent(SettingsRows::row(t.remindMeToBackUp(), t.backupReminderHint(), toggle, this));
  // A changed switch is never dropped without asking.
  setDismissHandler([this] { requestClose(); });
  // A revision is handled once. seenRevision_ starts at 0, so a state with revision 1 calls
  // onSaved(1), and further states with revision 1 only sync.
  following_ = field_->subscribe([this](const auto& state) {
    if (state.revision != seenRevision_) onSaved(state.revision);
    sync();
  });
  sync();
  scope_.start(field_->loadOnce(), "settings");
}

// The subscription is dropped before close(), so a state change caused by closing the field no
// longer reaches sync() in a dialog being destroyed.
BackupReminderDialog::~BackupReminderDialog() {
  following_ = Subscription();
  field_->close();
}

// Until a value is loaded the switch shows off and has no handler. The actions are set again on
// each run because Update gets a handler only when there is a change to save and no save is
// running.
void BackupReminderDialog::sync() {
  const auto& state = field_->state();
  const bool saving = state.status == SettingsSaveStatus::saving;
  auto* toggle = static_cast<kits::TySwitch*>(switch_);
  toggle->setValue(state.value.value_or(false));
  toggle->setOnChanged(!state.value || saving ? std::function<void(bool)>() : [this](bool on) {
    field_->apply([on](bool) { return on; });
  });
  const kits::TessaryTexts& kit = kits::TessaryTexts::of(this);
  std::function<void()> update;
  if (state.isDirty() && !saving) {
    update = [this] { scope_.start(field_->save(), "settings"); };
  }
  setActions({{kit.cancel(), [this] { requestClose(); }, kits::TyButtonKind::secondary},
              {AppLocalizations::of(this).propertyUpdate(), update, kits::TyButtonKind::primary, true}});
}

// The revision is stored first, so a state change arriving during the notice does not report the
// same outcome again. Success closes the dialog; a failure leaves it open with the field as it is.
void BackupReminderDialog::onSaved(int revision) {
  seenRevision_ = revision;
  const SettingsSaveStatus status = field_->state().status;
  const AppLocalizations t = AppLocalizations::of(this);
  if (status == SettingsSaveStatus::saved) {
    if (notify_) notify_(this, t.settingUpdated(), NoticeKind::success);
    finish(true);
  } else if (status == SettingsSaveStatus::failed) {
    if (notify_) notify_(this, t.settingUpdateFailed(), NoticeKind::error);
  }
}

void BackupReminderDialog::requestClose() {
  if (!field_->state().isDirty()) {
    closeWithoutResult();
    return;
  }
  // Only one question is open at a time; further close requests are ignored until it is answered.
  if (confirming_) return;
  confirming_ = true;
  // The answer may come after the dialog is gone; the QPointer is null by then and the answer is
  // dropped.
  QPointer<BackupReminderDialog> self = this;
  kits::TyUnsavedChangesDialog::open(this, [self](std::optional<bool> leave) {
    if (!self) return;
    self->confirming_ = false;
    // No answer counts as staying, so only an explicit yes reverts the change.
    if (!leave.value_or(false)) return;
    self->field_->revert();
    self->closeWithoutResult();
  });
}

}  // namespace vellumo
