// Keys: the keyboard state that navigation keys consult.
#pragma once
#include <Qt>

namespace vellumo::kits {

struct Keys {
  // True while the platform keyboard reports either Alt key down.
  static bool isAltPressed();
  // True when `modifiers` hold the primary modifier: Command on Apple
  // platforms, Control elsewhere (on macOS Qt reports Command as Control).
  static bool isPrimary(Qt::KeyboardModifiers modifiers, bool applePlatform) {
#if defined(Q_OS_MACOS)
    const bool control = modifiers & Qt::MetaModifier, command = modifiers & Qt::ControlModifier;
#else
    const bool control = modifiers & Qt::ControlModifier, command = modifiers & Qt::MetaModifier;
#endif
    return applePlatform ? command : control;
  }
};

}  // namespace vellumo::kits
