// The map's drawing at 2,000 nodes and 10,000 edges laid out by the map's
// own force layout, fitted into a 1400 x 900 picture:
//   BM_PaintScene     the whole scene (every edge and disc) drawn through the
//                     view transformation, as when the scene layer is made
//                     anew (a new graph or zoom step: /0; a frame of a
//                     running layout, drawn as a draft: /1);
//   BM_BarePaint      the bare baseline: a plain QPainter loop drawing the
//                     same lines and discs one by one, same pens and colours;
//   BM_BuildScene     preparing the scene's batches from the graph (once per
//                     change of the graph or its positions);
//   BM_PanFrame       one frame of the canvas widget while panning at scale 1
//                     (the scene layer moved, plus the labels of the visible
//                     nodes), against BM_BarePaint which redraws everything;
//   BM_NodeAt         the node under a pointer through the hit grid, against
//   BM_BareNodeAt     the bare loop over every node.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>

#include "graph/force_layout.h"
#include "graph/ui/graph_canvas.h"
#include "graph/ui/graph_painter.h"
#include "graph/ui/graph_view.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {

constexpr int kNodes = 2000;
constexpr int kEdges = 10000;
constexpr QSize kPicture(1400, 900);

struct World {
  SharedGraphData data;
  std::shared_ptr<const std::vector<float>> positions;
  QTransform fitted;
};

const World& world() {
  static const World made = [] {
    std::mt19937 random(7);
    auto data = std::make_shared<GraphData>();
    std::uniform_real_distribution<double> unit(0, 1);
    auto xy = std::make_shared<std::vector<float>>();
    for (int i = 0; i < kNodes; ++i) {
      GraphNode node;
      node.page.uid = QStringLiteral("p%1").arg(i).toStdString();
      node.page.title = QStringLiteral("Page number %1").arg(i).toStdString();
      node.inbound = int(std::pow(unit(random), 4) * 60);
      data->nodes.push_back(node);
      const double r = std::sqrt(unit(random)) * 2500, a = unit(random) * 6.283185307179586;
      xy->push_back(float(r * std::cos(a)));
      xy->push_back(float(r * std::sin(a)));
    }
    std::uniform_int_distribution<int> pick(0, kNodes - 1);
    for (int e = 0; e < kEdges; ++e) {
      const int a = pick(random), b = pick(random);
      const GraphEdgeKind kind = e % 10 == 0 ? GraphEdgeKind::hierarchy : GraphEdgeKind::link;
      data->edges.push_back({a, b, kind});
      ++data->nodes[std::size_t(a)].degree;
      ++data->nodes[std::size_t(b)].degree;
    }
    // Laid out as the map lays it out: linked pages end up near each other.
    LayoutRequest request{.count = kNodes};
    for (const GraphEdge& edge : data->edges) {
      request.edges.push_back(edge.from);
      request.edges.push_back(edge.to);
    }
    ForceLayout layout(request);
    layout.run();
    *xy = layout.positions();
    GraphView view;
    view.setGraph(data, xy);
    view.setViewport(kPicture);
    view.fit();
    return World{data, xy, view.transform()};
  }();
  return made;
}

