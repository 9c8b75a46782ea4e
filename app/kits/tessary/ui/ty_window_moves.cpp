/*
 * Starts a system move of a window or toggles its maximised state; a null window changes nothing,
 * and startSystemMove() then returns false.
 */
#include "kits/tessary/ui/ty_window_moves.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace vellumo::kits::TyWindowMoves {

bool startSystemMove(QWidget* window) {
  QWindow* handle = window ? window->windowHandle() : nullptr;
  return handle && handle->startSystemMove();
}

void toggleMaximised(QWidget* window) {
  if (!window) return;
  if (window->isMaximized()) window->showNormal();
  else window->showMaximized();
}

}  // namespace vellumo::kits::TyWindowMoves
