#include "platform/detached_task.h"

#include "log/diagnostic_log.h"

namespace vellumo {
namespace {

std::function<void(const std::string&, std::exception_ptr)>& uncaughtHook() {
  static std::function<void(const std::string&, std::exception_ptr)> hook;
  return hook;
}

QCoro::Task<void> guarded(QCoro::Task<void> task, std::string area) {
  try {
    co_await std::move(task);
  } catch (...) {
    const auto error = std::current_exception();
    // Failures nobody awaited are the platform's uncaught errors, wherever
    // the task was started.
    DiagnosticLog::record(kUncaughtArea, error);
    if (const auto& hook = uncaughtHook()) {
      try {
        hook(area, error);
      } catch (...) {
        // The report of a failure must never become a failure of its own.
      }
    }
  }
}

}  // namespace

void startDetached(QCoro::Task<void> task, std::string area) {
  // The guarded coroutine owns the task; its frame frees itself at the end.
  guarded(std::move(task), std::move(area));
}

void setUncaughtErrorHook(std::function<void(const std::string& area, std::exception_ptr)> hook) {
  uncaughtHook() = std::move(hook);
}

}  // namespace vellumo
