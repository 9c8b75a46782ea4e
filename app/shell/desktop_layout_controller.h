// DesktopLayoutController: the one owner of the desktop layout while the
// app root lives. The workspace, the menu bar and the shortcuts change it
// only through these operations; each change is in effect at once and its
// write follows without being awaited.
//
// The window rectangle is written 500 ms after the last placement event (a
// move or resize restarts the delay), and at once by flushBounds, which
// the close guard runs before the window closes.
//
// UI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QObject>

#include "platform/state_holder.h"
#include "shell/desktop_layout.h"

namespace vellumo {

class PendingTimer;
class TimerSource;
class WindowPrefsStore;

// Its state is the layout; a placement of the window changes it without
// telling the listeners. A QObject as well, so that what it hands its work
// to can tell whether it is still there.
class DesktopLayoutController : public QObject, public StateHolder<DesktopLayout> {
  Q_OBJECT

 public:
  // The quiet time after the last placement event before it is written.
  static constexpr std::chrono::milliseconds kBoundsSaveDelay{500};
  static constexpr double kZoomStep = 0.1;

  // `store` and `timers` must outlive the controller.
  DesktopLayoutController(DesktopLayout layout, WindowPrefsStore& store, TimerSource& timers,
                          QObject* parent = nullptr);
  ~DesktopLayoutController() override;

  const DesktopLayout& layout() const { return state(); }

  // A placement of the window: kept as pending and in the layout (without
  // telling the listeners), written once the events stop.
  void onBounds(const TyWindowBounds& bounds);
  // Writes the pending rectangle now, if any; completes once written.
  QCoro::Task<void> flushBounds();

  void setSidebarVisible(bool visible);
  void setInspectorVisible(bool visible);
  // Clamped to 0..3.
  void setInspectorTab(int tab);
  // Clamped to 0.8..1.6 and rounded to a tenth.
  void setTextZoom(double zoom);
  // The width handle hands over widths already within the column's range.
  void setSidebarWidth(double width);
  void setInspectorWidth(double width);
  void toggleSidebar() { setSidebarVisible(!layout().sidebarVisible); }
  void toggleInspector() { setInspectorVisible(!layout().inspectorVisible); }
  void zoomIn() { setTextZoom(layout().textZoom + kZoomStep); }
  void zoomOut() { setTextZoom(layout().textZoom - kZoomStep); }
  void resetZoom() { setTextZoom(1.0); }
  // Opens the inspector on a tab, showing it when hidden.
  void showInspectorTab(int tab);

  // Drops a pending, unwritten rectangle and stops telling listeners.
  void dispose();

 private:
  void replace(DesktopLayout next, QCoro::Task<void> save);

  WindowPrefsStore& store_;
  TimerSource& timers_;
  std::unique_ptr<PendingTimer> saveTimer_;
  std::optional<TyWindowBounds> pendingBounds_;
  bool disposed_ = false;
};

}  // namespace vellumo
