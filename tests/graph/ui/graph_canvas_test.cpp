// The canvas widget: fitting to its first size and to the layout, taps and
// double taps, dragging (which keeps the drawn scene), wheel zoom.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "graph/ui/graph_canvas.h"
#include "support/manual_time.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

using GraphGeometry::kSceneCentre;
using testing::ManualClock;
using testing::ManualTimerSource;
using testing::settleEvents;

// Drives the canvas widget with synthetic mouse and wheel events, then checks its transform, its
// callbacks and how often the scene was drawn. The fixture shows a row of three linked nodes, 200
// units apart, and its callbacks append words to one list, so tests compare order as well as
// content. Clicks are aimed by mapping scene positions through the current transform, so a point
// worked out before a pan or refit is stale after it. Double-tap time passes through a timer
// source that the test advances by hand.
SharedGraphData threeNodes() {
  auto data = std::make_shared<GraphData>();
  for (int i = 0; i < 3; ++i) {
    GraphNode node;
    node.page.uid = "n" + std::to_string(i);
    node.page.title = "Node " + std::to_string(i);
    data->nodes.push_back(node);
  }
  data->edges = {{0, 1, GraphEdgeKind::link}, {1, 2, GraphEdgeKind::link}};
  return data;
}

// The list is flat, x and y alternating in node order: node i sits at entries 2i and 2i + 1.
LayoutPositions positions(std::vector<float> xy) { return std::make_shared<const std::vector<float>>(std::move(xy)); }

class GraphCanvasTest : public ::testing::Test {
 protected:
  // The first fit has to be done when this returns, because tests read the scale straight away;
  // hence the settling after the canvas is shown.
  void SetUp() override {
    canvas.resize(600, 400);
    GraphCanvasInputs in;
    in.data = threeNodes();
    in.positions = positions({-200, 0, 0, 0, 200, 0});
    in.onNodeTap = [this](int i) { events.push_back("tap " + std::to_string(i)); };
    in.onNodeDoubleTap = [this](int i) { events.push_back("double " + std::to_string(i)); };
    in.onBackgroundTap = [this] { events.push_back("background"); };
    canvas.setInputs(in);
    canvas.show();
    settleEvents();
  }
  // Takes units relative to the scene centre and rounds to a whole pixel. At the first fit, x =
  // -200 gives 300 - 200 x 600 / 464 = 41.4, so 41.
  QPoint onScreen(double x, double y) const {
    return canvas.view().transform().map(QPointF(x + kSceneCentre, y + kSceneCentre)).toPoint();
  }
  void click(QPoint at) {
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at);
  }

  // Order matters: the timer source is built from the clock and the canvas from the timer source.
  // Destruction runs backwards, so the canvas goes before both.
  ManualClock clock;
  ManualTimerSource timers{clock};
  GraphCanvas canvas{timers};
  std::vector<std::string> events;
};

TEST_F(GraphCanvasTest, FitsTheGraphToItsFirstSize) {
  // 400 + 64 units across 600 points.
  EXPECT_NEAR(canvas.view().scale(), 600.0 / 464, 1e-9);
  // The middle node is the centre of the fitted box, so it lands in the middle of the 600 x 400
  // widget.
  EXPECT_EQ(onScreen(0, 0), QPoint(300, 200));
}

TEST_F(GraphCanvasTest, TapsDoubleTapsAndBackgroundTaps) {
  click(onScreen(-200, 0));
  // The first click reports its tap without waiting for a second one; the second, in time and on
  // the same node, gives a double tap instead of another tap.
  click(onScreen(-200, 0));
  click(onScreen(200, 0));
  // Waiting exactly the full window already ends it, so the next click on this node is a fresh
  // tap.
  timers.advance(std::chrono::milliseconds(GraphCanvas::kDoubleTapMs));
  click(onScreen(200, 0));
  // 150 units below the middle node is about y = 394: still on the widget, but out of reach of the
  // nodes.
  click(onScreen(0, 150));
  EXPECT_EQ(events, (std::vector<std::string>{"tap 0", "double 0", "tap 2", "tap 2", "background"}));
}

TEST_F(GraphCanvasTest, WithoutADoubleTapCallbackEveryTapIsATap) {
  GraphCanvasInputs in = canvas.inputs();
  in.onNodeDoubleTap = nullptr;
  canvas.setInputs(in);
  click(onScreen(0, 0));
  click(onScreen(0, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"tap 1", "tap 1"}));
}

