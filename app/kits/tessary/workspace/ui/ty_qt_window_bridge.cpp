/*
 * Carries the kit's window commands to a QWidget and sends the widget's move, resize, state and
 * close events back to one listener. The window is held by a QPointer, so it may be destroyed
 * before the bridge. A close takes the longest path: the event filter hands the listener a
 * request, and if that is not completed when the listener returns, the event is refused and the
 * request is marked deferred. Completing it later sets approved_ and queues a second close, which
 * the filter lets through.
 */
#include "kits/tessary/workspace/ui/ty_qt_window_bridge.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include "kits/tessary/ui/ty_window_moves.h"

namespace vellumo::kits {
namespace {

TyNativeRect nativeOf(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

}  // namespace

class TyQtWindowBridge::CloseRequest final : public TyCloseRequest {
 public:
  explicit CloseRequest(TyQtWindowBridge* bridge) : bridge_(bridge) {}
  void cancel() override { cancelled_ = true; }
  // The argument is not read: cancel() is what refuses a close. Only the first call counts, so a
  // repeated answer cannot queue another close.
  void complete(bool) override {
    if (completed_) return;
    completed_ = true;
    if (deferred_ && !cancelled_ && bridge_) bridge_->closeApproved();
  }
  // The decision came later than the close event: the close is repeated.
  void defer() { deferred_ = true; }
  // False while undecided as well as after cancel(), so both keep the window open for now.
  bool mayCloseNow() const { return completed_ && !cancelled_; }

 private:
  QPointer<TyQtWindowBridge> bridge_;
  bool cancelled_ = false, completed_ = false, deferred_ = false;
};

TyQtWindowBridge::TyQtWindowBridge(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
  if (window_) window_->installEventFilter(this);
}

TyWindowBounds TyQtWindowBridge::boundsOf(const QWidget& window) {
  const QRect frame = window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
  return TyWindowBounds::fromNativeRect(nativeOf(frame), window.isMaximized());
}

std::vector<TyNativeRect> TyQtWindowBridge::screenWorkAreas() {
  std::vector<TyNativeRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(nativeOf(primary->availableGeometry()));
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The primary screen is already at the front and must not appear twice.
    if (screen != primary) areas.push_back(nativeOf(screen->availableGeometry()));
  }
  return areas;
}

void TyQtWindowBridge::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

void TyQtWindowBridge::setMinimumSize(QSizeF size) {
  if (window_) window_->setMinimumSize(size.toSize());
}

void TyQtWindowBridge::setSize(QSizeF size) {
  if (window_) window_->resize(size.toSize());
}

void TyQtWindowBridge::center() {
  if (!window_) return;
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame's size once the window manager has framed the window; a
  // window's position is that of its frame.
  QRect frame = window_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window_->move(frame.topLeft());
}

TyFrameMargins TyQtWindowBridge::frameMargins() const {
  const QWindow* handle = window_ ? window_->windowHandle() : nullptr;
  // A widget has no native window until Qt creates one, so default margins are returned before
  // that.
  if (!handle) return {};
  const QMargins m = handle->frameMargins();
  return {double(m.left()), double(m.top()), double(m.right()), double(m.bottom())};
}

void TyQtWindowBridge::setBounds(const TyNativeRect& frame) {
  // The casts drop fractions rather than round: an x of 10.7 becomes 10.
  if (window_) window_->setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
}

void TyQtWindowBridge::maximize() {
  if (!window_) return;
  if (window_->isVisible()) {
    window_->showMaximized();
  } else {
    // showMaximized() would also show a window that is still hidden, so here just the state is
    // set, to take effect when the window is shown.
    window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
  }
}

void TyQtWindowBridge::setTitleBarStyle(TyTitleBarStyle) {
  // The window manager's title bar holds the window buttons here; hiding it
  // would take the buttons with it, so its decorations stay.
}

void TyQtWindowBridge::setWindowButtonsVisible(bool) {
  // Always visible: they are the window manager's.
}

int TyQtWindowBridge::addListener(std::function<void(const TyWindowEvent&)> listener) {
  // There is one slot: a second listener replaces the first, and both are given the id 1.
  listener_ = std::move(listener);
  return 1;
}

void TyQtWindowBridge::show() {
  if (window_) window_->show();
}

void TyQtWindowBridge::focus() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
}

void TyQtWindowBridge::startDragging() { lastDragStarted_ = TyWindowMoves::startSystemMove(window_); }

void TyQtWindowBridge::performTitleBarDoubleClick() { TyWindowMoves::toggleMaximised(window_); }

TyNativeRect TyQtWindowBridge::bounds() const { return window_ ? boundsOf(*window_).toNativeRect() : TyNativeRect{}; }

bool TyQtWindowBridge::isMaximized() const { return window_ && window_->isMaximized(); }

bool TyQtWindowBridge::eventFilter(QObject* watched, QEvent* event) {
  // Without a listener a close is not held back, since nobody could answer it.
  if (watched != window_ || !listener_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Move: listener_({int(TyWindowEventType::moved), nullptr}); break;
    case QEvent::Resize: listener_({int(TyWindowEventType::resized), nullptr}); break;
    case QEvent::WindowStateChange:
      listener_({int(window_->isMaximized() ? TyWindowEventType::maximized : TyWindowEventType::unmaximized), nullptr});
      break;
    case QEvent::Close: {
      // The approval is used up by the close it allows, so the next close asks again.
      if (std::exchange(approved_, false)) break;
      // Shared ownership lets the listener keep the request and answer after this handler has
      // returned.
      auto request = std::make_shared<CloseRequest>(this);
      listener_({int(TyWindowEventType::closeRequested), request});
      // An answer given inside the call needs no repeat; this same event goes on to the window.
      if (request->mayCloseNow()) break;
      request->defer();
      event->ignore();
      // Returning true keeps the event from the window, whose own close handler could accept it
      // again.
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void TyQtWindowBridge::closeApproved() {
  if (!window_) return;
  // Set before the close is queued, so that the filter recognises the repeated close as already
  // decided.
  approved_ = true;
  // Queued: the decision may come while Qt still handles the close event it
  // answers, and Qt refuses a close from inside a close.
  QMetaObject::invokeMethod(
      window_.data(), [window = window_] { if (window) window->close(); }, Qt::QueuedConnection);
}

}  // namespace vellumo::kits
