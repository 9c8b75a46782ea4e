// TySidePanelModel: the arithmetic of the workspace's three columns —
// sidebar, content and inspector — and of resizing a side panel by its
// handle. No widget: TySidePanelLayout (ui/) feeds it widths and drags.
//
// A panel's shown fraction (0 hidden .. 1 shown) comes from its animation;
// the layout applies the panel curve to it once more before solving, so the
// motion is shaped twice, as the panels have always moved.
#pragma once
#include <chrono>
#include <optional>

#include "kits/runtime/cubic_bezier.h"

namespace vellumo::kits {

struct TyPanelBounds {
  double minimum = 0;
  double maximum = 0;
  // A drag that would make the panel narrower than this collapses it.
  double collapseBelow() const { return minimum - 48; }
};

struct TySidePanelWidths {
  double sidebar = 0;    // the sidebar's laid-out width (its slot is sidebar × s)
  double inspector = 0;  // likewise for the inspector
  double s = 0;          // the curved shown fractions used
  double i = 0;
  double sidebarSlot() const { return sidebar * s; }
  double inspectorSlot() const { return inspector * i; }
};

struct TySidePanelModel {
  static constexpr TyPanelBounds kSidebar{200, 480};
  static constexpr TyPanelBounds kInspector{280, 480};
  static constexpr double kDividers = 2;  // two 1-point lines
  static constexpr double kHandleWidth = 8;
  static constexpr std::chrono::milliseconds kAnimation{180};
  static constexpr CubicBezier kCurve{0.645, 0.045, 0.355, 1.0};

  // The widths for available width `width`, from the panels' wanted widths
  // (override or owner's) and their animation values: the inspector gives up
  // width first, down to its minimum, then the sidebar; then the content is
  // squeezed below its minimum.
  static TySidePanelWidths solve(double width, double sidebarWanted, double inspectorWanted, double sidebarValue,
                                 double inspectorValue, double minContentWidth);
  // Whether the inspector may show at `width`.
  static bool isWide(double width, double breakpoint) { return width >= breakpoint; }
  // Left edge of the sidebar's handle, centred on its divider.
  static double sidebarHandleLeft(const TySidePanelWidths& w) { return w.sidebarSlot() + 0.5 - kHandleWidth / 2; }
  // Distance of the inspector handle's right edge from the layout's right side.
  static double inspectorHandleRight(const TySidePanelWidths& w) { return w.inspectorSlot() + 0.5 - kHandleWidth / 2; }
};

// One side panel's handle drag: the width it shows while dragging, the
// collapse below the margin and what is reported on release. `direction`
// is +1 for a panel that grows rightwards (the sidebar), -1 for the
// inspector. The override outlives the drag until the owner passes another
// width.
class TyPanelResize {
 public:
  enum class Outcome { ignored, resized, collapsed };

  TyPanelResize(TyPanelBounds bounds, int direction) : bounds_(bounds), direction_(direction) {}

  void start(double laidOutWidth);
  Outcome update(double dx);
  // The width to report at release, if any.
  std::optional<double> end();
  bool isDragging() const { return dragging_; }
  std::optional<double> override_() const { return override_value_; }
  // The owner's width changed: its value wins again.
  void dropOverride() { override_value_.reset(); }

 private:
  TyPanelBounds bounds_;
  int direction_;
  bool dragging_ = false;
  bool collapsed_ = false;
  double startWidth_ = 0;
  double distance_ = 0;
  std::optional<double> override_value_;
};

}  // namespace vellumo::kits
