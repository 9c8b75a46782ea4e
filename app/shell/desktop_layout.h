// DesktopLayout: the state that shapes the workspace window around its
// panes: the saved window frame, sidebar and inspector widths and
// visibility, the text zoom and the selected inspector tab.
#pragma once

#include <optional>

#include "kits/tessary/ty_window_bounds.h"

namespace vellumo {

struct DesktopLayout {
  std::optional<TyWindowBounds> bounds;
  double sidebarWidth = 260;
  bool sidebarVisible = true;
  double inspectorWidth = 320;
  bool inspectorVisible = true;
  double textZoom = 1.0;
  int inspectorTab = 0;

  bool operator==(const DesktopLayout&) const = default;
};

namespace TextZoom {
inline constexpr double kMin = 0.8;
inline constexpr double kMax = 1.6;
// Clamped to 0.8..1.6, then the nearest tenth (halves away from zero), so
// steps of 0.1 never drift into 0.9999….
double clamp(double zoom);
}  // namespace TextZoom

}  // namespace vellumo
