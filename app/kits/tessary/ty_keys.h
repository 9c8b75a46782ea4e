// Keys: the keyboard state that navigation keys consult.
#pragma once

namespace vellumo::kits {

struct Keys {
  // True while the platform keyboard reports either Alt key down.
  static bool isAltPressed();
};

}  // namespace vellumo::kits
