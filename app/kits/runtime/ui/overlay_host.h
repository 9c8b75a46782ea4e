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
// route out from anywhere in the stack and reports an empty result. A route
// is deleted (deleteLater) when it leaves the stack; callers keep QPointers.
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

namespace vellumo::kits {

class OverlayHost final : public QWidget {
 public:
  using Completion = std::function<void(const QVariant& result)>;

  // Installs a host on `window` (a top-level widget) if it has none.
  static OverlayHost* install(QWidget* window);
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
  explicit OverlayHost(QWidget* window);
  void restack();
  void syncVisibility();

  struct Route {
    QPointer<QWidget> widget;
    Completion completion;
  };
  std::vector<Route> routes_;
  std::vector<QPointer<QWidget>> overlays_;
};

}  // namespace vellumo::kits
