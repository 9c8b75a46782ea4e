/*
 * Keeps the layout in memory and hands each write to a detached task. The setters copy the layout,
 * change one field and pass through replace, which also tells the listeners. Window placements
 * skip replace: they collect behind a timer until flushBounds writes the latest one. After dispose
 * placements are ignored and listeners stay silent, while the setters still change and save the
 * layout.
 */
#include "shell/desktop_layout_controller.h"

#include <algorithm>

#include "platform/detached_task.h"
#include "platform/timer_source.h"
#include "shell/window_prefs_store.h"

namespace vellumo {
namespace {

constexpr const char* kArea = "window_prefs";
constexpr int kLastInspectorTab = 3;

}  // namespace

DesktopLayoutController::DesktopLayoutController(DesktopLayout layout, WindowPrefsStore& store, TimerSource& timers,
                                                 QObject* parent)
    : QObject(parent), StateHolder<DesktopLayout>(std::move(layout)), store_(store), timers_(timers) {}

// Defined here because the header only forward-declares PendingTimer, and unique_ptr needs the
// complete type to delete it.
DesktopLayoutController::~DesktopLayoutController() = default;

void DesktopLayoutController::onBounds(const TyWindowBounds& bounds) {
  if (disposed_) return;
  pendingBounds_ = bounds;
  mutableState().bounds = bounds;
  // Assigning the new timer drops the one before. Placements at 0, 200 and 400 ms therefore give
  // one write, at about 900 ms.
  saveTimer_ = timers_.start(kBoundsSaveDelay, [this] { startDetached(flushBounds(), kArea); });
}

QCoro::Task<void> DesktopLayoutController::flushBounds() {
  saveTimer_.reset();
  if (!pendingBounds_) co_return;
  // The pending rectangle is emptied before the await, so a placement that arrives during the
  // write becomes pending anew instead of being cleared with the old one.
  const TyWindowBounds bounds = *std::exchange(pendingBounds_, std::nullopt);
  // The store outlives the controller, so the write may finish after it.
  WindowPrefsStore& store = store_;
  co_await store.saveBounds(bounds);
}

void DesktopLayoutController::replace(DesktopLayout next, QCoro::Task<void> save) {
  mutableState() = std::move(next);
  startDetached(std::move(save), kArea);
  if (!disposed_) notify();
}

void DesktopLayoutController::setSidebarVisible(bool visible) {
  if (visible == layout().sidebarVisible) return;
  DesktopLayout next = layout();
  next.sidebarVisible = visible;
  replace(std::move(next), store_.saveSidebarVisible(visible));
}

void DesktopLayoutController::setInspectorVisible(bool visible) {
  if (visible == layout().inspectorVisible) return;
  DesktopLayout next = layout();
  next.inspectorVisible = visible;
  replace(std::move(next), store_.saveInspectorVisible(visible));
}

void DesktopLayoutController::setInspectorTab(int tab) {
  const int clamped = std::clamp(tab, 0, kLastInspectorTab);
  if (clamped == layout().inspectorTab) return;
  DesktopLayout next = layout();
  next.inspectorTab = clamped;
  replace(std::move(next), store_.saveInspectorTab(clamped));
}

void DesktopLayoutController::setTextZoom(double zoom) {
  const double clamped = TextZoom::clamp(zoom);
  // Compared after clamping: zooming in at 1.6 asks for 1.7, gets 1.6 and neither saves nor
  // notifies.
  if (clamped == layout().textZoom) return;
  DesktopLayout next = layout();
  next.textZoom = clamped;
  replace(std::move(next), store_.saveTextZoom(clamped));
}

// Without a check for an equal value, each call saves and notifies.
void DesktopLayoutController::setSidebarWidth(double width) {
  DesktopLayout next = layout();
  next.sidebarWidth = width;
  replace(std::move(next), store_.saveSidebarWidth(width));
}

void DesktopLayoutController::setInspectorWidth(double width) {
  DesktopLayout next = layout();
  next.inspectorWidth = width;
  replace(std::move(next), store_.saveInspectorWidth(width));
}

void DesktopLayoutController::showInspectorTab(int tab) {
  // The tab changes first, so listeners told that the inspector is visible already find the right
  // tab.
  setInspectorTab(tab);
  if (!layout().inspectorVisible) setInspectorVisible(true);
}

void DesktopLayoutController::dispose() {
  disposed_ = true;
  saveTimer_.reset();
  pendingBounds_.reset();
}

}  // namespace vellumo
