#include "ui_services/ui_action.h"

#include "store/write/app_failure.h"

namespace vellumo {

QCoro::Task<bool> UiAction::runGuarded(ActionHost& host, QPointer<QObject> view,
                                       std::function<QCoro::Task<void>()> action) {
  bool failed = false;
  try {
    // A named task: GCC 12 mishandles temporaries across a suspension.
    auto task = action();
    co_await task;
  } catch (const AppFailure&) {
    failed = true;
  }
  if (!failed) co_return true;
  if (view) host.notifyError(view.data(), std::nullopt);
  co_return false;
}

}  // namespace vellumo
