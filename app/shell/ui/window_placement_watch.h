// WindowPlacementWatch: the main window's placements as they change — after
// each move, resize or change of the maximised state, the window's frame
// (its normal frame while maximised) and the maximised flag.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "kits/tessary/ty_window_bounds.h"

namespace vellumo {

class WindowPlacementWatch : public QObject {
  Q_OBJECT

 public:
  // Watches `window` for as long as both live; `onBounds` gets every
  // changed placement.
  WindowPlacementWatch(QWidget* window, std::function<void(const TyWindowBounds&)> onBounds);

  // The placement of a window now.
  static TyWindowBounds boundsOf(const QWidget& window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::function<void(const TyWindowBounds&)> onBounds_;
  std::optional<TyWindowBounds> last_;
};

}  // namespace vellumo
