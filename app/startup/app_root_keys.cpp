/*
 * Builds each shortcut on its first call and returns a reference to that same object afterwards,
 * so callers may hold the reference while the program runs.
 */
#include "startup/app_root_keys.h"

namespace vellumo {

using kits::TyShortcut;

// Option-Command on Apple platforms is Control-Alt elsewhere.
const TyShortcut& AppRootKeys::nextPane() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Right, false, true);
  return k;
}
const TyShortcut& AppRootKeys::previousPane() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Left, false, true);
  return k;
}
// The block arrows set the second argument and leave the third at its default, the reverse of the
// pane keys, so the two groups need different modifiers.
const TyShortcut& AppRootKeys::moveBlockUp() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Up, true);
  return k;
}
const TyShortcut& AppRootKeys::moveBlockDown() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Down, true);
  return k;
}
const TyShortcut& AppRootKeys::toggleTodo() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Return);
  return k;
}
const TyShortcut& AppRootKeys::duplicateBlock() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_D);
  return k;
}
const TyShortcut& AppRootKeys::deleteBlock() {
  static const TyShortcut k = TyShortcut::primary(Qt::Key_Backspace, true);
  return k;
}

}  // namespace vellumo
