// TyWindow: the kit window — the one object that sets the main window up at
// start (title, minimum size, saved or default frame, title-bar style,
// listener, show, focus), publishes every new frame and lets its owner veto
// a close.
//
//   TyWindow window(std::make_shared<TyQtWindowBridge>(&mainWindow));
//   window.setOnCloseRequest([&] { return guard.mayClose(); });
//   QObject::connect(&window, &TyWindow::boundsChanged, save);
//   window.start({.saved = prefs.bounds});
#pragma once
#include <QCoroTask>
#include <QtCore/QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/workspace/ty_window_bridge.h"
#include "platform/task_scope.h"

namespace vellumo::kits {

struct TyWindowStart {
  std::optional<TyWindowBounds> saved;
  QSizeF defaultSize{1200, 800};
  QSizeF minimumSize{900, 600};
  QString title = QStringLiteral("Vellumo");
  TyTitleBarStyle titleBarStyle = TyTitleBarStyle::hidden;
};

// The work areas of all displays, as rectangles, for the visibility test.
struct DisplayAreas {
  // When the displays cannot be read: one area that covers everything, so a
  // saved frame is restored as saved.
  static std::vector<TyRect> list(const TyWindowBridge& bridge);
};

// The size of a window placed by default: `wanted`, made smaller where the
// window with its frame would not fit on `area`, never below the minimum
// below.
QSizeF fittedWindowSize(QSizeF wanted, QSizeF minimum, const TyRect& area, const TyFrameMargins& frame);
// The smallest such a window may be: `minimum`, made smaller only where the
// window with its frame would not fit on `area`.
QSizeF fittedMinimumSize(QSizeF minimum, const TyRect& area, const TyFrameMargins& frame);

class TyWindow : public QObject {
  Q_OBJECT

 public:
  using CloseRequestHandler = std::function<QCoro::Task<bool>()>;

  explicit TyWindow(std::shared_ptr<TyWindowBridge> bridge, QObject* parent = nullptr);
  ~TyWindow() override;

  // Sets the window up and shows it; nothing without a native window.
  void start(const TyWindowStart& options);
  bool started() const { return started_; }
  bool hasNativeWindow() const { return native_ != nullptr; }
  std::optional<int> listenerId() const { return listenerId_; }
  // The native window once started, else null.
  TyWindowBridge* nativeWindow() const { return native_.get(); }

  // Asked on each close request; anything but true keeps the window open.
  void setOnCloseRequest(CloseRequestHandler handler) { onCloseRequest_ = std::move(handler); }

  // The window's frame now; none before start found a window.
  std::optional<TyWindowBounds> captureBounds() const;

  // The kit window of the process, used by title bars given none.
  static TyWindow* current();

 signals:
  // One record per frame event of the window.
  void boundsChanged(const TyWindowBounds& bounds);

 private:
  void handle(const TyWindowEvent& event);
  // Sizes the window by default for the work area it opens on and centres
  // it; until the frame is known it is kept to be checked again.
  void placeByDefault(QSizeF wanted, QSizeF minimum);
  // Once the window manager has framed a window placed by default: placed
  // again when the frame runs past the work area.
  void refitOnceFramed();
  QCoro::Task<void> decideClose(std::shared_ptr<TyCloseRequest> request);

  std::shared_ptr<TyWindowBridge> bridge_;
  std::shared_ptr<TyWindowBridge> native_;
  std::optional<int> listenerId_;
  CloseRequestHandler onCloseRequest_;
  bool started_ = false;
  // The default size and the minimum of a window placed by default whose
  // frame has not been seen yet.
  std::optional<std::pair<QSizeF, QSizeF>> unframedDefault_;
  TaskScope scope_;
};

}  // namespace vellumo::kits
