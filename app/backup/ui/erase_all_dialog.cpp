/*
 * Asks for a typed word before the erase choice can be given, and hands the answer back as an
 * optional enum value. The constructor builds the content and the actions; from then on a change
 * of the field runs sync(), which arms or disarms the last action button. Both choices leave
 * through finish() as an int and a cancel as an invalid QVariant, and ask() turns these back into
 * a choice or none.
 */
#include "backup/ui/erase_all_dialog.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {

EraseAllDialog::EraseAllDialog(const QObject* textsContext)
    : kits::TyDialog(AppLocalizations::of(textsContext).eraseEverythingTitle(), kits::TyDialogSize::medium) {
  const AppLocalizations texts = AppLocalizations::of(textsContext);
  word_ = texts.eraseConfirmWord();
  setMessage(texts.eraseAllConfirmMessage());

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  backupFirst_ = new kits::TyButton(texts.backUpFirst(), kits::TyButtonKind::secondary);
  backupFirst_->setObjectName(QStringLiteral("erase-backup-first"));
  backupFirst_->setOnPressed([this] { finish(int(EraseAllChoice::backupFirst)); });
  field_ = new kits::TyTextField;
  field_->setObjectName(QStringLiteral("erase-word"));
  field_->setPlaceholder(texts.typeWordToConfirm(word_));
  field_->setSemanticLabel(texts.typeWordToConfirm(word_));
  field_->setOnChanged([this](const QString&) { sync(); });
  column->addWidget(backupFirst_, 0, Qt::AlignLeft);
  column->addWidget(field_);
  setContent(content);
  setInitialFocus(field_->input());

  const kits::TessaryTexts& kit = kits::TessaryTexts::of(textsContext);
  // The erase action must stay last, as eraseButton() takes the last button. It starts without a
  // handler; sync() sets one.
  setActions({{kit.cancel(), [this] { finish(QVariant()); }, kits::TyButtonKind::secondary},
              {texts.eraseEverythingAction(), nullptr, kits::TyButtonKind::primary}});
  sync();
}

// With the word "Erase", the input " erase " becomes "ERASE" and matches, while "era se" does not.
// Only the typed side is trimmed, so `word` must carry no outer spaces.
bool EraseAllDialog::confirms(const QString& typed, const QString& word) {
  return typed.trimmed().toUpper() == word.toUpper();
}

kits::TyButton* EraseAllDialog::eraseButton() const {
  const std::vector<kits::TyButton*> buttons = actionButtons();
  return buttons.empty() ? nullptr : buttons.back();
}

void EraseAllDialog::sync() {
  kits::TyButton* erase = eraseButton();
  if (!erase) return;
  const bool ready = confirms(field_->text(), word_);
  // Without a press handler the kit's button looks and acts disabled.
  erase->setOnPressed(ready ? std::function<void()>([this] {
    // Checked again at the press, against what the field holds then.
    if (confirms(field_->text(), word_)) finish(int(EraseAllChoice::erase));
  })
                            : std::function<void()>());
  erase->setEnabled(ready);
}

QCoro::Task<std::optional<EraseAllChoice>> EraseAllDialog::ask(QWidget* context) {
  auto asked = AppDialogs::ask(context, new EraseAllDialog(context), false);
  const QVariant result = co_await std::move(asked);
  // backupFirst travels as 0, so validity, not the number, tells it from a cancel.
  if (!result.isValid()) co_return std::nullopt;
  co_return static_cast<EraseAllChoice>(result.toInt());
}

}  // namespace vellumo
