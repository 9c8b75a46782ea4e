// TyQtWindowBridge: the kit window's bridge over a top-level QWidget and the
// screens Qt knows.
//
// On X11 and Wayland the window manager draws the title bar and its buttons,
// so the hidden title-bar style keeps the manager's decorations; dragging
// goes through QWindow::startSystemMove and the title-bar double click
// toggles maximise. A close of the window (its button, the system's quit,
// close() itself) is held back while the kit decides, and repeated once it
// may go ahead.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "kits/tessary/workspace/ty_window_bridge.h"

namespace vellumo::kits {

class TyQtWindowBridge final : public QObject, public TyWindowBridge {
 public:
  explicit TyQtWindowBridge(QWidget* window, QObject* parent = nullptr);

  // The frame of a window to come back to: its normal frame while maximised
  // or full screen.
  static TyWindowBounds boundsOf(const QWidget& window);
  // The screens' work areas, the primary one first.
  static std::vector<TyNativeRect> screenWorkAreas();

  bool hasWindow() const override { return !window_.isNull(); }
  void setTitle(const QString& title) override;
  void setMinimumSize(QSizeF size) override;
  void setSize(QSizeF size) override;
  void center() override;
  void setBounds(const TyNativeRect& frame) override;
  void maximize() override;
  void setTitleBarStyle(TyTitleBarStyle style) override;
  void setWindowButtonsVisible(bool visible) override;
  int addListener(std::function<void(const TyWindowEvent&)> listener) override;
  void show() override;
  void focus() override;
  void startDragging() override;
  void performTitleBarDoubleClick() override;
  TyNativeRect bounds() const override;
  bool isMaximized() const override;
  std::vector<TyNativeRect> workAreas() const override { return screenWorkAreas(); }
  TyFrameMargins frameMargins() const override;

  // Whether the last startDragging reached the window system.
  bool lastDragStarted() const { return lastDragStarted_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class CloseRequest;
  void closeApproved();

  QPointer<QWidget> window_;
  std::function<void(const TyWindowEvent&)> listener_;
  bool approved_ = false;
  bool lastDragStarted_ = false;
};

}  // namespace vellumo::kits
