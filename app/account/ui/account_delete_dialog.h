// AccountDeleteDialog: the question before deleting the account, answered
// only by typing the account's e-mail (or its label when it has none).
#pragma once

#include <QCoroTask>
#include <QtCore/QString>

class QWidget;

namespace vellumo {

struct AccountDeleteDialog {
  // The typed text and the expected one, trimmed and lower-cased, agree.
  static bool matches(const QString& typed, const QString& expected);
  // True when confirmed.
  static QCoro::Task<bool> ask(QWidget* context, QString expected);
};

}  // namespace vellumo
