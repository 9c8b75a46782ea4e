// UiAction: a screen's action that turns a typed failure into the generic
// error notice instead of an error the user cannot read.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

#include "ui_services/action_host.h"

namespace vellumo {

struct UiAction {
  // Runs `action` and answers true once it completes. An AppFailure answers
  // false and, when `view` still exists, shows the generic error notice (its
  // code is not shown); any other failure propagates. `host` must outlive
  // the call.
  static QCoro::Task<bool> runGuarded(ActionHost& host, QPointer<QObject> view,
                                      std::function<QCoro::Task<void>()> action);
};

}  // namespace vellumo
