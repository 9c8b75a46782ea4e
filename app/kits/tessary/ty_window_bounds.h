// TyWindowBounds: where the main window is (its frame on the desktop and
// whether it is maximised), and whether a saved frame can be restored on the
// displays that exist now.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

// A rectangle by its edges, in logical points of the desktop.
struct TyRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool isEmpty() const { return left >= right || top >= bottom; }
  TyRect intersected(const TyRect& other) const;
  bool operator==(const TyRect&) const = default;
};

// The form in which the window bridge passes frames and work areas.
struct TyNativeRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const TyNativeRect&) const = default;
};

struct TyWindowBounds {
  // The share of the window that must lie on one work area to restore it.
  static constexpr double kMinVisibleShare = 0.25;
  // The strip at the top of the window that must touch a work area, so the
  // window can still be grabbed and moved.
  static constexpr double kTitleStripHeight = 28;

  TyRect rect;
  bool maximized = false;

  static TyWindowBounds fromNativeRect(const TyNativeRect& native, bool maximized);
  TyNativeRect toNativeRect() const;
  // True when at least a quarter of the frame lies on one work area and its
  // title strip overlaps some work area (possibly another one).
  bool isVisibleOn(const std::vector<TyRect>& workAreas) const;
  // "TyWindowBounds(Rect.fromLTRB(…), maximized: true)".
  std::string toString() const;
  bool operator==(const TyWindowBounds&) const = default;
};

}  // namespace vellumo
