/*
 * Wraps the kit's callback dialogs as coroutines that can be awaited for an answer. Both dialogs
 * open through dialogResult and come back as a QVariant, where an invalid one means closed without
 * a result; each then turns that into its own return type.
 */
#include "pages/ui/page_dialogs.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "kits/tessary/tessary_texts.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {

QCoro::Task<QVariant> dialogResult(std::function<void(kits::TyDialog::Completion)> open) {
  return AppDialogs::result(std::move(open));
}

QCoro::Task<std::optional<QString>> TextPrompt::show(QWidget* context, QString confirmLabel, QString fieldLabel,
                                                     QString title, QString initialText) {
  const kits::TessaryTexts& kit = kits::TessaryTexts::of(context);
  auto* dialog = new kits::TyDialog(title, kits::TyDialogSize::small);
  auto* field = new kits::TyTextField;
  field->setObjectName(kFieldKey);
  field->setPlaceholder(fieldLabel);
  field->setSemanticLabel(fieldLabel);
  field->setText(initialText);
  field->editor()->setCursorPosition(int(initialText.size()));
  dialog->setContent(field);
  dialog->setInitialFocus(field->editor());
  // Shared by the confirm button and Enter in the field, so blank text leaves the dialog open
  // either way.
  const auto submit = [dialog, field] {
    const QString text = field->text().trimmed();
    if (!text.isEmpty()) dialog->finish(text);
  };
  dialog->setActions({{kit.cancel(), [dialog] { dialog->finish(QVariant()); }, kits::TyButtonKind::secondary},
                      {confirmLabel, submit, kits::TyButtonKind::primary, true}});
  const auto sync = [dialog](const QString& text) {
    const std::vector<kits::TyButton*> buttons = dialog->actionButtons();
    // The confirm button is found as the last action, so it has to stay last in setActions.
    if (!buttons.empty()) buttons.back()->setEnabled(!text.trimmed().isEmpty());
  };
  // setText ran before the change handler was attached, so the button's first state is set by
  // hand.
  sync(initialText);
  field->setOnChanged(sync);
  field->setOnSubmitted([submit](const QString&) { submit(); });
  auto asked = dialogResult([context, dialog](kits::TyDialog::Completion done) {
    AppDialogs::show(context, dialog, std::move(done));
  });
  const QVariant result = co_await std::move(asked);
  // An invalid result, as Cancel gives, becomes an empty text here and so ends as none.
  const QString text = result.isValid() ? result.toString().trimmed() : QString();
  if (text.isEmpty()) co_return std::nullopt;
  co_return text;
}

QCoro::Task<bool> ConfirmDialog::show(QWidget* context) {
  auto asked = dialogResult([context](kits::TyDialog::Completion done) {
    kits::TyDialog* dialog = kits::TyUnsavedChangesDialog::open(
        context, [done = std::move(done)](std::optional<bool> leave) { done(leave ? QVariant(*leave) : QVariant()); });
    if (dialog) dialog->setDismissible(true);
  });
  const QVariant result = co_await std::move(asked);
  // Staying and dismissing both come out as false.
  co_return result.isValid() && result.toBool();
}

}  // namespace vellumo

