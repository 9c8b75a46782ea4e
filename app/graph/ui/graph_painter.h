// The two painters of the map canvas. GraphScene is the scene's drawing
// prepared once per change of the graph, its positions or its focus: the
// edges sorted into three batches (hierarchy faint, links, relations as
// dashes), the nodes grouped by disc size and shade so that thousands of
// nodes cost a handful of draw calls. paintGraphScene draws it through the
// view transformation; paintGraphLabels draws, in canvas coordinates, the
// titles of the visible nodes on small backdrops and the selection ring.
#pragma once

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTransform>

#include <optional>
#include <vector>

#include "graph/graph_data.h"

class QPainter;

namespace vellumo {

struct GraphScene {
  struct NodeGroup {
    int diameter = 0;  // scene units, rounded
    int shade = 0;     // 0..3: how connected the nodes are against the rest
    std::vector<QPointF> centres;
  };
  struct Ring {
    QPointF centre;
    double radius = 0;
  };
  // Segments relative to the scene centre.
  std::vector<QLineF> faint, main, dashed;
  std::vector<NodeGroup> groups;  // in the order first met
  std::vector<Ring> collections;  // drawn at radius + 3
  std::optional<Ring> focus;      // at the node's radius

  static GraphScene build(const GraphData& data, const std::vector<float>& positions, std::optional<int> focusIndex);
  bool empty() const { return groups.empty(); }
  // The dashes of a relation edge: pieces of about 8 units, every other
  // one drawn; an edge shorter than 16 units is one piece.
  static void appendDashes(QLineF edge, std::vector<QLineF>& out);
  // 0..3 for each node: its degree against the 90th percentile's.
  static std::vector<int> shades(const GraphData& data);
};

// Draws the scene through `transform` (scene to device) in `color`, edges
// `edgeWidth` scene units thick. A draft draws the edges without smoothing,
// several times faster, for pictures that are replaced within moments (the
// frames of a running layout).
void paintGraphScene(QPainter& painter, const GraphScene& scene, const QTransform& transform, QColor color,
                     double edgeWidth, bool draft = false);

struct GraphLabelInputs {
  const GraphData* data = nullptr;
  const std::vector<float>* positions = nullptr;
  QTransform transform;
  QSizeF size;
  QFont font;
  QColor textColor, backdropColor, ringColor;
  std::optional<int> selectedIndex, focusIndex, hoveredIndex;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The nodes that get a label, in drawing order: from scale 0.6 up the first
// 160 visible ones in node order, then the focus, selected and hovered
// nodes at any scale.
std::vector<int> graphLabelNodes(const GraphLabelInputs& in);
void paintGraphLabels(QPainter& painter, const GraphLabelInputs& in);
// The laid-out labels kept across frames (emptied beyond 600).
std::size_t graphLabelCacheSize();

}  // namespace vellumo
