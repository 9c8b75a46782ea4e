/*
 * Works out a skeleton block's size and the highlight's position from plain numbers.
 */
#include "kits/fenwyk/fw_skeleton_rules.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

QSizeF FwSkeletonRules::blockSize(std::optional<double> width, double height, const FwOfferedSize& offered) {
  // The lower bound is applied last, so it wins if the bounds ever cross.
  const auto clampTo = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
  double w = 0;
  if (width) {
    w = clampTo(*width, offered.min.width(), offered.max.width());
  } else {
    w = std::isfinite(offered.max.width()) ? offered.max.width() : offered.min.width();
  }
  return {w, clampTo(height, offered.min.height(), offered.max.height())};
}

FwSkeletonRules::Band FwSkeletonRules::highlightBand(double t, double boxWidth) {
  // A 200-wide box gives half-width 60, so the centre runs from -60 to 260; below 80 wide, the
  // floor of 24 applies.
  const double halfWidth = std::max(boxWidth * 0.3, 24.0);
  const double travel = boxWidth + 2 * halfWidth;
  return {-halfWidth + std::clamp(t, 0.0, 1.0) * travel, halfWidth};
}

}  // namespace vellumo::kits
