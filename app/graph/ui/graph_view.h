// What the map canvas computes without drawing: the size of each node's
// disc, the hit grid that finds the node under a pointer, and the view
// transformation from the scene to the canvas with its fit, zoom, pan,
// pinch and rotation rules. The canvas widget and its painters share it,
// so what is drawn, labelled and hit agree.
//
// Node positions are relative to the scene centre (100000, 100000); the
// transformation maps scene points (centre included) to canvas points.
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "graph/graph_data.h"

namespace vellumo {

namespace GraphGeometry {
inline constexpr double kSceneCentre = 100000;
inline constexpr double kMinScale = 0.02;
inline constexpr double kMaxScale = 6;
inline constexpr double kMaxFitScale = 2.4;
inline constexpr double kFitMargin = 64;
inline constexpr double kHitCell = 48;

// Scene units: (min(sqrt(inbound) x 2.2, 11) + 5) x max(sqrt(nodeCount) / 12, 1).
double nodeRadius(int inbound, std::size_t nodeCount);
// The largest scale of the transformation on an axis of the plane.
double scaleOf(const QTransform& transform);
// log2 of the scale rounded half away from zero; 0 for a scale not above 0.
int zoomLevelOf(double scale);
}  // namespace GraphGeometry

// Node indices by 48-unit cell of their position.
class GraphHitGrid {
 public:
  static GraphHitGrid build(const std::vector<float>& positions);
  // Calls `visit` with each node index of the cells in the square of cells
  // around `point` that covers `radius`, outer loop over x.
  template <typename Visit>
  void query(QPointF point, double radius, Visit&& visit) const;

 private:
  static std::int64_t key(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }
  static std::int64_t cellOf(double v);
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

// The view transformation of one canvas and the rules that change it.
class GraphView {
 public:
  void setGraph(SharedGraphData data, std::shared_ptr<const std::vector<float>> positions);
  const SharedGraphData& data() const { return data_; }
  const std::shared_ptr<const std::vector<float>>& positions() const { return positions_; }

  const QTransform& transform() const { return transform_; }
  void setTransform(const QTransform& transform) { transform_ = transform; }
  double scale() const { return GraphGeometry::scaleOf(transform_); }
  QSizeF viewport() const { return viewport_; }
  void setViewport(QSizeF size) { viewport_ = size; }
  bool userMoved() const { return userMoved_; }
  void setUserMoved(bool moved) { userMoved_ = moved; }

  // Fits the positions' bounding box, with 32 units of margin each side,
  // into the viewport at a scale of 0.02 to 2.4. False (nothing changed)
  // without positions or with an empty viewport.
  bool fit(bool resetUserMoved = false);
  // Zooms by `factor` about a canvas point, the scale kept within 0.02..6;
  // marks the view as moved even when the scale is already at its limit.
  void zoomAt(QPointF point, double factor);
  // Moves the view by a canvas distance.
  void panBy(QPointF delta);

  // A scale gesture (drag, pinch, rotation): the view follows the focal
  // point from the gesture's start; a twist becomes a rotation only once
  // it exceeds 0.17 radians, then follows from that angle.
  void beginGesture(QPointF focal, int pointers);
  void updateGesture(QPointF focal, double scale, double rotation, int pointers);
  // Ends the gesture; the fling speed to start (points per second, with its
  // direction), none when the gesture had two pointers or was slow.
  struct Fling {
    QPointF direction;
    double speed = 0;
  };
  std::optional<Fling> endGesture(QPointF velocity);
  bool inGesture() const { return gestureStart_.has_value(); }

  // The node whose disc (plus a small reach) holds the canvas point, the
  // nearest centre winning; none without positions or nodes.
  std::optional<int> nodeAt(QPointF point) const;
  // The query radius that reaches every drawn disc (the largest radius
  // plus the slack), so a click on a large node's visible disc hits it.
  double hitQueryRadius(double slack) const { return maxRadius_ + 2 + slack; }

 private:
  SharedGraphData data_;
  std::shared_ptr<const std::vector<float>> positions_;
  double maxRadius_ = 0;
  mutable std::optional<GraphHitGrid> grid_;
  QTransform transform_;
  QSizeF viewport_;
  bool userMoved_ = false;
  std::optional<QTransform> gestureStart_;
  QPointF gestureFocal_;
  bool rotating_ = false;
  double rotationAtLock_ = 0;
  int maxPointers_ = 0;
};

// Distance a fling has travelled after `seconds` at friction 0.135 (the
// part of the start speed kept per second) from `speed`.
double flingDistance(double speed, double seconds);
// The fling's speed after `seconds`.
double flingSpeed(double speed, double seconds);

template <typename Visit>
void GraphHitGrid::query(QPointF point, double radius, Visit&& visit) const {
  const std::int64_t cx = cellOf(point.x()), cy = cellOf(point.y());
  const auto k = static_cast<std::int64_t>(std::ceil(radius / GraphGeometry::kHitCell));
  for (std::int64_t i = cx - k; i <= cx + k; ++i) {
    for (std::int64_t j = cy - k; j <= cy + k; ++j) {
      const auto found = cells_.find(key(i, j));
      if (found == cells_.end()) continue;
      for (int index : found->second) visit(index);
    }
  }
}

}  // namespace vellumo
