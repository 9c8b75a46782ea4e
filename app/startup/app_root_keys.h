// The keys the app root handles before the focused page editor: pane
// switching and five block commands, as Apple / other platform pairs.
#pragma once

#include "kits/tessary/ty_shortcut.h"

namespace vellumo {

struct AppRootKeys {
  static const kits::TyShortcut& nextPane();
  static const kits::TyShortcut& previousPane();
  static const kits::TyShortcut& moveBlockUp();
  static const kits::TyShortcut& moveBlockDown();
  static const kits::TyShortcut& toggleTodo();
  static const kits::TyShortcut& duplicateBlock();
  static const kits::TyShortcut& deleteBlock();
};

}  // namespace vellumo
