/*
 * Computes side panel widths and tracks a handle drag. A drag runs start(), update() for each
 * movement, then end(); the width it sets stays as an override until dropOverride().
 */
#include "kits/tessary/workspace/ty_side_panel_model.h"

#include <algorithm>

namespace vellumo::kits {

TySidePanelWidths TySidePanelModel::solve(double width, double sidebarWanted, double inspectorWanted,
                                          double sidebarValue, double inspectorValue, double minContentWidth) {
  TySidePanelWidths w;
  w.s = kCurve.transform(sidebarValue);
  w.i = kCurve.transform(inspectorValue);
  w.sidebar = std::clamp(sidebarWanted, kSidebar.minimum, kSidebar.maximum);
  w.inspector = std::clamp(inspectorWanted, kInspector.minimum, kInspector.maximum);
  double excess = w.sidebar * w.s + w.inspector * w.i + kDividers + minContentWidth - width;
  if (excess > 0 && w.i > 0) {
    // The excess is in visible width, so it is divided by the shown fraction. At 0.5, an excess of
    // 50 cuts 100 from a 400 inspector, and its slot shrinks from 200 to 150.
    const double cut = std::min(excess / w.i, w.inspector - kInspector.minimum);
    w.inspector -= cut;
    excess -= cut * w.i;
  }
  if (excess > 0 && w.s > 0) {
    const double cut = std::min(excess / w.s, w.sidebar - kSidebar.minimum);
    w.sidebar -= cut;
  }
  return w;
}

void TyPanelResize::start(double laidOutWidth) {
  dragging_ = true;
  collapsed_ = false;
  startWidth_ = laidOutWidth;
  distance_ = 0;
}

TyPanelResize::Outcome TyPanelResize::update(double dx) {
  if (!dragging_ || collapsed_) return Outcome::ignored;
  // The distance is kept unclamped, so movement past a limit must be undone before the width
  // changes again.
  distance_ += direction_ * dx;
  const double w = startWidth_ + distance_;
  if (w >= bounds_.collapseBelow()) {
    override_value_ = std::clamp(w, bounds_.minimum, bounds_.maximum);
    return Outcome::resized;
  }
  collapsed_ = true;
  return Outcome::collapsed;
}

std::optional<double> TyPanelResize::end() {
  const bool wasCollapsed = collapsed_;
  dragging_ = false;
  collapsed_ = false;
  if (wasCollapsed) return std::nullopt;
  // If this drag resized nothing, an override left by an earlier one is returned.
  return override_value_;
}

}  // namespace vellumo::kits
