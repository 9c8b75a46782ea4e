// MainWindowBridge: what the shell needs of the main window — the native
// operations (close, full screen, title) and the hook through which every
// close request of the system is put to the shell first.
//
// The Qt form lives in ui/; tests use a fake. Before the window exists the
// bridge has no handle, and the operations do nothing.
#pragma once

#include <functional>

#include <QCoroTask>
#include <QString>

namespace vellumo {

class MainWindowBridge {
 public:
  // Answers whether a close request of the system may go ahead.
  using ShouldClose = std::function<QCoro::Task<bool>()>;

  virtual ~MainWindowBridge() = default;
  virtual bool hasHandle() const = 0;
  virtual void close() = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool isFullScreen() const = 0;
  virtual void setTitle(const QString& title) = 0;
  // Every later close request of the system asks `handler` and is cancelled
  // unless it answers true.
  virtual void setShouldClose(ShouldClose handler) = 0;
};

// The two shell operations on the main window.
namespace NativeWindow {
// Flips full screen; nothing without a window.
void toggleFullScreen(MainWindowBridge& window);
// Closes the window; nothing without a window.
void close(MainWindowBridge& window);
}  // namespace NativeWindow

}  // namespace vellumo