TEST_F(GraphCanvasTest, DraggingMovesTheViewAndKeepsTheDrawnScene) {
  // Paints at once, so the count taken next already includes the first drawing of the scene.
  canvas.repaint();
  const int renders = canvas.sceneRenders();
  const QPoint node = onScreen(0, 0);
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(&canvas, QPoint(130, 100));
  QTest::mouseMove(&canvas, QPoint(160, 120));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(160, 120));
  // The view moves by release minus press, (160, 120) - (100, 100), with nothing lost to the first
  // step of the drag.
  EXPECT_EQ(onScreen(0, 0), node + QPoint(60, 20));
  EXPECT_TRUE(canvas.view().userMoved());
  EXPECT_TRUE(events.empty());  // a drag is no tap
  canvas.repaint();
  EXPECT_EQ(canvas.sceneRenders(), renders);
}

TEST_F(GraphCanvasTest, NewPositionsRefitUntilTheUserMovesTheView) {
  GraphCanvasInputs in = canvas.inputs();
  in.positions = positions({-100, 0, 0, 0, 100, 0});
  canvas.setInputs(in);
  settleEvents();
  EXPECT_NEAR(canvas.view().scale(), 600.0 / 264, 1e-9);
  // This zoom counts as the user's move. From here new positions leave the scale alone; a refit
  // would give 600 / 664 instead of half of 600 / 264.
  canvas.view().zoomAt({300, 200}, 0.5);
  in.positions = positions({-300, 0, 0, 0, 300, 0});
  canvas.setInputs(in);
  settleEvents();
  EXPECT_NEAR(canvas.view().scale(), 600.0 / 264 * 0.5, 1e-9);
  GraphCanvasController controller;
  canvas.setController(&controller);
  // An explicit fit overrides the user's view and clears the moved mark.
  controller.fit();
  EXPECT_NEAR(canvas.view().scale(), 600.0 / 664, 1e-9);
  EXPECT_FALSE(canvas.view().userMoved());
}

TEST_F(GraphCanvasTest, AStaticCanvasFitsOnceWhenOnlyThePositionsChange) {
  GraphCanvasInputs in = canvas.inputs();
  in.followLayout = false;
  in.positions = positions({-100, 0, 0, 0, 100, 0});
  canvas.setInputs(in);
  settleEvents();
  // The scale is still that of the 400-unit row from SetUp; following the new 200-unit row would
  // give 600 / 264.
  EXPECT_NEAR(canvas.view().scale(), 600.0 / 464, 1e-9);
}

TEST_F(GraphCanvasTest, TheWheelZoomsAboutThePointerAndScrollingDownZoomsOut) {
  const double before = canvas.view().scale();
  const QPointF pointer(300, 200);
  QWheelEvent down(pointer, canvas.mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&canvas, &down);
  // One notch of -120 counts as -100 in the exponent, a factor of about 0.72.
  EXPECT_NEAR(canvas.view().scale(), before * std::exp(-100.0 / 300), 1e-9);
  EXPECT_EQ(onScreen(0, 0), QPoint(300, 200));
  GraphCanvasInputs in = canvas.inputs();
  in.wheelZoom = false;
  canvas.setInputs(in);
  const double after = canvas.view().scale();
  QCoreApplication::sendEvent(&canvas, &down);
  EXPECT_DOUBLE_EQ(canvas.view().scale(), after);
}

TEST_F(GraphCanvasTest, HoverFindsTheNodeAndLeavingClearsIt) {
  std::vector<std::optional<int>> hovered;
  GraphCanvasInputs in = canvas.inputs();
  in.onHover = [&](std::optional<int> i) { hovered.push_back(i); };
  canvas.setInputs(in);
  QTest::mouseMove(&canvas, onScreen(200, 0));
  // One unit is just over a pixel here, so the pointer does move, yet the same node is not
  // reported twice.
  QTest::mouseMove(&canvas, onScreen(200, 1));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&canvas, &leave);
  EXPECT_EQ(hovered, (std::vector<std::optional<int>>{2, std::nullopt}));
}

TEST_F(GraphCanvasTest, AnEmptyGraphHasOnlyBackgroundTaps) {
  GraphCanvasInputs in = canvas.inputs();
  in.data = std::make_shared<const GraphData>();
  in.positions = nullptr;
  canvas.setInputs(in);
  // The middle node was here before the graph was emptied, so a stale hit test would report a tap
  // on it.
  click({300, 200});
  EXPECT_EQ(events, (std::vector<std::string>{"background"}));
}

}  // namespace
}  // namespace vellumo
