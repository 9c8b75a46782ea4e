/*
 * Sets up and places one main window through a bridge, then relays its events. `start` does
 * nothing without a native window; it restores the saved frame if that passes the visibility test,
 * else calls `placeByDefault`. From then on the listener feeds `handle`, which gives close
 * requests to `decideClose` and lets `refitOnceFramed` correct a default placement before
 * `boundsChanged` is emitted.
 */
#include "kits/tessary/workspace/ty_window.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <algorithm>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

#include "log/diagnostic_log.h"

namespace vellumo::kits {
namespace {

// A QPointer, so `current()` turns null by itself once the window object is destroyed.
QPointer<TyWindow>& currentWindow() {
  static QPointer<TyWindow> window;
  return window;
}

QString typeName(const std::type_info& type) {
#if defined(__GNUG__)
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status == 0 && name) {
    QString out = QString::fromUtf8(name);
    // `__cxa_demangle` allocates with malloc and leaves the buffer to the caller.
    std::free(name);
    return out;
  }
#endif
  return QString::fromUtf8(type.name());
}

}  // namespace

QString textForm(TyTitleBarStyle style) {
  return style == TyTitleBarStyle::hidden ? QStringLiteral("TyTitleBarStyle.hidden")
                                          : QStringLiteral("TyTitleBarStyle.normal");
}

std::vector<TyRect> DisplayAreas::list(const TyWindowBridge& bridge) {
  try {
    std::vector<TyRect> areas;
    for (const TyNativeRect& area : bridge.workAreas()) areas.push_back(TyWindowBounds::fromNativeRect(area, false).rect);
    return areas;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("TyWindow: telas indisponíveis (%1)").arg(typeName(typeid(error)));
  } catch (...) {
    qDebug().noquote() << QStringLiteral("TyWindow: telas indisponíveis (unknown)");
  }
  return {TyRect{-1e9, -1e9, 1e9, 1e9}};
}

QSizeF fittedWindowSize(QSizeF wanted, QSizeF minimum, const TyRect& area, const TyFrameMargins& frame) {
  const QSizeF room(area.width() - frame.left - frame.right, area.height() - frame.top - frame.bottom);
  const QSizeF floor = fittedMinimumSize(minimum, area, frame);
  // The floor is applied last and so wins over the room. An area of 1000 x 700 with frame margins
  // of 10 left, right and bottom and 30 on top leaves 980 x 660, which is what a wanted 1200 x 800
  // becomes.
  return {std::max(std::min(wanted.width(), room.width()), floor.width()),
          std::max(std::min(wanted.height(), room.height()), floor.height())};
}

QSizeF fittedMinimumSize(QSizeF minimum, const TyRect& area, const TyFrameMargins& frame) {
  // With 20 of frame on an area 800 wide, a minimum of 900 drops to 780. The 1.0 keeps the size
  // positive when the frame takes up the whole area.
  return {std::max(1.0, std::min(minimum.width(), area.width() - frame.left - frame.right)),
          std::max(1.0, std::min(minimum.height(), area.height() - frame.top - frame.bottom))};
}

TyWindow::TyWindow(std::shared_ptr<TyWindowBridge> bridge, QObject* parent)
    : QObject(parent), bridge_(std::move(bridge)) {}

TyWindow::~TyWindow() = default;

TyWindow* TyWindow::current() { return currentWindow().data(); }

void TyWindow::start(const TyWindowStart& options) {
  if (!bridge_ || !bridge_->hasWindow()) return;
  native_ = bridge_;
  native_->setTitle(options.title);
  native_->setMinimumSize(options.minimumSize);
  if (!options.saved || !options.saved->isVisibleOn(DisplayAreas::list(*native_))) {
    placeByDefault(options.defaultSize, options.minimumSize);
  } else {
    // A restored frame is not refitted, so a default left over from an earlier `start` is dropped.
    unframedDefault_.reset();
    native_->setBounds(options.saved->toNativeRect());
    if (options.saved->maximized) native_->maximize();
  }
  native_->setTitleBarStyle(options.titleBarStyle);
  native_->setWindowButtonsVisible(true);
  started_ = true;
  // Registered once even if `start` runs again, and after the placing above, so a first `start`
  // does not publish frame events raised by its own setup.
  if (!listenerId_) {
    listenerId_ = native_->addListener(scope_.bind([this](const TyWindowEvent& event) { handle(event); }));
  }
  native_->show();
  native_->focus();
  currentWindow() = this;
}

