// The canvas's maths: node sizes, the fit, zoom about a point and its
// limits, drag, pinch and twist, fling, and finding the node under a
// pointer (also on the visible disc of a large node).
#include <gtest/gtest.h>

#include <cmath>

#include "graph/ui/graph_view.h"

namespace vellumo {
namespace {

using GraphGeometry::kSceneCentre;

SharedGraphData graphOf(std::size_t n, std::vector<int> inbound = {}) {
  auto data = std::make_shared<GraphData>();
  for (std::size_t i = 0; i < n; ++i) {
    GraphNode node;
    node.page.uid = "n" + std::to_string(i);
    node.page.title = "Node " + std::to_string(i);
    node.inbound = i < inbound.size() ? inbound[i] : 0;
    data->nodes.push_back(node);
  }
  return data;
}

std::shared_ptr<const std::vector<float>> at(std::vector<float> xy) {
  return std::make_shared<const std::vector<float>>(std::move(xy));
}

// Where a scene position (relative to the centre) shows on the canvas.
QPointF shown(const GraphView& view, double x, double y) {
  return view.transform().map(QPointF(x + kSceneCentre, y + kSceneCentre));
}

TEST(GraphViewTest, NodeRadiusGrowsWithInboundLinksAndLargeGraphs) {
  struct Case {
    int inbound;
    std::size_t nodes;
    double radius;
  } cases[] = {{0, 1, 5}, {25, 144, 16}, {25, 576, 32}, {100, 10, 16}, {1, 10, 7.2}, {0, 2000, 5 * std::sqrt(2000.0) / 12}};
  for (const Case& c : cases) {
    EXPECT_NEAR(GraphGeometry::nodeRadius(c.inbound, c.nodes), c.radius, 1e-9) << c.inbound << " " << c.nodes;
  }
}

TEST(GraphViewTest, ZoomLevelIsTheRoundedPowerOfTwo) {
  EXPECT_EQ(GraphGeometry::zoomLevelOf(1), 0);
  EXPECT_EQ(GraphGeometry::zoomLevelOf(0.02), -6);
  EXPECT_EQ(GraphGeometry::zoomLevelOf(6), 3);
  EXPECT_EQ(GraphGeometry::zoomLevelOf(0), 0);
  // A scale below 1 is seen as such (a 4 x 4 matrix's depth axis would read 1).
  EXPECT_NEAR(GraphGeometry::scaleOf(QTransform::fromScale(0.25, 0.25)), 0.25, 1e-12);
}

TEST(GraphViewTest, ASingleNodeFitsAtTheLargestFitScaleCentred) {
  GraphView view;
  view.setGraph(graphOf(1), at({30, -40}));
  view.setViewport({400, 300});
  ASSERT_TRUE(view.fit());
  EXPECT_NEAR(view.scale(), 2.4, 1e-12);
  const QPointF p = shown(view, 30, -40);
  EXPECT_NEAR(p.x(), 200, 1e-9);
  EXPECT_NEAR(p.y(), 150, 1e-9);
}

TEST(GraphViewTest, FitKeepsTheBoxWithItsMarginInView) {
  GraphView view;
  view.setGraph(graphOf(2), at({-500, 0, 500, 100}));
  view.setViewport({1064, 600});
  ASSERT_TRUE(view.fit(true));
  // 1000 + 64 units across 1064 points.
  EXPECT_NEAR(view.scale(), 1.0, 1e-12);
  EXPECT_NEAR(shown(view, -500, 0).x(), 32, 1e-9);
  EXPECT_NEAR(shown(view, 500, 100).x(), 1032, 1e-9);
  EXPECT_NEAR(shown(view, 0, 50).y(), 300, 1e-9);
}

TEST(GraphViewTest, NoFitWithoutPositionsOrViewport) {
  GraphView view;
  view.setGraph(graphOf(1), nullptr);
  view.setViewport({400, 300});
  EXPECT_FALSE(view.fit());
  view.setGraph(graphOf(1), at({0, 0}));
  view.setViewport({0, 300});
  EXPECT_FALSE(view.fit());
}

TEST(GraphViewTest, ZoomKeepsThePointUnderThePointerAndStopsAtItsLimits) {
  GraphView view;
  view.setGraph(graphOf(1), at({0, 0}));
  view.setViewport({400, 300});
  view.fit();
  const QPointF pointer(120, 80);
  const QPointF before = view.transform().inverted().map(pointer);
  view.zoomAt(pointer, 1.5);
  EXPECT_NEAR(view.scale(), 3.6, 1e-9);
  const QPointF after = view.transform().inverted().map(pointer);
  EXPECT_NEAR(after.x(), before.x(), 1e-6);
  EXPECT_NEAR(after.y(), before.y(), 1e-6);
  view.zoomAt(pointer, 100);
  EXPECT_NEAR(view.scale(), 6, 1e-9);
  // At the limit a step changes nothing but still counts as the user's move.
  view.setUserMoved(false);
  const QTransform atLimit = view.transform();
  view.zoomAt(pointer, 2);
  EXPECT_EQ(view.transform(), atLimit);
  EXPECT_TRUE(view.userMoved());
  view.zoomAt(pointer, 1e-9);
  EXPECT_NEAR(view.scale(), 0.02, 1e-12);
}

TEST(GraphViewTest, ADragFollowsThePointerAndATwistRotatesOnlyBeyondTheLockIn) {
  GraphView view;
  view.setGraph(graphOf(1), at({0, 0}));
  view.setViewport({400, 300});
  view.fit();
  const QPointF start(200, 150);
  const QPointF scenePoint = view.transform().inverted().map(start);
  view.beginGesture(start, 1);
  view.updateGesture({260, 110}, 1, 0, 1);
  const QPointF now = view.transform().map(scenePoint);
  EXPECT_NEAR(now.x(), 260, 1e-9);
  EXPECT_NEAR(now.y(), 110, 1e-9);
  EXPECT_TRUE(view.userMoved());

  // Pinch with a small twist: scaled, not rotated.
  GraphView pinch;
  pinch.setGraph(graphOf(1), at({0, 0}));
  pinch.setViewport({400, 300});
  pinch.fit();
  pinch.beginGesture(start, 2);
  pinch.updateGesture(start, 0.5, 0.17, 2);
  EXPECT_NEAR(pinch.transform().m12(), 0, 1e-12);
  EXPECT_NEAR(pinch.scale(), 1.2, 1e-9);
  // Beyond the lock-in the rotation follows from the lock-in angle.
  pinch.updateGesture(start, 0.5, 0.3, 2);
  EXPECT_NEAR(pinch.transform().m12(), 0, 1e-12);
  pinch.updateGesture(start, 0.5, 0.5, 2);
  EXPECT_NEAR(std::atan2(pinch.transform().m12(), pinch.transform().m11()), 0.2, 1e-9);
  // Pinch zoom keeps the limits too.
  pinch.updateGesture(start, 1000, 0.3, 2);
  EXPECT_NEAR(pinch.scale(), 6, 1e-9);
}

TEST(GraphViewTest, OnlyAFastOneFingerReleaseFlings) {
  GraphView view;
  view.beginGesture({0, 0}, 1);
  EXPECT_FALSE(view.endGesture({150, 100}).has_value());  // 180 points per second
  view.beginGesture({0, 0}, 1);
  const auto fling = view.endGesture({300, 400});
  ASSERT_TRUE(fling.has_value());
  EXPECT_NEAR(fling->speed, 500, 1e-9);
  EXPECT_NEAR(fling->direction.x(), 0.6, 1e-12);
  view.beginGesture({0, 0}, 1);
  view.updateGesture({0, 0}, 1.2, 0, 2);
  EXPECT_FALSE(view.endGesture({3000, 0}).has_value());
  EXPECT_FALSE(view.inGesture());
}

TEST(GraphViewTest, AFlingSlowsDownWithItsFriction) {
  EXPECT_DOUBLE_EQ(flingDistance(1000, 0), 0);
  EXPECT_NEAR(flingSpeed(1000, 1), 135, 1e-9);
  // It comes to rest after v / ln(1 / 0.135) points.
  EXPECT_NEAR(flingDistance(1000, 60), 1000 / std::log(1 / 0.135), 1e-6);
  EXPECT_LT(flingDistance(1000, 0.1), flingDistance(1000, 0.2));
}

struct HitCase {
  const char* name;
  QPointF scenePoint;  // relative to the centre
  std::optional<int> expected;
};

TEST(GraphViewTest, TheNodeUnderThePointer) {
  // Node 0 has many links (a large disc), node 1 and 2 overlap.
  GraphView view;
  view.setGraph(graphOf(3, {100, 0, 0}), at({0, 0, 40, 0, 46, 0}));
  view.setViewport({800, 600});
  view.setTransform(QTransform::fromTranslate(-kSceneCentre + 400, -kSceneCentre + 300));  // scale 1
  const HitCase cases[] = {
      {"centre of the large node", {0, 0}, 0},
      {"edge of the large node's disc", {0, 17.5}, 0},
      {"just beyond its reach", {0, 19}, std::nullopt},
      {"between the overlapping nodes, nearer the second", {42, 0}, 1},
      {"nearer the third", {44, 0}, 2},
      {"far away", {300, 300}, std::nullopt},
  };
  for (const HitCase& c : cases) {
    const QPointF canvas = view.transform().map(c.scenePoint + QPointF(kSceneCentre, kSceneCentre));
    EXPECT_EQ(view.nodeAt(canvas), c.expected) << c.name;
  }
}

TEST(GraphViewTest, AClickOnTheVisibleDiscOfALargeNodeHitsIt) {
  // 2,000 nodes: every disc is sqrt(2000) / 12 times larger, a hub's radius
  // about 60 units, larger than the 16-unit search square plus slack.
  std::vector<int> inbound(2000, 0);
  inbound[0] = 121;
  std::vector<float> xy(4000, 0);
  for (int i = 1; i < 2000; ++i) {
    xy[2 * i] = 10000 + float(i % 50) * 300;
    xy[2 * i + 1] = float(i / 50) * 300;
  }
  GraphView view;
  view.setGraph(graphOf(2000, inbound), at(xy));
  view.setViewport({800, 600});
  view.setTransform(QTransform::fromTranslate(-kSceneCentre + 400, -kSceneCentre + 300));
  const double radius = GraphGeometry::nodeRadius(121, 2000);
  ASSERT_GT(radius, 59);
  for (double d : {0.0, 30.0, 50.0, radius - 1}) {
    const QPointF canvas = view.transform().map(QPointF(kSceneCentre + d, kSceneCentre));
    EXPECT_EQ(view.nodeAt(canvas), std::optional<int>(0)) << d;
  }
  EXPECT_EQ(view.nodeAt(view.transform().map(QPointF(kSceneCentre + radius + 15, kSceneCentre))), std::nullopt);
}

TEST(GraphViewTest, TheReachIsAtLeastTwelveScreenPointsAndSixSceneUnits) {
  GraphView view;
  view.setGraph(graphOf(1), at({0, 0}));
  view.setViewport({800, 600});
  // Zoomed out to 0.1: the reach is 120 scene units (12 points).
  view.setTransform(QTransform::fromTranslate(-kSceneCentre, -kSceneCentre) * QTransform::fromScale(0.1, 0.1) *
                    QTransform::fromTranslate(400, 300));
  EXPECT_EQ(view.nodeAt({411, 300}), std::optional<int>(0));
  EXPECT_EQ(view.nodeAt({413, 300}), std::nullopt);
  // Zoomed in to 6: the disc (5 + 2) is more than 6 units.
  view.setTransform(QTransform::fromTranslate(-kSceneCentre, -kSceneCentre) * QTransform::fromScale(6, 6) *
                    QTransform::fromTranslate(400, 300));
  EXPECT_EQ(view.nodeAt({400 + 6 * 6.9, 300}), std::optional<int>(0));
  EXPECT_EQ(view.nodeAt({400 + 6 * 7.1, 300}), std::nullopt);
}

TEST(GraphViewTest, NothingIsHitWithoutPositionsOrNodes) {
  GraphView view;
  view.setGraph(graphOf(2), nullptr);
  EXPECT_EQ(view.nodeAt({0, 0}), std::nullopt);
  view.setGraph(graphOf(0), at({}));
  EXPECT_EQ(view.nodeAt({0, 0}), std::nullopt);
}

TEST(GraphViewTest, TheHitGridVisitsTheCellsAroundThePointInOrder) {
  const GraphHitGrid grid = GraphHitGrid::build({0, 0, 47, 47, 48, 0, -1, -1, 200, 200});
  std::vector<int> seen;
  grid.query({10, 10}, 10, [&](int i) { seen.push_back(i); });
  // Cells x -1..1, y -1..1, x outermost: (-1,-1) holds 3, (0,0) holds 0 and 1, (1,0) holds 2.
  EXPECT_EQ(seen, (std::vector<int>{3, 0, 1, 2}));
  seen.clear();
  grid.query({200, 200}, 1, [&](int i) { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<int>{4}));
}

}  // namespace
}  // namespace vellumo
