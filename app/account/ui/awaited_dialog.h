// Shows a dialog over the window of `context` and awaits its result; none
// when it closed without one (or the window went first).
#pragma once

#include <QCoroTask>
#include <QtCore/QVariant>

#include <optional>

class QWidget;

#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {

QCoro::Task<std::optional<QVariant>> awaitDialog(QWidget* context, kits::TyDialog* dialog, bool dismissible);

// Sets the dialog's actions; a button without a handler is disabled, so
// it looks as inert as it is.
void setDialogActions(kits::TyDialog* dialog, std::vector<kits::TyDialogAction> actions);

}  // namespace vellumo
