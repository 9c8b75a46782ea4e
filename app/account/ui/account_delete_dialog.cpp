/*
 * Asks for typed confirmation and gives back a plain bool. ask() builds the dialog, then derives
 * its two buttons from the field's text, once at the start and again on each change. matches() is
 * the one test behind both the confirm button and a submit from the field. The answer travels from
 * finish() through awaitDialog to the final co_return.
 */
#include "account/ui/account_delete_dialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "account/ui/awaited_dialog.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

// Case and outer spaces don't count, inner ones do: " Ada B" matches "ada b", but "adab" does not.
bool AccountDeleteDialog::matches(const QString& typed, const QString& expected) {
  return typed.trimmed().toLower() == expected.trimmed().toLower();
}

QCoro::Task<bool> AccountDeleteDialog::ask(QWidget* context, QString expected) {
  const auto app = AppLocalizations::of(context);
  const auto sync = OrbiskSyncLocalizations::of(context);
  auto* dialog = new kits::TyDialog(sync.deleteAccountTitle(), kits::TyDialogSize::medium);
  dialog->setMessage(app.deleteCloudAccountHint());
  auto* content = new QWidget(dialog);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* prompt = new StyledLabel(app.deleteCloudAccountConfirm(expected), kits::TyText::body, content);
  prompt->setWordWrap(true);
  column->addWidget(prompt);
  auto* field = new kits::TyTextField(content);
  field->setObjectName("account-delete-email");
  field->setPlaceholder(app.accountEmail());
  field->setSemanticLabel(app.accountEmail());
  column->addWidget(field);
  dialog->setContent(content);
  dialog->setInitialFocus(field->input());

  const auto keep = kits::TyDialogAction{sync.keepAccount(), [dialog] { dialog->finish(false); },
                                         kits::TyButtonKind::secondary, false};
  // Captures by value, since the field keeps a copy of this lambda for later changes. A null
  // handler is what makes setDialogActions disable the confirm button.
  auto refresh = [dialog, field, expected, keep, label = sync.deleteAccountButton()] {
    const bool ok = matches(field->text(), expected);
    setDialogActions(dialog, {keep, {label, ok ? std::function<void()>([dialog] { dialog->finish(true); }) : nullptr,
                               kits::TyButtonKind::primary, true}});
  };
  refresh();
  field->setOnChanged([refresh](const QString&) { refresh(); });
  // A submit comes from the field and not from the button, so the disabled button doesn't stop it
  // and the text is tested again.
  field->setOnSubmitted([dialog, field, expected](const QString&) {
    if (matches(field->text(), expected)) dialog->finish(true);
  });
  auto asking = awaitDialog(context, dialog, true);
  const std::optional<QVariant> answer = co_await std::move(asking);
  // No answer and an answer of false both end as false.
  co_return answer && answer->toBool();
}

}  // namespace vellumo
