/*
 * Shows the graph in two stages: the scene is painted into a layer larger than the widget, and
 * each paint maps that layer through the current view, then draws the labels straight onto the
 * canvas. Mouse, wheel, native gestures and the fling change view_ and then call
 * transformChanged(), which asks for a repaint and, when scale or rotation no longer match the
 * layer, starts the sharpen_ timer for a full redraw. setInputs() drops the scene when data,
 * positions or focus change, and paintEvent() builds it again on demand.
 */
#include "graph/ui/graph_canvas.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {
// How far the scene layer reaches beyond each side of the canvas, so that
// panning within it only moves the layer.
constexpr int kLayerMargin = 384;
constexpr int kFlingTickMs = 16;
constexpr double kFlingStopSpeed = 5;
// The points a wheel notch (120 eighths of a degree) scrolls by.
constexpr double kNotchPoints = 100;
// The zoom factor is exp(-d / 300), so one notch of 100 points scales by about 1.40 inwards or
// 0.72 outwards, and equal scrolling both ways cancels out.
constexpr double kWheelDivisor = 300;

// Leaves the translation out, so transforms that differ by a pan alone compare equal; the
// comparison is exact, without a tolerance.
bool sameLinearPart(const QTransform& a, const QTransform& b) {
  return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22();
}
}  // namespace

GraphCanvasInputs GraphCanvasInputs::of(const GraphState& state, QString label) {
  GraphCanvasInputs in;
  in.data = state.data;
  in.positions = state.positions;
  in.semanticLabel = std::move(label);
  // Turns off drags, the wheel and native gestures; the hover and tap handlers do not look at it.
  in.interactive = false;
  in.wheelZoom = false;
  in.focusIndex = state.focusIndex;
  in.onHover = [](std::optional<int>) {};
  return in;
}

GraphCanvasController::~GraphCanvasController() {
  if (canvas_ && canvas_->controller_ == this) canvas_->controller_ = nullptr;
}

void GraphCanvasController::fit() {
  if (canvas_) canvas_->fit(true);
}

GraphCanvas::GraphCanvas(TimerSource& timers, QWidget* parent) : QWidget(parent), timers_(timers) {
  setObjectName(QStringLiteral("map-graph"));
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  setFocusPolicy(Qt::ClickFocus);
  fling_.setInterval(kFlingTickMs);
  connect(&fling_, &QTimer::timeout, this, [this] { flingTick(); });
  sharpen_.setSingleShot(true);
  sharpen_.setInterval(kSharpenMs);
  connect(&sharpen_, &QTimer::timeout, this, [this] {
    // From here on the next renderLayer() is a full one. A layer that is already sharp and still
    // matches the view's scale and rotation is kept.
    moving_ = false;
    if (!layerValid_ || layerDraft_ || !sameLinearPart(view_.transform(), layerTransform_)) {
      layerValid_ = false;
      update();
    }
  });
  kits::FwText::follow(this, this, [this] {
    layerValid_ = false;
    update();
  });
}

GraphCanvas::~GraphCanvas() {
  // The controller may have been given to another canvas meanwhile, and that link must stay.
  if (controller_ && controller_->canvas_ == this) controller_->canvas_ = nullptr;
  doubleTapTimer_.reset();
}

void GraphCanvas::setController(GraphCanvasController* controller) {
  if (controller == controller_) return;
  if (controller_ && controller_->canvas_ == this) controller_->canvas_ = nullptr;
  controller_ = controller;
  if (controller_) controller_->canvas_ = this;
}

void GraphCanvas::setInputs(GraphCanvasInputs inputs) {
  // These comparisons must come before the move into in_. Data also counts as the same when a
  // different object has equal contents, while positions are compared by pointer.
  const bool hadPositions = in_.positions != nullptr;
  const bool samePositions = inputs.positions == in_.positions;
  const bool sameData = inputs.data == in_.data || (inputs.data && in_.data && *inputs.data == *in_.data);
  const bool focusChanged = inputs.focusIndex != in_.focusIndex;
  in_ = std::move(inputs);
  setAccessibleName(in_.semanticLabel);
  view_.setGraph(in_.data, in_.positions);
  if (!samePositions || !sameData || focusChanged) {
    scene_.reset();
    layerValid_ = false;
    // A new frame of the same graph: more are likely to follow.
    if (hadPositions && sameData && !samePositions) {
      moving_ = true;
      sharpen_.start();
    }
  }
  if (!(samePositions && sameData)) {
    // Both hold node indices, which could point at another node in the new data.
    if (!sameData) {
      hovered_.reset();
      pendingTap_.reset();
    }
    // A view the user has moved is left alone. Otherwise the graph is fitted again, except when
    // only the positions changed and followLayout is off; the first positions are fitted either
    // way.
    const bool onlyPositions = hadPositions && sameData;
    if (!view_.userMoved() && !(onlyPositions && !in_.followLayout)) scheduleFit();
  }
  update();
}

