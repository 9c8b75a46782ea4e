// TyWindowMoves: what a title-bar region asks of its top-level window, for
// the header bar and the workspace's window bridge alike.
#pragma once

class QWidget;

namespace vellumo::kits::TyWindowMoves {

// Hands the pointer's drag to the window system, which moves `window`
// itself; false where it cannot (no native window, or a platform without
// system moves), so the caller moves the window on its own.
bool startSystemMove(QWidget* window);
// The title-bar double-click action: maximise, or restore a maximised
// window.
void toggleMaximised(QWidget* window);

}  // namespace vellumo::kits::TyWindowMoves
