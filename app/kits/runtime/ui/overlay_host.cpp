#include "kits/runtime/ui/overlay_host.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QRegion>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {
namespace {
constexpr const char* kHostName = "kit-overlay-host";

// A route or entry leaves the screen at once, not when its deferred deletion
// runs: until then it would still be drawn (a grab of the window would show
// a closed dialog's barrier through a menu's margins). Focus inside it goes
// as its deletion would take it.
void retire(QWidget* widget) {
  if (!widget) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == widget || widget->isAncestorOf(focus))) focus->clearFocus();
  widget->hide();
  widget->deleteLater();
}

}  // namespace

OverlayHost::OverlayHost(QWidget* window, FrameScheduler& frames) : QWidget(window), frames_(frames) {
  setObjectName(QString::fromLatin1(kHostName));
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(window->rect());
  window->installEventFilter(this);
  hide();
}

OverlayHost* OverlayHost::install(QWidget* window) { return install(window, FrameScheduler::instance()); }

OverlayHost* OverlayHost::install(QWidget* window, FrameScheduler& frames) {
  if (auto* existing = window->findChild<OverlayHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly))
    return existing;
  return new OverlayHost(window, frames);
}

OverlayHost* OverlayHost::of(QWidget* widget) { return install(widget->window()); }

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    for (auto& r : routes_)
      if (r.widget) r.widget->setGeometry(rect());
  }
  return false;
}

void OverlayHost::push(QWidget* opener, QWidget* route, Completion completion) {
  route->setParent(this);
  if (opener) ScopeHolderBase::captureAll(opener, route);
  route->setGeometry(rect());
  routes_.push_back({QPointer<QWidget>(route), std::move(completion)});
  restack();
  route->show();
  QPointer<QWidget> guard(route);
  frames_.addPostFrameCallback([guard] {
    if (!guard) return;
    // A panel that just closed can leave the toolkit with no active window
    // although the window system gave this one the keyboard back: the
    // route's focus would then reach nothing until a click.
    QWidget* window = guard->window();
    const QWindow* focused = QGuiApplication::focusWindow();
    const bool keyboardHere = !focused || !focused->isVisible() || focused == window->windowHandle();
    if (!QApplication::activeWindow() && keyboardHere && window->isVisible()) QApplication::setActiveWindow(window);
    guard->setFocus(Qt::OtherFocusReason);
  });
}

bool OverlayHost::pop(const QVariant& result) {
  if (routes_.empty()) return false;
  Route top = std::move(routes_.back());
  routes_.pop_back();
  retire(top.widget);
  restack();
  if (top.completion) top.completion(result);
  return true;
}

bool OverlayHost::removeRoute(QWidget* route) {
  auto it = std::find_if(routes_.begin(), routes_.end(), [&](const Route& r) { return r.widget == route; });
  if (it == routes_.end()) return false;
  Route removed = std::move(*it);
  routes_.erase(it);
  retire(removed.widget);
  restack();
  if (removed.completion) removed.completion(QVariant());
  return true;
}

QWidget* OverlayHost::currentRoute() const {
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
    if (it->widget) return it->widget;
  return nullptr;
}

void OverlayHost::insertOverlay(QWidget* opener, QWidget* entry) {
  entry->setParent(this);
  if (opener) ScopeHolderBase::captureAll(opener, entry);
  overlays_.push_back(QPointer<QWidget>(entry));
  restack();
  entry->show();
}

void OverlayHost::removeOverlay(QWidget* entry) {
  std::erase_if(overlays_, [&](const QPointer<QWidget>& p) { return p.isNull() || p == entry; });
  retire(entry);
  restack();
}

int OverlayHost::overlayCount() const {
  return int(std::count_if(overlays_.begin(), overlays_.end(), [](const auto& p) { return !p.isNull(); }));
}

void OverlayHost::restack() {
  // Routes in stack order, then overlay entries above every route.
  for (auto& r : routes_)
    if (r.widget) r.widget->raise();
  for (auto& o : overlays_)
    if (o) o->raise();
  syncVisibility();
}

void OverlayHost::syncVisibility() {
  const bool anything = currentRoute() || overlayCount() > 0;
  if (anything) {
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Without a route the host only carries floating entries: a mask of
    // their rectangles lets clicks elsewhere reach the window below.
    if (currentRoute()) {
      clearMask();
    } else {
      QRegion region;
      for (auto& o : overlays_)
        if (o) region += o->geometry();
      setMask(region);
    }
  } else {
    hide();
  }
}

}  // namespace vellumo::kits
