/*
 * Opens a popover as a route on the overlay host: the route covers the barrier role and the
 * surface inside it is the visible panel. An animation drives reveal(), whose two values go to the
 * surface as a mask height and a content opacity. Placement is separate from that: place() runs
 * when the route is resized or when the content asks for a new layout. Closing goes through the
 * host, by finish() with a result or by removal without one.
 */
#include "kits/tessary/ui/ty_anchored_popover_route.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {
constexpr double kRadius = 8;
}

TyPopoverSurface::TyPopoverSurface(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  content->setParent(this);
  setAccessibleRole(this, QAccessible::Pane);
  // A press on the panel that no control inside takes (a label, a tile that
  // acts on release) stays on the panel: only a press outside it closes.
  setAttribute(Qt::WA_NoMousePropagation);
}

void TyPopoverSurface::setReveal(double heightFactor, double opacity) {
  heightFactor_ = heightFactor;
  opacity_ = opacity;
  auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect());
  // The effect exists only while the content is partly transparent. Passing null at full opacity
  // makes Qt delete it, so the content is then painted directly again.
  if (opacity < 1) {
    if (!effect) content_->setGraphicsEffect(effect = new QGraphicsOpacityEffect(content_));
    effect->setOpacity(opacity);
  } else if (effect) {
    content_->setGraphicsEffect(nullptr);
  }
  // Clipped to the unrolled part, from the top edge.
  const int visible = int(std::ceil(height() * heightFactor));
  // At least one row stays in the mask, because Qt takes an empty region as no mask and would show
  // the whole panel at factor 0. A height of 300 at factor 0.5 shows the top 150 rows.
  setMask(QRegion(0, 0, width(), std::max(1, visible)));
  update();
}

bool TyPopoverSurface::event(QEvent* event) {
  // The content asks for another size: the panel grows or shrinks with it,
  // within the popover's bounds.
  if (event->type() == QEvent::LayoutRequest) {
    // The cast gives null for a surface whose parent is not a popover route, and then nothing is
    // placed.
    if (auto* route = dynamic_cast<TyAnchoredPopoverRoute*>(parentWidget())) route->place();
  }
  return QWidget::event(event);
}

void TyPopoverSurface::resizeEvent(QResizeEvent*) {
  // One pixel is left free on each side for the outline that paintEvent draws.
  content_->setGeometry(rect().adjusted(1, 1, -1, -1));
  // The mask was cut for the old height, so it is cut again at the current factor.
  setReveal(heightFactor_, opacity_);
}

void TyPopoverSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  TyPaint::roundedFill(p, QRectF(rect()), kRadius, t.background);
  TyPaint::roundedStroke(p, QRectF(rect()), kRadius, t.text.withAlpha(0.14), 1);
}

std::pair<double, double> TyAnchoredPopoverRoute::reveal(double t) {
  // Exact ones at the end, so setReveal() drops the opacity effect and the mask covers the full
  // height.
  if (t >= 1) return {1, 1};
  // The opacity runs through its curve in the first 0.6 of the time, 150 of the 250 ms, while the
  // height uses all of it. At t = 0.3 the fade is at the midpoint of its input, 0.5.
  return {CubicBezier{0.05, 0.7, 0.1, 1.0}.transform(t), CubicBezier::easeOut().transform(std::min(t / 0.6, 1.0))};
}

TyAnchoredPopoverRoute::TyAnchoredPopoverRoute(QWidget* content, QRectF anchor, double width, double maxHeight)
    : layout_{anchor, TyPopoverPlacement::below, width, maxHeight} {
  setObjectName(QStringLiteral("ty-anchored-popover"));
  setFocusPolicy(Qt::ClickFocus);
  surface_ = new TyPopoverSurface(content, this);
}

TyAnchoredPopoverRoute* TyAnchoredPopoverRoute::open(QWidget* opener, QWidget* content, double width, double maxHeight,
                                           const QString& label, std::function<void(const QVariant&)> done) {
  return openAt(opener, QRectF(QPointF(opener->mapToGlobal(QPoint(0, 0))), QSizeF(opener->size())), content, width,
                maxHeight, label, std::move(done));
}

TyAnchoredPopoverRoute* TyAnchoredPopoverRoute::openAt(QWidget* opener, QRectF globalAnchor, QWidget* content, double width,
                                             double maxHeight, const QString& label,
                                             std::function<void(const QVariant&)> done) {
  // Mapping to the window only shifts the origin, so the anchor's size is carried over as it is.
  const QPointF topLeft = opener->window()->mapFromGlobal(globalAnchor.topLeft());
  const QRectF anchor(topLeft, globalAnchor.size());
  auto* route = new TyAnchoredPopoverRoute(content, anchor, width, maxHeight);
  setAccessibleLabel(route->surface_, label);
  const bool reduced = FwMotion::isReducedFor(opener);
  route->anim_ = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
  route->anim_->setOnTick([route](double t) {
    const auto [h, o] = reveal(t);
    route->surface_->setReveal(h, o);
  });
  OverlayHost::of(opener)->push(opener, route, std::move(done));
  // Sets the starting state, since a new surface counts as fully revealed and could otherwise show
  // whole before the first tick.
  route->surface_->setReveal(reduced ? 1 : 0, reduced ? 1 : 0);
  // Linear, because reveal() applies the curves itself; another curve here would bend both of them
  // twice.
  route->anim_->start(std::chrono::milliseconds(kRevealMs), CubicBezier::linear(), reduced);
  return route;
}

void TyAnchoredPopoverRoute::finish(const QVariant& result) {
  // pop() takes no route, so it is called only while this one is current. With another route on
  // top, or no host as parent, the call does nothing.
  if (auto* host = dynamic_cast<OverlayHost*>(parentWidget()); host && host->isCurrent(this)) host->pop(result);
}

void TyAnchoredPopoverRoute::place() {
  const QSizeF overlay(size());
  const auto c = layout_.childConstraints(overlay);
  QWidget* content = surface_->content();
  const int w = int(c.maxWidth);
  // The outline takes 2 of the width and 2 of the height: at a width of 480 the content is
  // measured at 478, and a content height of 200 gives a panel of 202.
  int h = content->hasHeightForWidth() ? content->heightForWidth(w - 2) : content->sizeHint().height();
  h = std::max(h, content->minimumHeight());
  // The limit is applied last, so it wins even over the content's own minimum height.
  h = std::min(int(c.maxHeight), h + 2);
  const QPointF at = layout_.childPosition(overlay, QSizeF(w, h));
  surface_->setGeometry(QRect(at.toPoint(), QSize(w, h)));
}

void TyAnchoredPopoverRoute::resizeEvent(QResizeEvent*) { place(); }

void TyAnchoredPopoverRoute::mousePressEvent(QMouseEvent*) {
  // The see-through barrier: a click outside the panel closes it.
  if (auto* host = dynamic_cast<OverlayHost*>(parentWidget())) host->removeRoute(this);
}

void TyAnchoredPopoverRoute::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Removes this very route rather than popping the current one, and passes no result, as a
    // press on the barrier does.
    if (auto* host = dynamic_cast<OverlayHost*>(parentWidget())) host->removeRoute(this);
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace vellumo::kits
