/*
 * Turns graph data and node positions into drawing batches and paints them with QPainter.
 * GraphScene::build sorts edges by kind and groups discs by size and shade; paintGraphScene maps
 * that geometry through the view transformation, edges first, then discs, collection rings and the
 * focus. Labels take a separate path: graphLabelNodes picks the indices, labelFor fetches each
 * laid-out title from a shared cache, and paintGraphLabels places it under its disc. Both paths
 * take their sizes from GraphGeometry, so labels and rings fit the discs.
 */
#include "graph/ui/graph_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

#include "graph/ui/graph_view.h"

namespace vellumo {
namespace {

constexpr double kFaintAlpha = 0.14, kMainAlpha = 0.26, kDashedAlpha = 0.4;
constexpr double kLabelMinScale = 0.6;
constexpr std::size_t kMaxLabels = 160;
// Has to stay above what one frame can ask for, 160 visible labels plus the focus, selected and
// hovered nodes, or a still view would lay its titles out again on every frame.
constexpr std::size_t kLabelCacheLimit = 600;
constexpr double kLabelWidth = 160;
constexpr double kVisibleMargin = 40;

QPointF at(const std::vector<float>& positions, int i) { return {positions[2 * i], positions[2 * i + 1]}; }

// Node 3 needs at least 8 floats. The index must not be negative: -1 wraps round to a need of 0
// floats and passes, so callers test the sign first. at() checks nothing and relies on this test.
bool placed(const std::vector<float>& positions, int i) { return positions.size() >= 2 * std::size_t(i) + 2; }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

struct CachedLabel {
  QStaticText text;
  QSizeF size;
};

struct LabelCache {
  std::unordered_map<std::string, CachedLabel> entries;
};

LabelCache& labelCache() {
  static LabelCache cache;
  return cache;
}

// The returned reference holds only until the next call, which may empty the cache;
// paintGraphLabels draws each label before it asks for the next. The cache has no lock, so labels
// have to be painted from one thread.
const CachedLabel& labelFor(const QString& title, const QFont& font, Qt::LayoutDirection direction) {
  LabelCache& cache = labelCache();
  if (cache.entries.size() > kLabelCacheLimit) cache.entries.clear();
  // Font and direction are in the key because both change the layout. Colour is not, since static
  // text takes the painter's pen when it is drawn.
  std::string key = font.key().toStdString();
  key += direction == Qt::RightToLeft ? "\x1fR\x1f" : "\x1fL\x1f";
  key += title.toStdString();
  auto found = cache.entries.find(key);
  if (found != cache.entries.end()) return found->second;
  const QFontMetricsF metrics(font);
  const QString shown = metrics.elidedText(title, Qt::ElideRight, kLabelWidth);
  CachedLabel label;
  label.text = QStaticText(shown);
  // Without this Qt guesses the format, and a title that looks like markup would be laid out as
  // rich text.
  label.text.setTextFormat(Qt::PlainText);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  label.text.setTextOption(option);
  label.text.prepare(QTransform(), font);
  label.size = QSizeF(std::min(metrics.horizontalAdvance(shown), kLabelWidth), metrics.height());
  return cache.entries.emplace(std::move(key), std::move(label)).first->second;
}

// One batch of edges in one colour at one alpha. The lines go opaque into a
// scratch layer that is then laid on at the batch's alpha: blending every
// semi-transparent line on its own costs several times more, and crossing
// edges of one batch then do not darken each other.
void drawLines(QPainter& painter, const std::vector<QLineF>& lines, const QTransform& t, QColor color,
               double width, bool draft) {
  if (lines.empty()) return;
  std::vector<QLineF> mapped;
  mapped.reserve(lines.size());
  for (const QLineF& line : lines) mapped.push_back(t.map(line));
  QPaintDevice* device = painter.device();
  const qreal ratio = device ? device->devicePixelRatioF() : 1;
  const QSize pixels = device ? QSize(device->width(), device->height()) * ratio : QSize();
  if (pixels.isEmpty()) return;
  thread_local QImage scratch;
  if (scratch.size() != pixels) scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(ratio);
  scratch.fill(Qt::transparent);
  {
    QPainter layer(&scratch);
    layer.setRenderHint(QPainter::Antialiasing, !draft);
    // The scratch image takes over the painter's transformation, so the lines land where direct
    // drawing would put them; the painter's own is reset below, or it would apply twice.
    layer.setTransform(painter.worldTransform());
    QColor opaque = color;
    opaque.setAlphaF(1);
    layer.setPen(QPen(opaque, width, Qt::SolidLine, Qt::FlatCap));
    layer.drawLines(mapped.data(), int(mapped.size()));
  }
  painter.save();
  painter.resetTransform();
  // Multiplied, so an opacity set by the caller still counts: 0.5 with a batch alpha of 0.26 gives
  // 0.13.
  painter.setOpacity(painter.opacity() * color.alphaF());
  painter.drawImage(QPointF(0, 0), scratch);
  painter.restore();
}

}  // namespace

void GraphScene::appendDashes(QLineF edge, std::vector<QLineF>& out) {
  const double dx = edge.x2() - edge.x1(), dy = edge.y2() - edge.y1();
  // An edge of 40 units gives k = 5 and the dashes 0 to 8, 16 to 24 and 32 to 40; one of 20 gives
  // k = 2 and a single dash of 10. The minimum of 1 keeps a very short edge as one whole line.
  const int k = std::max(int(std::floor(std::sqrt(dx * dx + dy * dy) / 8)), 1);
  for (int j = 0; j < k; j += 2) {
    const double t0 = double(j) / k, t1 = std::min(double(j + 1) / k, 1.0);
    out.emplace_back(edge.x1() + dx * t0, edge.y1() + dy * t0, edge.x1() + dx * t1, edge.y1() + dy * t1);
  }
}

std::vector<int> GraphScene::shades(const GraphData& data) {
  const std::size_t n = data.nodes.size();
  std::vector<int> result(n, 0);
  if (n == 0) return result;
  std::vector<int> degrees;
  degrees.reserve(n);
  for (const GraphNode& node : data.nodes) degrees.push_back(node.degree);
  std::sort(degrees.begin(), degrees.end());
  // With 20 nodes this is index 18, the second highest degree; with 10 it is index 9, the highest.
  const std::size_t at90 = std::min(std::size_t(std::floor(double(n) * 0.9)), n - 1);
  // At least 1, so a graph whose degrees are all 0 does not divide by zero.
  const double d90 = std::max(degrees[at90], 1);
  for (std::size_t i = 0; i < n; ++i) {
    // Degrees above d90 stop at shade 3. With d90 = 6, degree 3 gives 0.5 * 3 = 1.5, rounded to
    // shade 2.
    result[i] = int(std::round(std::min(double(data.nodes[i].degree) / d90, 1.0) * 3));
  }
  return result;
}

GraphScene GraphScene::build(const GraphData& data, const std::vector<float>& positions,
                             std::optional<int> focusIndex) {
  GraphScene scene;
  const std::size_t n = data.nodes.size();
  if (n == 0) return scene;
  for (const GraphEdge& edge : data.edges) {
    if (edge.from < 0 || edge.to < 0 || !placed(positions, edge.from) || !placed(positions, edge.to)) continue;
    const QLineF line(at(positions, edge.from), at(positions, edge.to));
    switch (edge.kind) {
      case GraphEdgeKind::relation: appendDashes(line, scene.dashed); break;
      case GraphEdgeKind::link: scene.main.push_back(line); break;
      case GraphEdgeKind::hierarchy: scene.faint.push_back(line); break;
    }
  }
  const std::vector<int> shade = shades(data);
  // From rounded diameter and shade to an index in scene.groups. The index stays valid while the
  // vector grows; a pointer into it would not.
  std::map<std::pair<int, int>, std::size_t> groupOf;
  for (std::size_t i = 0; i < n; ++i) {
    if (!placed(positions, int(i))) continue;
    const double radius = GraphGeometry::nodeRadius(data.nodes[i].inbound, n);
    // Rounding merges nearly equal discs: radius 9.4 and radius 9.6 both give diameter 19.
    const std::pair<int, int> key{int(std::round(2 * radius)), shade[i]};
    auto [found, added] = groupOf.emplace(key, scene.groups.size());
    if (added) scene.groups.push_back({key.first, key.second, {}});
    scene.groups[found->second].centres.push_back(at(positions, int(i)));
    if (data.nodes[i].page.kind == GraphNodeKind::collection) {
      scene.collections.push_back({at(positions, int(i)), radius + 3});
    }
  }
  if (focusIndex && *focusIndex >= 0 && std::size_t(*focusIndex) < n && placed(positions, *focusIndex)) {
    scene.focus = Ring{at(positions, *focusIndex), GraphGeometry::nodeRadius(data.nodes[*focusIndex].inbound, n)};
  }
  return scene;
}

void paintGraphScene(QPainter& painter, const GraphScene& scene, const QTransform& transform, QColor color,
                     double edgeWidth, bool draft) {
  if (scene.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // Qt applies the left factor first: the stored points are relative to the scene centre, so they
  // are moved there before the view transformation.
  const QTransform t = QTransform::fromTranslate(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre) * transform;
  // The points are mapped by hand and the painter itself is not zoomed, so each width and radius
  // below is multiplied by s.
  const double s = GraphGeometry::scaleOf(transform);
  drawLines(painter, scene.faint, t, withAlpha(color, kFaintAlpha), edgeWidth * s, draft);
  drawLines(painter, scene.main, t, withAlpha(color, kMainAlpha), edgeWidth * s, draft);
  drawLines(painter, scene.dashed, t, withAlpha(color, kDashedAlpha), edgeWidth * s, draft);
  std::vector<QPointF> mapped;
  for (const GraphScene::NodeGroup& group : scene.groups) {
    mapped.clear();
    mapped.reserve(group.centres.size());
    for (const QPointF& c : group.centres) mapped.push_back(t.map(c));
    // A point drawn with a round-capped pen is a disc as wide as the pen, so one call draws the
    // whole group. Shade 0 gives alpha 0.38, shade 3 gives 0.98.
    painter.setPen(QPen(withAlpha(color, 0.38 + 0.2 * group.shade), group.diameter * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(mapped.data(), int(mapped.size()));
  }
  painter.setPen(QPen(color, 1.5 * s));
  for (const GraphScene::Ring& ring : scene.collections) {
    painter.drawEllipse(t.map(ring.centre), ring.radius * s, ring.radius * s);
  }
  if (scene.focus) {
    const QPointF c = t.map(scene.focus->centre);
    const double r = scene.focus->radius * s;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(c, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2 * s));
    painter.drawEllipse(c, (scene.focus->radius + 5) * s, (scene.focus->radius + 5) * s);
  }
  painter.restore();
}

std::vector<int> graphLabelNodes(const GraphLabelInputs& in) {
  std::vector<int> list;
  if (!in.data || !in.positions) return list;
  const int n = int(in.data->nodes.size());
  if (n == 0) return list;
  const double s = GraphGeometry::scaleOf(in.transform);
  const QTransform t = QTransform::fromTranslate(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre) * in.transform;
  if (s >= kLabelMinScale) {
    const double left = -kVisibleMargin, top = -kVisibleMargin;
    const double right = in.size.width() + kVisibleMargin, bottom = in.size.height() + kVisibleMargin;
    for (int i = 0; i < n && list.size() < kMaxLabels; ++i) {
      if (!placed(*in.positions, i)) continue;
      const QPointF p = t.map(at(*in.positions, i));
      if (p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom) list.push_back(i);
    }
  }
  // These skip the limit and the visibility test, so the list can reach 163 entries. The search
  // keeps a node that is already listed, or fills two of these roles, from being labelled twice.
  for (const std::optional<int>& forced : {in.focusIndex, in.selectedIndex, in.hoveredIndex}) {
    if (!forced || *forced < 0 || *forced >= n || !placed(*in.positions, *forced)) continue;
    if (std::find(list.begin(), list.end(), *forced) == list.end()) list.push_back(*forced);
  }
  return list;
}

void paintGraphLabels(QPainter& painter, const GraphLabelInputs& in) {
  const std::vector<int> nodes = graphLabelNodes(in);
  const bool ring = in.data && in.positions && in.selectedIndex && *in.selectedIndex >= 0 &&
                    std::size_t(*in.selectedIndex) < in.data->nodes.size() && placed(*in.positions, *in.selectedIndex);
  // Past this line data and positions are known to be set: graphLabelNodes returns an empty list
  // without them, and ring tests both.
  if (nodes.empty() && !ring) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(in.font);
  const double s = GraphGeometry::scaleOf(in.transform);
  const std::size_t n = in.data->nodes.size();
  const QTransform t = QTransform::fromTranslate(GraphGeometry::kSceneCentre, GraphGeometry::kSceneCentre) * in.transform;
  const QColor backdrop = withAlpha(in.backdropColor, 0.82);
  for (int i : nodes) {
    const QString title = QString::fromStdString(in.data->nodes[i].page.title).trimmed();
    if (title.isEmpty()) continue;
    const CachedLabel& label = labelFor(title, in.font, in.direction);
    const QPointF p = t.map(at(*in.positions, i));
    const double r = GraphGeometry::nodeRadius(in.data->nodes[i].inbound, n);
    const bool focus = in.focusIndex && *in.focusIndex == i;
    const double x = p.x() - label.size.width() / 2;
    // The focus has a ring 5 scene units outside its disc, so its label starts lower: with r = 10
    // and s = 2 it is 36 canvas units below the centre instead of 24.
    const double y = p.y() + r * s + (focus ? s * 5 + 6 : 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backdrop);
    painter.drawRoundedRect(QRectF(x - 2, y - 2, label.size.width() + 4, label.size.height() + 4), 3, 3);
    painter.setPen(in.textColor);
    painter.drawStaticText(QPointF(x, y), label.text);
  }
  if (ring) {
    const int i = *in.selectedIndex;
    const QPointF p = t.map(at(*in.positions, i));
    // The minimum keeps the ring readable when zoomed out: a node of radius 5 at scale 0.2 would
    // get 7 and gets 12; at scale 2 it gets 16.
    const double r = std::max(GraphGeometry::nodeRadius(in.data->nodes[i].inbound, n) * s + 6, 12.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(in.ringColor, 2.5));
    painter.drawEllipse(p, r, r);
  }
  painter.restore();
}

// Can read 601, since labelFor checks the limit before it adds an entry.
std::size_t graphLabelCacheSize() { return labelCache().entries.size(); }

}  // namespace vellumo
