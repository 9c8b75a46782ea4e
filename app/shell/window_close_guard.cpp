/*
 * Decides whether the window may close by asking the registered guards and, if one objects, the
 * confirmation. The system's request enters through shouldClose(), the program's own through
 * requestClose(); both share decide() and the two flags, so only one decision runs at a time.
 */
#include "shell/window_close_guard.h"

#include <algorithm>

#include "log/diagnostic_log.h"
#include "shell/main_window_bridge.h"

namespace vellumo {

namespace NativeWindow {
void toggleFullScreen(MainWindowBridge& window) {
  if (window.hasHandle()) window.setFullScreen(!window.isFullScreen());
}
void close(MainWindowBridge& window) {
  if (window.hasHandle()) window.close();
}
}  // namespace NativeWindow

void WindowCloseGuard::install() {
  if (installed_) return;
  installed_ = true;
  window_.setShouldClose([this] { return shouldClose(); });
}

QCoro::Task<bool> WindowCloseGuard::shouldClose() {
  // Once a decision allowed the close this stays true, so the close that requestClose() then makes
  // is not put to the guards again.
  if (closing_) co_return true;
  // A request made while another is decided waits for nothing: it is
  // cancelled, and the first decision closes the window or not.
  if (deciding_) co_return false;
  const bool allowed = co_await decide();
  co_return allowed;
}

WindowCloseGuard::GuardId WindowCloseGuard::addGuard(Guard guard) {
  const GuardId id = nextId_++;
  guards_.emplace_back(id, std::move(guard));
  return id;
}

void WindowCloseGuard::removeGuard(GuardId id) {
  guards_.erase(std::remove_if(guards_.begin(), guards_.end(), [id](const auto& entry) { return entry.first == id; }),
                guards_.end());
}

QCoro::Task<bool> WindowCloseGuard::canClose() {
  // Guards added or removed while this runs do not change this run.
  const auto guards = guards_;
  bool allPassed = true;
  for (const auto& entry : guards) {
    try {
      // The loop goes on after a refusal, so the later guards are asked too. A guard that throws
      // counts as a refusal.
      const bool passed = co_await entry.second();
      if (!passed) allPassed = false;
    } catch (...) {
      DiagnosticLog::record("close_guard", std::current_exception());
      allPassed = false;
    }
  }
  if (allPassed) co_return true;
  // Without a confirmation to ask, one refusal is final; with one, its answer overrides the
  // guards.
  if (!confirm_) co_return false;
  // A copy keeps the callable alive during the wait, even if confirm_ is replaced meanwhile.
  const Guard confirm = confirm_;
  const bool confirmed = co_await confirm();
  co_return confirmed;
}

QCoro::Task<bool> WindowCloseGuard::decide() {
  // Set before the first wait, so a request arriving during it sees the flag. An exception is
  // caught below, which leaves `allowed` false and still lets the flag be cleared.
  deciding_ = true;
  bool allowed = false;
  try {
    allowed = co_await canClose();
  } catch (...) {
    DiagnosticLog::record("close_guard", std::current_exception());
  }
  deciding_ = false;
  if (allowed) closing_ = true;
  co_return allowed;
}

QCoro::Task<void> WindowCloseGuard::requestClose() {
  if (closing_) {
    NativeWindow::close(window_);
    co_return;
  }
  if (deciding_) co_return;
  const bool allowed = co_await decide();
  if (allowed) NativeWindow::close(window_);
}

}  // namespace vellumo
