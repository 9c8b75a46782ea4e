#include "platform/task_scope.h"

#include "platform/detached_task.h"

namespace vellumo {
namespace {

QCoro::Task<void> quietWhenEnded(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (const ScopeEnded&) {
    // The owner went away while the task waited: nothing is left to do.
  }
}

}  // namespace

TaskScope::TaskScope() : alive_(std::make_shared<bool>(true)) {}

TaskScope::~TaskScope() { end(); }

void TaskScope::start(QCoro::Task<void> task, std::string area) const {
  startDetached(quietWhenEnded(std::move(task)), std::move(area));
}

}  // namespace vellumo
