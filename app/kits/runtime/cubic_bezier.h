// CubicBezier: the timing curves of the kits' animations.
//
// A curve from (0, 0) to (1, 1) through two control points, as CSS writes
// it: CubicBezier{0, 0, 0.58, 1} is ease-out. `transform(t)` maps elapsed
// time (0..1) to progress; it is pure and exact to about 1e-6.
#pragma once

namespace vellumo::kits {

struct CubicBezier {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

  // Progress at time fraction t; t is clamped to 0..1 and the ends are exact.
  double transform(double t) const;

  static constexpr CubicBezier linear() { return {0, 0, 1, 1}; }
  static constexpr CubicBezier easeOut() { return {0, 0, 0.58, 1}; }
  static constexpr CubicBezier easeInOut() { return {0.42, 0, 0.58, 1}; }
  static constexpr CubicBezier ease() { return {0.25, 0.1, 0.25, 1}; }
};

}  // namespace vellumo::kits
