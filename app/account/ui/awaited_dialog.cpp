/*
 * Turns a dialog's QVariant result into an optional, and sets a dialog's buttons so that those
 * without a handler are disabled.
 */
#include "account/ui/awaited_dialog.h"

#include <QtCore/QPointer>

#include "kits/tessary/ui/ty_button.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {

QCoro::Task<std::optional<QVariant>> awaitDialog(QWidget* context, kits::TyDialog* dialog, bool dismissible) {
  auto asking = AppDialogs::ask(context, dialog, dismissible);
  const QVariant result = co_await std::move(asking);
  co_return result.isValid() ? std::optional<QVariant>(result) : std::nullopt;
}

void setDialogActions(kits::TyDialog* dialog, std::vector<kits::TyDialogAction> actions) {
  std::vector<bool> enabled;
  // Noted before the move below, which hands the handlers over to the dialog.
  for (const auto& action : actions) enabled.push_back(bool(action.onPressed));
  dialog->setActions(std::move(actions));
  const auto buttons = dialog->actionButtons();
  // Buttons and flags are paired by position, up to the shorter list.
  for (std::size_t i = 0; i < buttons.size() && i < enabled.size(); ++i) buttons[i]->setEnabled(enabled[i]);
}

}  // namespace vellumo
