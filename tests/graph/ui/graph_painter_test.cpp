// The painters: what the scene batches hold, which nodes get labels, and
// what lands on the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph/ui/graph_painter.h"
#include "graph/ui/graph_view.h"

namespace vellumo {
namespace {

using GraphGeometry::kSceneCentre;

// Checks the scene and label painters mostly through the data they prepare, and by pixels where
// only the picture can tell. Graphs come from a helper that counts degrees from the edges, and
// positions are a flat list of x, y pairs relative to the scene centre. Scene tests read the
// batches of discs, rings and lines; label tests read the chosen node indexes. The last two paint
// on a transparent image and look at its alpha.
GraphData titledGraph(std::vector<std::string> titles, std::vector<GraphEdge> edges = {}) {
  GraphData data;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    GraphNode node;
    node.page.uid = "n" + std::to_string(i);
    node.page.title = titles[i];
    data.nodes.push_back(node);
  }
  data.edges = std::move(edges);
  // Runs over data.edges because the parameter has been moved from. An edge adds one to both its
  // ends, whose indexes must lie within the titles.
  for (const GraphEdge& e : data.edges) {
    ++data.nodes[std::size_t(e.from)].degree;
    ++data.nodes[std::size_t(e.to)].degree;
  }
  return data;
}

// The factors apply from left to right: scene centre to the origin, scale, then shift to the
// screen point. At scale 0.5 about (200, 150), a node at x = 20 shows at 210.
QTransform centredAt(double scale, QPointF screen) {
  return QTransform::fromTranslate(-kSceneCentre, -kSceneCentre) * QTransform::fromScale(scale, scale) *
         QTransform::fromTranslate(screen.x(), screen.y());
}

TEST(GraphPainterTest, ALoneNodeIsOneFaintDiscAndTheFocusGetsItsRing) {
  const GraphData data = titledGraph({"Alone"});
  const GraphScene plain = GraphScene::build(data, {0, 0}, std::nullopt);
  ASSERT_EQ(plain.groups.size(), 1u);
  EXPECT_EQ(plain.groups[0].diameter, 10);
  EXPECT_EQ(plain.groups[0].shade, 0);
  EXPECT_FALSE(plain.focus.has_value());
  const GraphScene focused = GraphScene::build(data, {0, 0}, 0);
  ASSERT_TRUE(focused.focus.has_value());
  // The ring's radius is that of the disc itself, half the diameter of 10.
  EXPECT_DOUBLE_EQ(focused.focus->radius, 5);
}

TEST(GraphPainterTest, EdgesGoToTheirBatchesAndRelationsAreDashed) {
  const GraphData data = titledGraph({"a", "b", "c", "d"}, {{0, 1, GraphEdgeKind::link},
                                                        {1, 2, GraphEdgeKind::hierarchy},
                                                        {2, 3, GraphEdgeKind::relation}});
  const GraphScene scene = GraphScene::build(data, {0, 0, 10, 0, 20, 0, 60, 0}, std::nullopt);
  EXPECT_EQ(scene.main.size(), 1u);
  EXPECT_EQ(scene.faint.size(), 1u);
  // 40 units: pieces 0, 2 and 4 of 5.
  ASSERT_EQ(scene.dashed.size(), 3u);
  // The 40 units split into five pieces of 8 and every other one is drawn: 20 to 28, 36 to 44, 52
  // to 60. The dashes therefore touch both ends of the edge.
  EXPECT_DOUBLE_EQ(scene.dashed[0].x1(), 20);
  EXPECT_DOUBLE_EQ(scene.dashed[0].x2(), 28);
  EXPECT_DOUBLE_EQ(scene.dashed[2].x1(), 52);
  EXPECT_DOUBLE_EQ(scene.dashed[2].x2(), 60);
  std::vector<QLineF> shortOne;
  // A line of 10 units is too short to be broken up and stays one whole piece.
  GraphScene::appendDashes(QLineF(0, 0, 10, 0), shortOne);
  ASSERT_EQ(shortOne.size(), 1u);
  EXPECT_DOUBLE_EQ(shortOne[0].x2(), 10);
}

TEST(GraphPainterTest, ShadesFollowTheDegreeAgainstTheNinetiethPercentile) {
  GraphData data = titledGraph({"a", "b", "c", "d", "e"});
  const int degrees[] = {0, 1, 2, 4, 8};
  // The graph has no edges, so the degrees are set by hand. Against 8 they are 0, 1/8, 1/4, 1/2
  // and 1, which give shades 0, 0, 1, 2 and 3.
  for (int i = 0; i < 5; ++i) data.nodes[std::size_t(i)].degree = degrees[i];
  // d90 is the entry at floor(5 x 0.9) = 4 of the sorted degrees: 8.
  EXPECT_EQ(GraphScene::shades(data), (std::vector<int>{0, 0, 1, 2, 3}));
  const GraphScene scene = GraphScene::build(data, std::vector<float>(10, 0), std::nullopt);
  EXPECT_EQ(scene.groups.size(), 4u);  // shades 0 (two nodes), 1, 2, 3
  EXPECT_EQ(scene.groups[0].centres.size(), 2u);
}

TEST(GraphPainterTest, CollectionsGetARing) {
  GraphData data = titledGraph({"a", "b"});
  data.nodes[1].page.kind = GraphNodeKind::collection;
  const GraphScene scene = GraphScene::build(data, {0, 0, 50, 0}, std::nullopt);
  ASSERT_EQ(scene.collections.size(), 1u);
  // The ring stands 3 units outside the plain disc's radius of 5.
  EXPECT_DOUBLE_EQ(scene.collections[0].radius, 8);
}

TEST(GraphPainterTest, LabelsFromScaleSixTenthsUpAndTheMarkedNodesAtAnyScale) {
  const GraphData data = titledGraph({"a", "b", "c", "d"});
  const std::vector<float> xy{0, 0, 20, 0, 40, 0, 5000, 0};
  GraphLabelInputs in;
  // The inputs hold plain pointers, so the graph and the positions must outlive them.
  in.data = &data;
  in.positions = &xy;
  in.size = {400, 300};
  in.transform = centredAt(1, {200, 150});
  EXPECT_EQ(graphLabelNodes(in), (std::vector<int>{0, 1, 2}));  // the fourth is off screen
  // Being hovered brings in the off-screen node, while the focus, already listed as visible, is
  // not listed twice.
  in.hoveredIndex = 3;
  in.focusIndex = 1;
  EXPECT_EQ(graphLabelNodes(in), (std::vector<int>{0, 1, 2, 3}));
  in.transform = centredAt(0.5, {200, 150});
  in.selectedIndex = 2;
  EXPECT_EQ(graphLabelNodes(in), (std::vector<int>{1, 2, 3}));  // focus, selected, hovered
}

TEST(GraphPainterTest, AtMostOneHundredSixtyVisibleLabels) {
  std::vector<std::string> titles(300, "t");
  const GraphData data = titledGraph(titles);
  // 600 zeros put all 300 nodes on the centre, so being off screen excludes none and the cap alone
  // decides.
  const std::vector<float> xy(600, 0);
  GraphLabelInputs in;
  in.data = &data;
  in.positions = &xy;
  in.size = {400, 300};
  in.transform = centredAt(1, {200, 150});
  in.selectedIndex = 250;
  const std::vector<int> nodes = graphLabelNodes(in);
  // 160 visible nodes plus the selected one, which lies beyond the cap and is appended after them.
  ASSERT_EQ(nodes.size(), 161u);
  EXPECT_EQ(nodes.back(), 250);
}

// The share of the image's pixels that were painted on.
int paintedPixels(const QImage& image) {
  // The result is a count, not a fraction. It means something only on an image that was filled
  // with transparent before painting.
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return count;
}

TEST(GraphPainterTest, TheSceneIsDrawnThroughTheViewTransformation) {
  const GraphData data = titledGraph({"a", "b"}, {{0, 1, GraphEdgeKind::link}});
  const GraphScene scene = GraphScene::build(data, {-50, 0, 50, 0}, std::nullopt);
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    paintGraphScene(painter, scene, centredAt(1, {100, 50}), Qt::black, 1);
  }
  // At scale 1 about (100, 50), the nodes at -50 and 50 show at x = 50 and x = 150.
  EXPECT_GT(qAlpha(image.pixel(50, 50)), 200);   // the first disc
  EXPECT_GT(qAlpha(image.pixel(150, 50)), 200);  // the second
  EXPECT_GT(qAlpha(image.pixel(100, 50)), 0);    // the edge between them
  EXPECT_EQ(qAlpha(image.pixel(100, 10)), 0);
  EXPECT_EQ(qAlpha(image.pixel(50, 60)), 0);     // beyond the 5-unit radius
}

TEST(GraphPainterTest, ABlankTitleDrawsNoLabel) {
  const GraphData data = titledGraph({"   "});
  const std::vector<float> xy{0, 0};
  GraphLabelInputs in;
  in.data = &data;
  in.positions = &xy;
  in.size = {200, 100};
  in.transform = centredAt(1, {100, 50});
  in.textColor = Qt::black;
  in.backdropColor = Qt::white;
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paintGraphLabels(painter, in);
  }
  EXPECT_EQ(paintedPixels(image), 0);
  const GraphData titled = titledGraph({"Garden"});
  // Only the graph pointer changes; the image can be used again because the blank title left it
  // empty.
  in.data = &titled;
  {
    QPainter painter(&image);
    paintGraphLabels(painter, in);
  }
  // The bound is loose because the number of pixels depends on the font at hand.
  EXPECT_GT(paintedPixels(image), 50);
}

}  // namespace
}  // namespace vellumo
