// RootWindowServices: what the app root keeps over the main window for as
// long as it lives. The desktop layout controller, made from the layout
// read at start and fed with every placement of the window; and the root's
// place in the window close guard: the guard's handler installed on the
// window (once for the program), the root's close check, which writes any
// pending window rectangle at once and then lets the window close, and the
// confirmation asked when another check refuses ("Some changes haven’t been
// saved yet." with "Wait" and "Quit Anyway"), shown over the root's view
// and answering "stay open" once that view is gone.
//
// Ending it removes the check and the confirmation from the guard and
// disposes the controller: a pending rectangle is dropped, not written, and
// no further placement reaches it.
//
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include <memory>

#include "shell/desktop_layout.h"
#include "shell/window_close_guard.h"

class QWidget;

namespace vellumo {

class DesktopLayoutController;
class TimerSource;
class WindowPlacementWatch;
class WindowPrefsStore;

class RootWindowServices {
 public:
  struct Parts {
    std::shared_ptr<WindowPrefsStore> prefs;
    std::shared_ptr<WindowCloseGuard> guard;
    TimerSource* timers = nullptr;
    DesktopLayout layout;  // as read at start
  };

  // `window` is watched for placements while both live; `dialogContext` is
  // the view the confirmation opens over. The timers must outlive this
  // object.
  RootWindowServices(Parts parts, QWidget& window, QWidget* dialogContext);
  ~RootWindowServices();
  RootWindowServices(const RootWindowServices&) = delete;
  RootWindowServices& operator=(const RootWindowServices&) = delete;

  DesktopLayoutController& layout() { return *layout_; }

  // The confirmation over `context`: true for "Quit Anyway"; false for
  // "Wait", any other way of closing it, or no context.
  static QCoro::Task<bool> confirmClose(QPointer<QWidget> context);

 private:
  std::shared_ptr<WindowPrefsStore> prefs_;
  std::shared_ptr<WindowCloseGuard> guard_;
  std::unique_ptr<DesktopLayoutController> layout_;
  std::unique_ptr<WindowPlacementWatch> placements_;
  WindowCloseGuard::GuardId check_ = 0;
};

// The window close guard of the program, over a bridge to `window`, which
// must outlive the guard.
std::shared_ptr<WindowCloseGuard> windowCloseGuardOver(QWidget& window);

}  // namespace vellumo
