// WindowPlacement: where the main window opens at start.
//
// A saved frame is used only when the kit's visibility rule accepts it on
// the displays there are now (a quarter on one work area, the title strip on
// some work area); otherwise the window gets the default size, centred on
// the first work area. A window saved maximised opens maximised again.
#pragma once

#include <optional>
#include <vector>

#include "kits/tessary/ty_window_bounds.h"

namespace vellumo {

struct WindowPlacement {
  static constexpr double kDefaultWidth = 1200;
  static constexpr double kDefaultHeight = 800;
  static constexpr double kMinimumWidth = 900;
  static constexpr double kMinimumHeight = 600;

  TyRect frame;
  bool maximized = false;

  static WindowPlacement choose(const std::optional<TyWindowBounds>& saved, const std::vector<TyRect>& workAreas);
  bool operator==(const WindowPlacement&) const = default;
};

}  // namespace vellumo
