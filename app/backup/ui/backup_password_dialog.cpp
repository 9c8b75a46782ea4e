/*
 * Builds a dialog that asks for no password or one typed twice, and hands the answer to a waiting
 * coroutine. The radio buttons switch the state through choosePassword(), and confirm() checks the
 * fields that belong to that state. The answer travels in the shared choice_, while the value
 * given to finish() only tells an accepted dialog from a cancelled one. So choice_ must be filled
 * before finish() is called, since ask() reads it once the dialog has ended.
 */
#include "backup/ui/backup_password_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

BackupPasswordDialog::BackupPasswordDialog(const QObject* textsContext)
    : kits::TyDialog(AppLocalizations::of(textsContext).backupProtectTitle(), kits::TyDialogSize::medium) {
  const AppLocalizations texts = AppLocalizations::of(textsContext);
  setMessage(texts.backupProtectBody());

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  without_ = new kits::TyRadio(texts.backupNoPassword());
  without_->setObjectName(QStringLiteral("backup-without-password"));
  without_->setOnChosen([this] { choosePassword(false); });
  with_ = new kits::TyRadio(texts.backupWithPassword());
  with_->setObjectName(QStringLiteral("backup-with-password"));
  with_->setOnChosen([this] { choosePassword(true); });
  column->addWidget(without_);
  column->addWidget(with_);

  // Both fields and the note sit in one widget, so that choosePassword() shows or hides them
  // together.
  passwordPart_ = new QWidget;
  auto* fields = new QVBoxLayout(passwordPart_);
  fields->setContentsMargins(0, 4, 0, 0);
  fields->setSpacing(8);
  password_ = new kits::TyTextField;
  password_->setObjectName(QStringLiteral("backup-password"));
  password_->setPlaceholder(texts.passwordField());
  password_->setSemanticLabel(texts.passwordField());
  password_->setObscureText(true);
  confirmation_ = new kits::TyTextField;
  confirmation_->setObjectName(QStringLiteral("backup-password-confirm"));
  confirmation_->setPlaceholder(texts.repeatPasswordField());
  confirmation_->setSemanticLabel(texts.repeatPasswordField());
  confirmation_->setObscureText(true);
  // Both kinds of problem are shown at the confirmation field, so an edit in either field clears
  // the message there.
  const auto clearError = [this](const QString&) { confirmation_->setErrorText(QString()); };
  password_->setOnChanged(clearError);
  confirmation_->setOnChanged(clearError);
  confirmation_->setOnSubmitted([this](const QString&) { confirm(); });
  auto* note = new StyledLabel(texts.backupPasswordKeepSafe(), kits::TyText::captionSecondary);
  note->setWordWrap(true);
  fields->addWidget(password_);
  fields->addWidget(confirmation_);
  fields->addWidget(note);
  column->addWidget(passwordPart_);
  setContent(content);

  const kits::TessaryTexts& kit = kits::TessaryTexts::of(textsContext);
  // Cancel finishes with an invalid QVariant, which ask() turns into no choice at all; that
  // differs from a choice without a password.
  setActions({{kit.cancel(), [this] { finish(QVariant()); }, kits::TyButtonKind::secondary},
              {texts.okButton(), [this] { confirm(); }, kits::TyButtonKind::primary, true}});
  // Comes last because it uses the radios, the password part and the finished layout.
  choosePassword(false);
}

std::optional<QString> BackupPasswordDialog::problemWith(const AppLocalizations& texts, const QString& password,
                                                         const QString& confirmation) {
  // Length goes first, so two short, different entries are reported as too short. Four emoji
  // outside the basic plane are 8 UTF-16 units but 4 code points, and are refused.
  if (password.toUcs4().size() < kMinimumLength) return texts.backupPasswordTooShort(kMinimumLength);
  if (password != confirmation) return texts.backupPasswordMismatch();
  return std::nullopt;
}

void BackupPasswordDialog::choosePassword(bool withPassword) {
  withPassword_ = withPassword;
  without_->setSelected(!withPassword);
  with_->setSelected(withPassword);
  passwordPart_->setVisible(withPassword);
  if (withPassword) {
    setInitialFocus(password_->editor());
    password_->editor()->setFocus();
  }
  // The content's height changes with the password part.
  relayout();
}

void BackupPasswordDialog::confirm() {
  // Text left in the hidden fields is neither checked nor used.
  if (!withPassword_) {
    *choice_ = BackupPasswordChoice{};
    finish(true);
    return;
  }
  const auto problem = problemWith(AppLocalizations::of(this), password_->text(), confirmation_->text());
  if (problem) {
    confirmation_->setErrorText(*problem);
    return;
  }
  *choice_ = BackupPasswordChoice{BackupPassword(password_->text().toStdString())};
  // The choice now holds the password's UTF-8 bytes, and only then may the dialog end.
  finish(true);
}

QCoro::Task<std::optional<BackupPasswordChoice>> BackupPasswordDialog::ask(QWidget* context) {
  auto* dialog = new BackupPasswordDialog(context);
  // Held here: by the time this coroutine resumes, the dialog may be gone.
  const std::shared_ptr<const std::optional<BackupPasswordChoice>> chosen = dialog->choice();
  auto asked = AppDialogs::ask(context, dialog, false);
  const QVariant result = co_await std::move(asked);
  // A valid result comes only from confirm(), so the choice read below has been set.
  if (!result.isValid()) co_return std::nullopt;
  co_return *chosen;
}

}  // namespace vellumo
