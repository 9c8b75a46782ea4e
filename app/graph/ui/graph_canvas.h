// GraphCanvas: the surface a laid-out graph is shown on. The map screen
// shows it full size and interactive (drag to pan, wheel and pinch to zoom,
// twist to rotate, fling, tap, double tap, hover); the inspector's local
// map shows it small and static. The scene (edges and discs) is drawn once
// per change of the graph, the zoom step or the theme into a layer that
// panning only moves; labels and the selection ring are drawn on top in
// canvas coordinates on every frame.
//
//   GraphCanvasInputs in;
//   in.data = state.data; in.positions = state.positions;
//   in.onNodeTap = [](int i) { ... };
//   canvas->setInputs(std::move(in));
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "graph/graph_state.h"
#include "graph/ui/graph_painter.h"
#include "graph/ui/graph_view.h"

namespace vellumo {

class GraphCanvas;
class PendingTimer;
class TimerSource;

struct GraphCanvasInputs {
  SharedGraphData data = std::make_shared<const GraphData>();
  LayoutPositions positions;
  QString semanticLabel;
  bool interactive = true;
  bool wheelZoom = true;
  bool followLayout = true;
  std::optional<int> selectedIndex;
  std::optional<int> focusIndex;
  std::function<void(int)> onNodeTap;
  std::function<void()> onBackgroundTap;       // none: a tap beside every node does nothing
  std::function<void(int)> onNodeDoubleTap;    // none: every tap is a tap at once
  std::function<void(std::optional<int>)> onHover;

  // The graph, positions and focus of a map state, with `label` read out;
  // static, hovering changes nothing, no other callbacks.
  static GraphCanvasInputs of(const GraphState& state, QString label);
};

// The handle through which a canvas's owner asks for a fit.
class GraphCanvasController {
 public:
  GraphCanvasController() = default;
  GraphCanvasController(const GraphCanvasController&) = delete;
  GraphCanvasController& operator=(const GraphCanvasController&) = delete;
  // The attached canvas forgets it.
  ~GraphCanvasController();
  // Fits the graph into the view again and follows the layout again.
  void fit();
  GraphCanvas* attached() const { return canvas_; }

 private:
  friend class GraphCanvas;
  QPointer<GraphCanvas> canvas_;
};

class GraphCanvas final : public QWidget {
 public:
  static constexpr int kDoubleTapMs = 300;
  // A press that moves less than this is a tap, not a drag.
  static constexpr double kTapSlop = 4;
  // How long after the last layout frame or zoom step the scene is drawn in full.
  static constexpr int kSharpenMs = 200;

  // `timers` runs the double-tap window; it must outlive the canvas.
  explicit GraphCanvas(TimerSource& timers, QWidget* parent = nullptr);
  ~GraphCanvas() override;

  void setInputs(GraphCanvasInputs inputs);
  const GraphCanvasInputs& inputs() const { return in_; }
  // Attaches to `controller` (detaching from the previous one); none detaches.
  void setController(GraphCanvasController* controller);

  void fit(bool resetUserMoved = false);
  const GraphView& view() const { return view_; }
  GraphView& view() { return view_; }
  std::optional<int> nodeAt(QPointF point) const { return view_.nodeAt(point); }
  std::optional<int> hoveredIndex() const { return hovered_; }
  int zoomLevel() const { return zoomLevel_; }
  // A tap at a canvas point, as a release without a drag gives.
  void tapAt(QPointF point);
  // How many times the scene layer was drawn anew (panning keeps it).
  int sceneRenders() const { return sceneRenders_; }
  bool flinging() const { return fling_.isActive(); }

  friend class GraphCanvasController;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void scheduleFit();
  void transformChanged();
  void setHovered(std::optional<int> index);
  void stopFling();
  void flingTick();
  void ensureScene();
  void renderLayer(const QTransform& transform, bool draft);
  // Whether the layer, drawn for another transformation, still covers the
  // canvas when stretched to the current one.
  bool layerCovers(const QTransform& toCanvas) const;

  TimerSource& timers_;
  GraphCanvasInputs in_;
  GraphView view_;
  GraphCanvasController* controller_ = nullptr;
  int zoomLevel_ = 0;
  std::optional<int> hovered_;
  std::optional<int> pendingTap_;
  std::unique_ptr<PendingTimer> doubleTapTimer_;
  bool fitScheduled_ = false;
  // Pointer gesture.
  std::optional<QPointF> pressAt_;
  bool dragging_ = false;
  QPointF lastMove_;
  QPointF velocity_;
  QElapsedTimer moveClock_;
  // Native pinch and rotation.
  double nativeScale_ = 1, nativeRotation_ = 0;
  // Fling.
  QTimer fling_;
  QElapsedTimer flingClock_;
  GraphView::Fling flingStart_;
  double flingTravelled_ = 0;
  // The drawn scene and its layer.
  std::optional<GraphScene> scene_;
  QPixmap layer_;
  QTransform layerTransform_;
  QPointF layerOffset_;
  bool layerValid_ = false;
  bool layerDraft_ = false;
  // The layout is moving the nodes: pictures are drafts until it calms down.
  bool moving_ = false;
  // Draws the layer again in full once zooming or the layout pauses.
  QTimer sharpen_;
  int sceneRenders_ = 0;
};

}  // namespace vellumo
