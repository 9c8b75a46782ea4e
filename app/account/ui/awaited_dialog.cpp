#include "account/ui/awaited_dialog.h"

#include <QtCore/QPointer>

#include <memory>

#include "account/shared_outcome.h"
#include "kits/tessary/ui/ty_button.h"
#include "ui_services/ui/dialogs.h"

namespace vellumo {

QCoro::Task<std::optional<QVariant>> awaitDialog(QWidget* context, kits::TyDialog* dialog, bool dismissible) {
  SharedOutcome<std::optional<QVariant>> answer;
  Dialogs::show(
      context, dialog,
      [answer](const QVariant& result) mutable {
        if (!answer.settled()) answer.settle(result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
      },
      dismissible);
  auto waiting = answer.wait();
  std::optional<QVariant> result = co_await waiting;
  co_return result;
}

void setDialogActions(kits::TyDialog* dialog, std::vector<kits::TyDialogAction> actions) {
  std::vector<bool> enabled;
  for (const auto& action : actions) enabled.push_back(bool(action.onPressed));
  dialog->setActions(std::move(actions));
  const auto buttons = dialog->actionButtons();
  for (std::size_t i = 0; i < buttons.size() && i < enabled.size(); ++i) buttons[i]->setEnabled(enabled[i]);
}

}  // namespace vellumo