QImage picture() {
  QImage image(kPicture, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

void BM_PaintScene(benchmark::State& state) {
  const World& w = world();
  const GraphScene scene = GraphScene::build(*w.data, *w.positions, 0);
  QImage image = picture();
  const double edgeWidth = std::ldexp(1.0, -GraphGeometry::zoomLevelOf(GraphGeometry::scaleOf(w.fitted)));
  const bool draft = state.range(0) != 0;
  for (auto _ : state) {
    QPainter painter(&image);
    paintGraphScene(painter, scene, w.fitted, QColor(20, 20, 20), edgeWidth, draft);
  }
  state.SetLabel(draft ? "draft (edges unsmoothed, during a running layout)" : "full");
}
BENCHMARK(BM_PaintScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BarePaint(benchmark::State& state) {
  const World& w = world();
  const std::vector<float>& xy = *w.positions;
  const QTransform t = QTransform::fromTranslate(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre) * w.fitted;
  const double s = GraphGeometry::scaleOf(w.fitted);
  const double edgeWidth = std::ldexp(1.0, -GraphGeometry::zoomLevelOf(s)) * s;
  const std::vector<int> shades = GraphScene::shades(*w.data);
  QImage image = picture();
  QColor faint(20, 20, 20), main(20, 20, 20);
  faint.setAlphaF(0.14f);
  main.setAlphaF(0.26f);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const GraphEdge& e : w.data->edges) {
      painter.setPen(QPen(e.kind == GraphEdgeKind::hierarchy ? faint : main, edgeWidth, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(t.map(QPointF(xy[2 * e.from], xy[2 * e.from + 1])), t.map(QPointF(xy[2 * e.to], xy[2 * e.to + 1])));
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kNodes; ++i) {
      QColor fill(20, 20, 20);
      fill.setAlphaF(float(0.38 + 0.2 * shades[std::size_t(i)]));
      painter.setBrush(fill);
      const double r = GraphGeometry::nodeRadius(w.data->nodes[std::size_t(i)].inbound, kNodes) * s;
      painter.drawEllipse(t.map(QPointF(xy[2 * i], xy[2 * i + 1])), r, r);
    }
  }
}
BENCHMARK(BM_BarePaint)->Unit(benchmark::kMillisecond);

void BM_BuildScene(benchmark::State& state) {
  const World& w = world();
  for (auto _ : state) benchmark::DoNotOptimize(GraphScene::build(*w.data, *w.positions, 0));
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

void BM_PanFrame(benchmark::State& state) {
  const World& w = world();
  GraphCanvas canvas(QtTimerSource::instance());
  canvas.resize(kPicture);
  GraphCanvasInputs in;
  in.data = w.data;
  in.positions = w.positions;
  canvas.setInputs(in);
  canvas.view().setViewport(kPicture);
  canvas.view().setTransform(QTransform::fromTranslate(-GraphGeometry::kSceneCentre + 700,
                                                       -GraphGeometry::kSceneCentre + 450));
  canvas.view().setUserMoved(true);
  QImage image = picture();
  canvas.render(&image);  // the scene layer, made once
  int step = 0;
  for (auto _ : state) {
    // Back and forth within the layer's reach, as a drag does.
    const double dx = (step % 20) < 10 ? 12 : -12, dy = (step % 8) < 4 ? 3 : -3;
    ++step;
    canvas.view().panBy(QPointF(dx, dy));
    canvas.render(&image);
  }
  state.counters["sceneRenders"] = canvas.sceneRenders();
  state.counters["labels"] = double(graphLabelNodes({.data = w.data.get(),
                                                     .positions = w.positions.get(),
                                                     .transform = canvas.view().transform(),
                                                     .size = kPicture})
                                        .size());
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

std::vector<QPointF> probes() {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> x(0, kPicture.width()), y(0, kPicture.height());
  std::vector<QPointF> out;
  for (int i = 0; i < 1024; ++i) out.emplace_back(x(random), y(random));
  return out;
}

void BM_NodeAt(benchmark::State& state) {
  const World& w = world();
  GraphView view;
  view.setGraph(w.data, w.positions);
  view.setTransform(w.fitted);
  view.nodeAt({0, 0});  // the grid, built once per positions
  const std::vector<QPointF> points = probes();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(view.nodeAt(points[i++ % points.size()]));
}
BENCHMARK(BM_NodeAt)->Unit(benchmark::kMicrosecond);

void BM_BareNodeAt(benchmark::State& state) {
  const World& w = world();
  const std::vector<float>& xy = *w.positions;
  const QTransform inverse = w.fitted.inverted();
  const double s = GraphGeometry::scaleOf(w.fitted);
  const double slack = std::max(12 / s, 6.0);
  const std::vector<QPointF> points = probes();
  std::size_t k = 0;
  for (auto _ : state) {
    const QPointF p = inverse.map(points[k++ % points.size()]) -
                      QPointF(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre);
    int best = -1;
    double bestDistance = 1e300;
    for (int i = 0; i < kNodes; ++i) {
      const double reach = std::max(GraphGeometry::nodeRadius(w.data->nodes[std::size_t(i)].inbound, kNodes) + 2, slack);
      const double d = std::hypot(p.x() - xy[2 * i], p.y() - xy[2 * i + 1]);
      if (d <= reach && d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_BareNodeAt)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
