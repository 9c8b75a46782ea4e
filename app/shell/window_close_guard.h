// WindowCloseGuard: gives whoever owns unsaved state — the pending window
// rectangle, the open page editors — the chance to write it before the
// main window closes, and asks the user when one of them could not.
//
// Closes from the application (quit, close window) call requestClose;
// closes from the system (the close button, the system's quit) reach the
// installed handler through the window bridge. A request that arrives while
// another is being decided is refused at once, so that the guards never run
// twice at a time and no second confirmation opens over the first.
//
// UI thread only. One instance for the life of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QCoroTask>

namespace vellumo {

class MainWindowBridge;

class WindowCloseGuard {
 public:
  // True when the window may close.
  using Guard = std::function<QCoro::Task<bool>()>;
  using GuardId = std::uint64_t;

  // `window` must outlive the guard.
  explicit WindowCloseGuard(MainWindowBridge& window) : window_(window) {}
  WindowCloseGuard(const WindowCloseGuard&) = delete;
  WindowCloseGuard& operator=(const WindowCloseGuard&) = delete;

  // Once: hands the window its should-close handler. Later calls do nothing.
  void install();

  GuardId addGuard(Guard guard);
  void removeGuard(GuardId id);
  // Asks whether to close anyway; none: a refusing guard keeps the window.
  void setConfirm(Guard confirm) { confirm_ = std::move(confirm); }

  // Runs every guard in order, even after one refused (a throwing guard
  // refuses and is logged under "close_guard"); when one refused, the
  // confirmation decides.
  QCoro::Task<bool> canClose();
  // Closes the window when canClose agrees; ignored while a request is
  // being decided.
  QCoro::Task<void> requestClose();

  bool closing() const { return closing_; }
  bool deciding() const { return deciding_; }

 private:
  QCoro::Task<bool> shouldClose();
  QCoro::Task<bool> decide();

  MainWindowBridge& window_;
  std::vector<std::pair<GuardId, Guard>> guards_;
  GuardId nextId_ = 1;
  Guard confirm_;
  bool closing_ = false;
  bool deciding_ = false;
  bool installed_ = false;
};

}  // namespace vellumo
