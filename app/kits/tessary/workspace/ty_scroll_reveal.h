// Scroll targets shared by the workspace rows (split pane, tab strip): the
// offset that brings one item into view, and the fixed jumps while a drag
// rests near an edge.
#pragma once
#include <algorithm>
#include <optional>

namespace vellumo::kits {

struct TyScrollExtent {
  double pixels = 0;    // the offset now
  double viewport = 0;  // the visible width
  double minimum = 0;
  double maximum = 0;
};

struct TyScrollReveal {
  // The offset at which the item [start, start + width) is visible, moving
  // as little as possible; clamped to the extent.
  static double target(double start, double width, const TyScrollExtent& scroll) {
    double t = scroll.pixels;
    if (start < scroll.pixels) {
      t = start;
    } else if (start + width > scroll.pixels + scroll.viewport) {
      t = start + width - scroll.viewport;
    }
    return std::clamp(t, scroll.minimum, std::max(scroll.minimum, scroll.maximum));
  }
  // -1 within `edge` of the left side, +1 within `edge` of the right, else 0.
  static int edgeDirection(double x, double viewport, double edge) {
    if (x < edge) return -1;
    if (x > viewport - edge) return 1;
    return 0;
  }
  // One jump of `step` in `direction`, clamped; none when nothing moves.
  static std::optional<double> jump(int direction, double step, const TyScrollExtent& scroll) {
    if (direction == 0) return std::nullopt;
    const double t = std::clamp(scroll.pixels + direction * step, scroll.minimum, std::max(scroll.minimum, scroll.maximum));
    if (t == scroll.pixels) return std::nullopt;
    return t;
  }
};

}  // namespace vellumo::kits
