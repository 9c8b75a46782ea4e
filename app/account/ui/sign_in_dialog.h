// SignInDialog: the dialog that signs in to the account, with Google in
// the browser. While a sign-in runs it cannot be closed; afterwards it
// closes with true when the new session stays.
#pragma once

#include <QCoroTask>
#include <QtCore/QString>

#include <optional>

#include "account/account_session.h"

class QWidget;

namespace vellumo {

class AccountActions;

struct SignInDialog {
  static QCoro::Task<bool> show(QWidget* context, AccountActions& actions);
  // The message shown after a sign-in ended with `status`; none for ok.
  static std::optional<QString> messageFor(const QObject* context, SignInStatus status);
};

}  // namespace vellumo
