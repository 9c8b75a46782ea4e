// UiAction: a screen's action that turns a typed failure into the generic
// error notice instead of an error the user cannot read.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace vellumo {

// What a guarded action needs of the notices; the app root provides it.
class ActionHost {
 public:
  virtual ~ActionHost() = default;
  // Shows an error notice for `view`; without a text, the generic one.
  virtual void notifyError(QObject* view, std::optional<std::string> text) = 0;
};

struct UiAction {
  // Runs `action` and answers true once it completes. An AppFailure answers
  // false and, when `view` still exists, shows the generic error notice (its
  // code is not shown); any other failure propagates. `host` must outlive
  // the call.
  static QCoro::Task<bool> runGuarded(ActionHost& host, QPointer<QObject> view,
                                      std::function<QCoro::Task<void>()> action);
};

}  // namespace vellumo
