/*
 * Computes disc sizes, the view transformation and the node under a pointer. A GraphView gets its
 * graph from setGraph, is moved by fit, zoomAt, panBy or a gesture, and answers nodeAt by mapping
 * the point back through the inverse of that transformation. A gesture runs in the order
 * beginGesture, updateGesture, endGesture. The fling functions keep no state and leave the
 * stepping to their caller.
 */
#include "graph/ui/graph_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellumo {
namespace {
constexpr double kRotationLock = 0.17;
constexpr double kMinFlingSpeed = 200;
constexpr double kFlingDrag = 0.135;
}  // namespace

namespace GraphGeometry {

double nodeRadius(int inbound, std::size_t nodeCount) {
  const double grow = std::max(std::sqrt(double(nodeCount)) / 12.0, 1.0);
  return (std::min(std::sqrt(double(std::max(inbound, 0))) * 2.2, 11.0) + 5.0) * grow;
}

double scaleOf(const QTransform& t) {
  // The plane's two axes only: the depth axis of a 4 x 4 view matrix keeps
  // length 1 and would hide every scale below 1.
  const double x = t.m11() * t.m11() + t.m12() * t.m12();
  const double y = t.m21() * t.m21() + t.m22() * t.m22();
  return std::sqrt(std::max(x, y));
}

int zoomLevelOf(double scale) {
  // Written this way it also catches NaN. Scale 1.5 gives level 1, scale 0.3 gives -2.
  if (!(scale > 0)) return 0;
  return static_cast<int>(std::round(std::log(scale) / std::log(2.0)));
}

}  // namespace GraphGeometry

std::int64_t GraphHitGrid::cellOf(double v) {
  // Floor, not a plain cast: -10 belongs to cell -1, while a cast would put it in cell 0 together
  // with 10.
  return static_cast<std::int64_t>(std::floor(v / GraphGeometry::kHitCell));
}

GraphHitGrid GraphHitGrid::build(const std::vector<float>& positions) {
  GraphHitGrid grid;
  const std::size_t count = positions.size() / 2;
  for (std::size_t j = 0; j < count; ++j) {
    const double x = positions[2 * j], y = positions[2 * j + 1];
    // Converting a non-finite value to an integer cell would be undefined.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    grid.cells_[key(cellOf(x), cellOf(y))].push_back(int(j));
  }
  return grid;
}

void GraphView::setGraph(SharedGraphData data, std::shared_ptr<const std::vector<float>> positions) {
  // Compares pointers, not contents. A new graph or new positions drop the hit grid, which nodeAt
  // builds again when next asked.
  if (data != data_) {
    data_ = std::move(data);
    maxRadius_ = 0;
    if (data_) {
      for (const GraphNode& node : data_->nodes) {
        maxRadius_ = std::max(maxRadius_, GraphGeometry::nodeRadius(node.inbound, data_->nodes.size()));
      }
    }
    grid_.reset();
  }
  if (positions != positions_) {
    positions_ = std::move(positions);
    grid_.reset();
  }
}

bool GraphView::fit(bool resetUserMoved) {
  if (!positions_ || positions_->size() < 2) return false;
  if (!(viewport_.width() > 0) || !(viewport_.height() > 0)) return false;
  double left = std::numeric_limits<double>::infinity(), top = left;
  double right = -left, bottom = -left;
  const std::size_t count = positions_->size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = (*positions_)[2 * i], y = (*positions_)[2 * i + 1];
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // NaN coordinates lose the comparisons above and are passed over; an infinite one, or an axis
  // without any number, ends here with the view unchanged.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
  const double w = std::max(right - left, 1.0) + GraphGeometry::kFitMargin;
  const double h = std::max(bottom - top, 1.0) + GraphGeometry::kFitMargin;
  // A box of 936 x 436 becomes 1000 x 500 with the margin; in a viewport of 800 x 600 the smaller
  // ratio, 0.8, wins.
  const double s = std::clamp(std::min(viewport_.width() / w, viewport_.height() / h), GraphGeometry::kMinScale,
                              GraphGeometry::kMaxFitScale);
  const double cx = (left + right) / 2 + GraphGeometry::kSceneCentre;
  const double cy = (top + bottom) / 2 + GraphGeometry::kSceneCentre;
  QTransform t;
  // Qt applies the last of these calls first: box centre to the origin, scale, then to the middle
  // of the viewport. An earlier rotation is dropped.
  t.translate(viewport_.width() / 2, viewport_.height() / 2);
  t.scale(s, s);
  t.translate(-cx, -cy);
  transform_ = t;
  if (resetUserMoved) userMoved_ = false;
  return true;
}

