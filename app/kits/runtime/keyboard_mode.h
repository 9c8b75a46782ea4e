// KeyboardMode: whether the user is navigating with the keyboard right now.
//
// One process-wide flag: any key-down turns it on, any pointer-down turns it
// off (GlobalInputHandlers in ui/ feeds it). Focus rings show only while it
// is on. Listeners hear real changes only.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <vector>

namespace vellumo::kits {

class KeyboardMode {
 public:
  static bool isOn();
  // Sets the flag; listeners are told when it differs from before.
  static void set(bool on);
  // Calls `listener` on each change until `owner` is destroyed.
  static void watch(QObject* owner, std::function<void(bool)> listener);
};

}  // namespace vellumo::kits