void GraphCanvas::scheduleFit() {
  if (fitScheduled_) return;
  fitScheduled_ = true;
  // Several requests before the timer fires make one fit. With `this` as the context, the call is
  // dropped if the canvas is destroyed first.
  QTimer::singleShot(0, this, [this] {
    fitScheduled_ = false;
    fit(false);
  });
}

void GraphCanvas::fit(bool resetUserMoved) {
  // A fling still running would pan the fitted view away again.
  stopFling();
  view_.setViewport(size());
  if (view_.fit(resetUserMoved)) transformChanged();
}

void GraphCanvas::transformChanged() {
  const int level = GraphGeometry::zoomLevelOf(view_.scale());
  if (view_.scale() > 0 && level != zoomLevel_) zoomLevel_ = level;
  // A zoom or twist stretches the layer for now (a layer that no longer
  // covers the canvas is drawn as a draft); it is drawn anew in full, with
  // the edge width of the new zoom step, once the movement pauses.
  if (!sameLinearPart(view_.transform(), layerTransform_)) {
    moving_ = true;
    sharpen_.start();
  }
  update();
}

void GraphCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSizeF previous = view_.viewport();
  if (QSizeF(size()) == previous) return;
  view_.setViewport(size());
  layerValid_ = false;
  // With no usable size before, there was no view worth keeping, so even a moved one is fitted.
  if (!(previous.width() > 0 && previous.height() > 0) || !view_.userMoved()) scheduleFit();
}

void GraphCanvas::setHovered(std::optional<int> index) {
  // Mouse moves arrive constantly; this keeps onHover to real changes of the node.
  if (index == hovered_) return;
  hovered_ = index;
  if (hovered_) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
  update();
  if (in_.onHover) in_.onHover(hovered_);
}

// The first tap on a node is reported at once, without waiting for a second. Where double taps are
// wanted, the next tap on the same node within kDoubleTapMs is reported as a double tap instead of
// a tap: A, B, B gives tap A, tap B, double tap B.
void GraphCanvas::tapAt(QPointF point) {
  const std::optional<int> hit = nodeAt(point);
  if (!hit) {
    pendingTap_.reset();
    doubleTapTimer_.reset();
    if (in_.onBackgroundTap) in_.onBackgroundTap();
    return;
  }
  if (in_.onNodeDoubleTap && pendingTap_ == hit) {
    doubleTapTimer_.reset();
    pendingTap_.reset();
    // Called through a copy, since the callback may lead to setInputs(), which replaces in_ and
    // the function stored there.
    const auto callback = in_.onNodeDoubleTap;
    callback(*hit);
    return;
  }
  if (in_.onNodeDoubleTap) {
    pendingTap_ = hit;
    QPointer<GraphCanvas> self = this;
    doubleTapTimer_ = timers_.start(std::chrono::milliseconds(kDoubleTapMs), [self] {
      if (self) self->pendingTap_.reset();
    });
  }
  if (in_.onNodeTap) {
    const auto callback = in_.onNodeTap;
    callback(*hit);
  }
}

void GraphCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  stopFling();
  pressAt_ = event->position();
  dragging_ = false;
  lastMove_ = event->position();
  velocity_ = {};
  moveClock_.start();
  event->accept();
}

void GraphCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  // The button state is checked as well, so a press whose release never arrived does not turn
  // later hovering into a drag.
  if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) {
    setHovered(nodeAt(pos));
    return;
  }
  if (!in_.interactive) return;
  if (!dragging_) {
    if (QLineF(*pressAt_, pos).length() < kTapSlop) return;
    dragging_ = true;
    // Begun at the press point rather than here, so that the first update also covers the slop
    // already travelled.
    view_.beginGesture(*pressAt_, 1);
  }
  // At least 1 ms, as two moves within the same millisecond would divide by zero. A step of 8
  // points in 16 ms is 500 points per second; from rest the smoothed velocity becomes 350, and
  // after a second such step 455.
  const double seconds = std::max(double(moveClock_.restart()) / 1000.0, 0.001);
  const QPointF step = (pos - lastMove_) / seconds;
  // Smoothed, so that a last tiny move does not decide the fling.
  velocity_ = velocity_ * 0.3 + step * 0.7;
  lastMove_ = pos;
  view_.updateGesture(pos, 1, 0, 1);
  transformChanged();
}

void GraphCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  pressAt_.reset();
  if (!dragging_) {
    tapAt(event->position());
    return;
  }
  dragging_ = false;
  // A pause before letting go ends the movement.
  const QPointF velocity = moveClock_.elapsed() > 80 ? QPointF() : velocity_;
  if (const auto fling = view_.endGesture(velocity)) {
    flingStart_ = *fling;
    flingTravelled_ = 0;
    flingClock_.start();
    fling_.start();
  }
}

void GraphCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: the release reports the tap that
  // completes the double tap.
  mousePressEvent(event);
}

void GraphCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(std::nullopt);
}

void GraphCanvas::wheelEvent(QWheelEvent* event) {
  if (!in_.interactive || !in_.wheelZoom) {
    // An ignored wheel event goes on to the parent widget, which can scroll with it.
    event->ignore();
    return;
  }
  event->accept();
  QPointF delta = event->pixelDelta();
  if (delta.isNull()) delta = QPointF(event->angleDelta()) / 120.0 * kNotchPoints;
  // Scrolling down (a negative angle in Qt) zooms out.
  const double d = delta.y() != 0 ? -delta.y() : -delta.x();
  // Events without a delta are accepted but must not stop a running fling.
  if (d == 0) return;
  stopFling();
  view_.zoomAt(event->position(), std::exp(-d / kWheelDivisor));
  transformChanged();
}

bool GraphCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture && in_.interactive) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPointF pos = gesture->position();
    switch (gesture->gestureType()) {
      case Qt::BeginNativeGesture:
        stopFling();
        nativeScale_ = 1;
        nativeRotation_ = 0;
        view_.beginGesture(pos, 2);
        return true;
      case Qt::ZoomNativeGesture:
        if (!view_.inGesture()) view_.beginGesture(pos, 2);
        // Each event carries only an increment, while updateGesture() is given the total: two
        // events of 0.1 make 1.21. Zoom and rotation each pass the other's total along, so neither
        // undoes the other.
        nativeScale_ *= 1 + gesture->value();
        view_.updateGesture(pos, nativeScale_, nativeRotation_, 2);
        transformChanged();
        return true;
      case Qt::RotateNativeGesture:
        if (!view_.inGesture()) view_.beginGesture(pos, 2);
        nativeRotation_ += gesture->value() * std::numbers::pi / 180.0;
        view_.updateGesture(pos, nativeScale_, nativeRotation_, 2);
        transformChanged();
        return true;
      case Qt::EndNativeGesture:
        view_.endGesture({});
        return true;
      default:
        break;
    }
  }
  return QWidget::event(event);
}

void GraphCanvas::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The theme's text colour is baked into the layer's pixels.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) layerValid_ = false;
}

void GraphCanvas::stopFling() { fling_.stop(); }

// The distance is computed from the time since the start and only the part not yet panned is
// applied, so late or lost ticks do not change how far the fling goes.
void GraphCanvas::flingTick() {
  const double seconds = double(flingClock_.elapsed()) / 1000.0;
  const double travelled = flingDistance(flingStart_.speed, seconds);
  const double d = travelled - flingTravelled_;
  flingTravelled_ = travelled;
  view_.panBy(flingStart_.direction * d);
  transformChanged();
  if (flingSpeed(flingStart_.speed, seconds) < kFlingStopSpeed) fling_.stop();
}