void GraphView::zoomAt(QPointF point, double factor) {
  userMoved_ = true;
  const double s0 = scale();
  if (!(s0 > 0)) return;
  // Clamped before the ratio is taken: factor 2 at scale 4 ends at 6, with r = 1.5.
  const double s1 = std::clamp(factor * s0, GraphGeometry::kMinScale, GraphGeometry::kMaxScale);
  const double r = s1 / s0;
  if (r == 1) return;
  transform_ = transform_ * QTransform::fromTranslate(-point.x(), -point.y()) * QTransform::fromScale(r, r) *
               QTransform::fromTranslate(point.x(), point.y());
}

// Does not mark the view as moved, unlike zoomAt and beginGesture.
void GraphView::panBy(QPointF delta) {
  transform_ = transform_ * QTransform::fromTranslate(delta.x(), delta.y());
}

void GraphView::beginGesture(QPointF focal, int pointers) {
  userMoved_ = true;
  gestureStart_ = transform_;
  gestureFocal_ = focal;
  rotating_ = false;
  rotationAtLock_ = 0;
  maxPointers_ = pointers;
}

void GraphView::updateGesture(QPointF focal, double gestureScale, double rotation, int pointers) {
  if (!gestureStart_) return;
  maxPointers_ = std::max(maxPointers_, pointers);
  const double s0 = GraphGeometry::scaleOf(*gestureStart_);
  if (!(s0 > 0)) return;
  const double s1 = std::clamp(gestureScale * s0, GraphGeometry::kMinScale, GraphGeometry::kMaxScale);
  // Subtracting the angle at the lock avoids a jump: locked at 0.2, a twist of 0.3 turns the view
  // by 0.1. The lock then holds until the next gesture.
  if (!rotating_ && pointers > 1 && rotation != 0 && std::abs(rotation) > kRotationLock) {
    rotating_ = true;
    rotationAtLock_ = rotation;
  }
  const double angle = rotating_ ? rotation - rotationAtLock_ : 0;
  QTransform rotate;
  rotate.rotateRadians(angle);
  const double r = s1 / s0;
  // Computed from the start transformation each time, so rounding errors do not add up. The
  // starting focal point lands on the current one, which is how a drag pans.
  transform_ = *gestureStart_ * QTransform::fromTranslate(-gestureFocal_.x(), -gestureFocal_.y()) *
               QTransform::fromScale(r, r) * rotate * QTransform::fromTranslate(focal.x(), focal.y());
}

std::optional<GraphView::Fling> GraphView::endGesture(QPointF velocity) {
  gestureStart_.reset();
  // Tests the highest pointer count of the gesture, so a pinch does not fling after one finger
  // lifts.
  if (maxPointers_ > 1) return std::nullopt;
  const double speed = std::hypot(velocity.x(), velocity.y());
  if (speed < kMinFlingSpeed) return std::nullopt;
  return Fling{velocity / speed, speed};
}

std::optional<int> GraphView::nodeAt(QPointF point) const {
  if (!positions_ || !data_ || data_->nodes.empty()) return std::nullopt;
  if (!grid_) grid_ = GraphHitGrid::build(*positions_);
  bool invertible = false;
  const QTransform inverse = transform_.inverted(&invertible);
  if (!invertible) return std::nullopt;
  const QPointF p = inverse.map(point) - QPointF(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre);
  const double s = scale();
  // 12 canvas units in scene units, but at least 6: scale 0.5 gives 24, scale 3 gives 6.
  const double slack = std::max(s > 0 ? 12 / s : 6.0, 6.0);
  const std::size_t n = data_->nodes.size();
  std::optional<int> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  grid_->query(p, hitQueryRadius(slack), [&](int i) {
    // The grid is built from the positions alone, which may outnumber the nodes.
    if (std::size_t(i) >= n || positions_->size() < 2 * std::size_t(i) + 2) return;
    const double reach = std::max(GraphGeometry::nodeRadius(data_->nodes[i].inbound, n) + 2, slack);
    const double distance = std::hypot(p.x() - (*positions_)[2 * i], p.y() - (*positions_)[2 * i + 1]);
    if (distance <= reach && distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

// Levels off just below half the start speed: from 1000 it is about 432 after one second and never
// reaches 500.
double flingDistance(double speed, double seconds) {
  // x(t) = v0 (drag^t - 1) / ln(drag)
  return speed * (std::pow(kFlingDrag, seconds) - 1) / std::log(kFlingDrag);
}

// The rate at which flingDistance grows: from 1000 it is 135 after one second and about 18 after
// two.
double flingSpeed(double speed, double seconds) { return speed * std::pow(kFlingDrag, seconds); }

}  // namespace vellumo