void TyWindow::placeByDefault(QSizeF wanted, QSizeF minimum) {
  const TyFrameMargins frame = native_->frameMargins();
  // The primary display's work area comes first.
  const std::vector<TyRect> areas = DisplayAreas::list(*native_);
  if (areas.empty()) {
    native_->setSize(wanted);
  } else {
    // A screen smaller than the minimum with the frame: the window may be
    // as small as the screen leaves room for.
    const QSizeF floor = fittedMinimumSize(minimum, areas.front(), frame);
    // Lowered before the resize, since the larger minimum set in `start` could hold the window
    // above the size the screen has room for.
    if (floor != minimum) native_->setMinimumSize(floor);
    native_->setSize(fittedWindowSize(wanted, minimum, areas.front(), frame));
  }
  native_->center();
  // A zero frame may only mean that the window is not framed yet, so the sizes asked for, not the
  // shrunk ones, are kept for `refitOnceFramed`.
  if (frame.isZero()) {
    unframedDefault_ = std::pair(wanted, minimum);
  } else {
    unframedDefault_.reset();
  }
}

void TyWindow::refitOnceFramed() {
  if (!unframedDefault_ || native_->frameMargins().isZero()) return;
  const TyFrameMargins frame = native_->frameMargins();
  const TyWindowBounds now = TyWindowBounds::fromNativeRect(native_->bounds(), native_->isMaximized());
  const TyRect framed{now.rect.left - frame.left, now.rect.top - frame.top, now.rect.right + frame.right,
                      now.rect.bottom + frame.bottom};
  const std::vector<TyRect> areas = DisplayAreas::list(*native_);
  // The intersection equals `framed` only when no side passes the work area: with an area starting
  // at x 0, a window at 0 with a left margin of 4 starts at -4 and does not fit.
  const bool fits = now.maximized || areas.empty() || framed.intersected(areas.front()) == framed;
  // Emptied before placing again, because that can raise frame events which lead back here. The
  // check is used up even when the window fits.
  const auto [wanted, minimum] = *std::exchange(unframedDefault_, std::nullopt);
  if (!fits) placeByDefault(wanted, minimum);
}

std::optional<TyWindowBounds> TyWindow::captureBounds() const {
  if (!native_) return std::nullopt;
  return TyWindowBounds::fromNativeRect(native_->bounds(), native_->isMaximized());
}

void TyWindow::handle(const TyWindowEvent& event) {
  // A type outside the enum matches no case and is ignored.
  switch (TyWindowEventType(event.type)) {
    case TyWindowEventType::closeRequested:
      if (event.closeRequest) scope_.start(decideClose(event.closeRequest), "window");
      return;
    case TyWindowEventType::maximized:
    case TyWindowEventType::unmaximized:
    case TyWindowEventType::moved:
    case TyWindowEventType::resized:
      refitOnceFramed();
      if (const auto bounds = captureBounds()) emit boundsChanged(*bounds);
      return;
  }
}

QCoro::Task<void> TyWindow::decideClose(std::shared_ptr<TyCloseRequest> request) {
  if (!onCloseRequest_) {
    request->complete(true);
    co_return;
  }
  // A copy, so that setting another handler during the wait does not destroy the callable whose
  // coroutine is still running.
  const CloseRequestHandler handler = onCloseRequest_;
  bool allowed = false;
  try {
    allowed = co_await scope_.await([&] { return handler(); });
  } catch (const ScopeEnded&) {
    // The scope ended before an answer came: the close is vetoed and the request completed before
    // rethrowing, so it is not left open.
    request->cancel();
    request->complete(false);
    throw;
  } catch (const std::exception& error) {
    // A guard that failed cannot have made sure nothing is lost: the
    // window stays open.
    DiagnosticLog::warn("kits", "window-close-check-failed", &error);
    request->cancel();
    request->complete(false);
    co_return;
  }
  // `cancel` has to come before `complete`, which otherwise lets the close go ahead.
  if (!allowed) request->cancel();
  request->complete(true);
}

}  // namespace vellumo::kits
