// OverlayHost: the route stack and overlay layer of a kit window.
//
// The kits open modal content (dialogs, the command palette, galleries) as
// routes pushed on the window's stack, and floating content (menus, toasts,
// tooltips) as overlay entries above everything. Both are child widgets of
// the host, which covers the window's content and lets input through where it
// shows nothing. A pushed route re-applies the scopes (theme, configuration,
// texts) of the widget that opened it.
//
//   auto* host = OverlayHost::of(anyWidget);      // installed once per window
//   host->push(opener, dialog, [](QVariant r) { ... });   // result on pop
//   host->pop(QVariant("ok"));                    // closes the top route
//   host->removeRoute(dialog);                    // closes one, no result
//
// pop() reports a result to the route's completion; removeRoute() takes a
// route out from anywhere in the stack and reports an empty result. Either
// way the completion runs synchronously inside that call, once the route
// has left the stack and the stack below has been restacked; the route
// widget itself is deleted later (deleteLater), so callers keep QPointers.
// A pushed route takes focus after the next frame of the host's
// FrameScheduler (the injected timer source; manual timers in tests).
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

namespace vellumo::kits {

class FrameScheduler;

class OverlayHost final : public QWidget {
  Q_OBJECT

 public:
  using Completion = std::function<void(const QVariant& result)>;

  // Installs a host on `window` (a top-level widget) if it has none; its
  // frames come from `frames` (which must outlive the window), by default
  // from the process's Qt timers.
  static OverlayHost* install(QWidget* window);
  static OverlayHost* install(QWidget* window, FrameScheduler& frames);
  // The host of the window that holds `widget`, installing one if needed.
  static OverlayHost* of(QWidget* widget);

  // Pushes `route` (taking ownership) above the current one; it fills the
  // host and takes focus after the next frame. `opener` gives the scopes.
  void push(QWidget* opener, QWidget* route, Completion completion = {});
  // Pops the top route with `result`. Returns false when the stack is empty.
  bool pop(const QVariant& result = {});
  // Removes `route` wherever it is in the stack. Returns false when absent.
  bool removeRoute(QWidget* route);
  QWidget* currentRoute() const;
  bool isCurrent(const QWidget* route) const { return route && route == currentRoute(); }
  int routeCount() const { return int(routes_.size()); }

  // Shows `entry` (taking ownership) above all routes at its own geometry.
  void insertOverlay(QWidget* opener, QWidget* entry);
  void removeOverlay(QWidget* entry);
  int overlayCount() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  OverlayHost(QWidget* window, FrameScheduler& frames);
  void restack();
  void syncVisibility();

  struct Route {
    QPointer<QWidget> widget;
    Completion completion;
  };
  std::vector<Route> routes_;
  std::vector<QPointer<QWidget>> overlays_;
  FrameScheduler& frames_;
};

}  // namespace vellumo::kits
