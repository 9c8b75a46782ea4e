/*
 * Converts window frames between edge form and the bridge's origin and size form, and decides
 * whether a saved frame is still usable on the given work areas. The maximised flag has no place
 * in the native form, so callers pass it beside the rectangle.
 */
#include "kits/tessary/ty_window_bounds.h"

#include <algorithm>
#include <cstdio>

namespace vellumo {
namespace {

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

bool overlaps(const TyRect& a, const TyRect& b) { return !a.intersected(b).isEmpty(); }

}  // namespace

// Rectangles that are apart give crossed edges, and ones that only touch give a zero extent;
// isEmpty() is true for both.
TyRect TyRect::intersected(const TyRect& other) const {
  return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom)};
}

TyWindowBounds TyWindowBounds::fromNativeRect(const TyNativeRect& native, bool maximized) {
  return {{native.x, native.y, native.x + native.width, native.y + native.height}, maximized};
}

TyNativeRect TyWindowBounds::toNativeRect() const { return {rect.left, rect.top, rect.width(), rect.height()}; }

bool TyWindowBounds::isVisibleOn(const std::vector<TyRect>& workAreas) const {
  if (rect.isEmpty() || workAreas.empty()) return false;
  const double area = rect.width() * rect.height();
  const TyRect titleStrip{rect.left, rect.top, rect.right, rect.top + kTitleStripHeight};
  const bool covered = std::any_of(workAreas.begin(), workAreas.end(), [&](const TyRect& workArea) {
    const TyRect shared = rect.intersected(workArea);
    // The empty test must come first, since two negative extents would multiply to a positive
    // area. A frame of 800 by 600 needs 120000 shared on a single work area, such as 200 by 600;
    // shares on several areas are not added up.
    return !shared.isEmpty() && shared.width() * shared.height() >= kMinVisibleShare * area;
  });
  const bool reachable = std::any_of(workAreas.begin(), workAreas.end(),
                                     [&](const TyRect& workArea) { return overlaps(titleStrip, workArea); });
  return covered && reachable;
}

std::string TyWindowBounds::toString() const {
  return "TyWindowBounds(Rect.fromLTRB(" + number(rect.left) + ", " + number(rect.top) + ", " +
         number(rect.right) + ", " + number(rect.bottom) + "), maximized: " + (maximized ? "true" : "false") + ")";
}

}  // namespace vellumo
