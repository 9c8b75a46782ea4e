// How a navigation row was asked to open: in place, or in a new tab when the
// primary modifier is held or the middle button clicked. Shared by the
// sidebar's rows and the tab strip's middle-click close.
#pragma once
#include <QtCore/QObject>
#include <QtCore/Qt>
#include <utility>

namespace vellumo::kits {

// True while the primary modifier is held: a Meta key on Apple platforms
// (as the app theme presents them), a Control key elsewhere.
bool isPrimaryModifierPressed(const QObject* context);
// The same test on a given set of modifiers.
bool isPrimaryModifier(Qt::KeyboardModifiers modifiers, bool applePlatform);

// A middle click: the press sets it, the next release reports it and always
// clears it, wherever the release happens.
class TyMiddleClick {
 public:
  void press(Qt::MouseButtons buttons) { pressed_ = buttons.testFlag(Qt::MiddleButton); }
  bool release() { return std::exchange(pressed_, false); }
  bool isPressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

}  // namespace vellumo::kits
