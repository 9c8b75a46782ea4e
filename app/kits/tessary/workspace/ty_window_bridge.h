// TyWindowBridge: what the kit window needs of the native main window and
// the displays. The Qt form (ui/ty_qt_window_bridge.h) serves it on every
// desktop; tests drive a fake.
//
// Frames and work areas cross as native rectangles (x, y, width, height).
// Window events arrive on the UI thread; a close request stays open until the
// kit completes it, and goes ahead unless the kit cancelled it first.
#pragma once
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

#include "kits/tessary/ty_window_bounds.h"

namespace vellumo::kits {

// How the window's title bar looks. `hidden` asks for the system title bar
// to be hidden with the window buttons kept; where the window manager draws
// the buttons in its own title bar (X11, Wayland), its decorations stay and
// the kit's bars only add dragging.
enum class TyTitleBarStyle { normal, hidden };
QString textForm(TyTitleBarStyle style);

// A close request of the system, held open while the kit decides.
class TyCloseRequest {
 public:
  virtual ~TyCloseRequest() = default;
  // The pending close does not happen.
  virtual void cancel() = 0;
  // The kit is done with the request: without a cancel the window closes.
  virtual void complete(bool handled) = 0;
};

// The bridge's event types the kit reads: a close request, and the frame
// events (the maximised state changed, the window moved or was resized).
enum class TyWindowEventType {
  maximized = 3,
  unmaximized = 4,
  moved = 5,
  resized = 6,
  closeRequested = 11,
};

struct TyWindowEvent {
  int type = 0;
  std::shared_ptr<TyCloseRequest> closeRequest;  // with closeRequested only
};

// What the window manager's frame adds on each side of the window, in
// logical points.
struct TyFrameMargins {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const TyFrameMargins&) const = default;
};

class TyWindowBridge {
 public:
  virtual ~TyWindowBridge() = default;
  // Whether there is a main window to work on.
  virtual bool hasWindow() const = 0;
  virtual void setTitle(const QString& title) = 0;
  virtual void setMinimumSize(QSizeF size) = 0;
  virtual void setSize(QSizeF size) = 0;
  // Centres the window with its frame on its display's work area.
  virtual void center() = 0;
  virtual void setBounds(const TyNativeRect& frame) = 0;
  virtual void maximize() = 0;
  virtual void setTitleBarStyle(TyTitleBarStyle style) = 0;
  virtual void setWindowButtonsVisible(bool visible) = 0;
  // Registers the one event listener; answers its id.
  virtual int addListener(std::function<void(const TyWindowEvent&)> listener) = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  // The native side moves the window with the pointer until release.
  virtual void startDragging() = 0;
  // The system's title-bar double-click action.
  virtual void performTitleBarDoubleClick() = 0;
  // The frame to come back to (the normal frame while maximised).
  virtual TyNativeRect bounds() const = 0;
  virtual bool isMaximized() const = 0;
  // Every display's work area, in the displays' order; may throw when the
  // displays cannot be read.
  virtual std::vector<TyNativeRect> workAreas() const = 0;
  // The frame around the window; zero while the window manager has not
  // framed it yet, and where it draws none.
  virtual TyFrameMargins frameMargins() const { return {}; }
};

}  // namespace vellumo::kits