// The scene does not depend on the view's transform, so it is reused through pans and zooms until
// setInputs() resets it.
void GraphCanvas::ensureScene() {
  if (scene_) return;
  if (!in_.positions || !in_.data) {
    scene_ = GraphScene{};
    return;
  }
  scene_ = GraphScene::build(*in_.data, *in_.positions, in_.focusIndex);
}

void GraphCanvas::renderLayer(const QTransform& transform, bool draft) {
  const qreal ratio = devicePixelRatioF();
  // A canvas of 800 x 600 gets a layer of 1568 x 1368 points, which is 3136 x 2736 pixels at a
  // ratio of 2.
  const QSize logical(width() + 2 * kLayerMargin, height() + 2 * kLayerMargin);
  if (layer_.size() != logical * ratio) layer_ = QPixmap(logical * ratio);
  layer_.setDevicePixelRatio(ratio);
  layer_.fill(Qt::transparent);
  QPainter painter(&layer_);
  // The left factor applies first: the scene is placed as on the canvas, then moved by the margin,
  // so the canvas origin lies at (384, 384) in the layer.
  const QTransform shifted = transform * QTransform::fromTranslate(kLayerMargin, kLayerMargin);
  paintGraphScene(painter, *scene_, shifted, kits::FwTheme::of(this).text.toQColor(), std::ldexp(1.0, -zoomLevel_),
                  draft);
  layerTransform_ = transform;
  layerValid_ = true;
  layerDraft_ = draft;
  ++sceneRenders_;
}

// The mapped layer is a convex quadrilateral, so having the canvas's four corners inside means all
// of it is covered. At unchanged scale and rotation a pan of 300 points passes and one of 400 does
// not.
bool GraphCanvas::layerCovers(const QTransform& toCanvas) const {
  if (layer_.isNull()) return false;
  const QSizeF logical = layer_.deviceIndependentSize();
  const QPolygonF corners = toCanvas.map(QPolygonF(QRectF(QPointF(0, 0), logical)));
  return corners.containsPoint(QPointF(0, 0), Qt::OddEvenFill) &&
         corners.containsPoint(QPointF(width(), 0), Qt::OddEvenFill) &&
         corners.containsPoint(QPointF(0, height()), Qt::OddEvenFill) &&
         corners.containsPoint(QPointF(width(), height()), Qt::OddEvenFill);
}

void GraphCanvas::paintEvent(QPaintEvent*) {
  if (!in_.positions || !in_.data || in_.data->nodes.empty()) return;
  ensureScene();
  const QTransform& t = view_.transform();
  // Layer pixels to canvas points: back out of the layer's margin and its
  // transformation, then through the current one.
  const auto toCanvas = [&] {
    bool invertible = false;
    const QTransform back = layerTransform_.inverted(&invertible);
    return std::make_pair(QTransform::fromTranslate(-kLayerMargin, -kLayerMargin) * back * t, invertible);
  };
  auto [mapping, invertible] = toCanvas();
  if (!layerValid_ || !invertible || !layerCovers(mapping)) {
    renderLayer(t, moving_);
    // The layer now matches the current transform, so the two cancel out and only the margin is
    // left to undo.
    mapping = QTransform::fromTranslate(-kLayerMargin, -kLayerMargin);
  }
  QPainter painter(this);
  const bool stretched = !sameLinearPart(t, layerTransform_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, stretched);
  painter.setTransform(mapping);
  painter.drawPixmap(QPointF(0, 0), layer_);
  // The labels are painted in canvas coordinates and get the transform as an input, so they must
  // not also go through the layer's mapping.
  painter.resetTransform();
  const kits::FwTheme theme = kits::FwTheme::of(this);
  GraphLabelInputs labels;
  labels.data = in_.data.get();
  labels.positions = in_.positions.get();
  labels.transform = t;
  labels.size = size();
  labels.font = kits::FwText::caption(this).font();
  labels.textColor = theme.text.toQColor();
  labels.backdropColor = theme.background.toQColor();
  labels.ringColor = theme.text.toQColor();
  labels.selectedIndex = in_.selectedIndex;
  labels.focusIndex = in_.focusIndex;
  labels.hoveredIndex = hovered_;
  labels.direction = layoutDirection();
  paintGraphLabels(painter, labels);
}

}  // namespace vellumo
