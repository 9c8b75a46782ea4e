/*
 * Paints an overlay thumb for one axis of a scroll area and turns drags and presses on it into
 * moves of the area's own QScrollBar. That bar holds the range, page and value, so the thumb is
 * computed from it afresh and no scroll position is stored here. A value change sets full opacity
 * and starts an idle wait, after which the fade animation lowers the opacity again. The opacity
 * also decides whether the widget takes mouse events, and a drag in progress keeps the wait from
 * starting.
 */
#include "kits/tessary/ui/ty_scrollbar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {
using R = TyScrollbarRules;
// Size of the widget across the scroll direction. The thumb is drawn from 0, so the margin part
// stays empty on the outer side.
constexpr double kCross = R::kThickness + R::kEdgeMargin;
}  // namespace

// Both bars are children of the area, which deletes them. Call this once per area: a second call
// would stack two more bars on it.
void TyScrollbar::decorate(QAbstractScrollArea* area) {
  new TyScrollbar(area, Qt::Vertical);
  new TyScrollbar(area, Qt::Horizontal);
}

TyScrollbar::TyScrollbar(QAbstractScrollArea* area, Qt::Orientation orientation)
    : QWidget(area),
      area_(area),
      orientation_(orientation),
      controller_(orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar()),
      fade_(std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers())) {
  setObjectName(orientation == Qt::Vertical ? QStringLiteral("ty-scrollbar-vertical")
                                            : QStringLiteral("ty-scrollbar-horizontal"));
  // The area's own bar stays the controller; only this one shows.
  if (orientation == Qt::Vertical) area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  else area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAccessibleRole(this, QAccessible::ScrollBar);
  setAccessibleFlags(this, {.hidden = true});
  // The tick value is the progress of the fade, so 0.25 gives an opacity of 0.75.
  fade_->setOnTick([this](double v) { setOpacity(1 - v); });
  connect(controller_, &QScrollBar::valueChanged, this, [this] { reveal(); });
  connect(controller_, &QScrollBar::rangeChanged, this, [this] { update(); });
  area->installEventFilter(this);
  area->viewport()->installEventFilter(this);
  place();
  raise();
  show();
}

TyScrollbar::~TyScrollbar() = default;

double TyScrollbar::track() const { return orientation_ == Qt::Vertical ? height() : width(); }

double TyScrollbar::along(const QPointF& p) const { return orientation_ == Qt::Vertical ? p.y() : p.x(); }

std::optional<QRectF> TyScrollbar::thumbRect() const {
  const auto t = R::thumb(track(), controller_->minimum(), controller_->maximum(), controller_->pageStep(),
                          controller_->value());
  if (!t) return std::nullopt;
  if (orientation_ == Qt::Vertical) return QRectF(0, t->start, R::kThickness, t->length);
  return QRectF(t->start, 0, t->length, R::kThickness);
}

void TyScrollbar::place() {
  QAbstractScrollArea* area = this->area();
  if (area == nullptr) return;
  const QRect v = area->viewport()->geometry();
  // At the area's edge, also when margins keep the viewport off it (a page
  // whose text column is centred).
  const int right = area->contentsRect().right();
  // QRect's right and bottom are the last pixel inside, hence the + 1. With a thickness of 8 and a
  // margin of 2, a right of 199 puts the widget at x 190, 10 wide, and the thumb covers 190 to
  // 197.
  if (orientation_ == Qt::Vertical) setGeometry(right + 1 - int(kCross), v.top(), int(kCross), v.height());
  else setGeometry(v.left(), v.bottom() + 1 - int(kCross), v.width(), int(kCross));
}

void TyScrollbar::reveal() {
  // A fade still running is stopped first, or its next tick would lower the opacity just set.
  // During a drag no wait begins here; mouseReleaseEvent starts it.
  fade_->stop();
  setOpacity(1);
  update();
  if (!dragOffset_) waitThenFade();
}

void TyScrollbar::waitThenFade() {
  idle_ = TyKitTime::timers().start(R::kIdleBeforeFade, [this] {
    fade_->start(FwMotion::duration(this, R::kFade), CubicBezier::linear(), FwMotion::isReducedFor(this));
  });
}

void TyScrollbar::setOpacity(double opacity) {
  opacity_ = opacity;
  // The widget still lies over the content once faded, so it must let clicks through until the
  // next scroll reveals it.
  setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0);
  update();
}

void TyScrollbar::paintEvent(QPaintEvent*) {
  const auto thumb = thumbRect();
  if (!thumb || opacity_ <= 0) return;
  QPainter p(this);
  p.setOpacity(opacity_);
  TyPaint::roundedFill(p, *thumb, R::kRadius, FwTheme::of(this).textSecondary.withAlpha(R::kAlpha));
}

void TyScrollbar::mousePressEvent(QMouseEvent* e) {
  const auto thumb = thumbRect();
  if (e->button() != Qt::LeftButton || !thumb) return QWidget::mousePressEvent(e);
  const double at = along(e->position());
  const double start = orientation_ == Qt::Vertical ? thumb->top() : thumb->left();
  const double length = orientation_ == Qt::Vertical ? thumb->height() : thumb->width();
  if (at >= start && at <= start + length) {
    // Remembers where on the thumb it was gripped, so that it does not jump under the pointer.
    // Gripping a thumb that starts at 40 at 52 keeps 12; moving to 72 then asks for a thumb start
    // of 60.
    dragOffset_ = at - start;
    idle_.reset();
    fade_->stop();
    setOpacity(1);
  } else {
    // Paging goes through the controller, whose valueChanged signal then reveals and repaints the
    // thumb.
    controller_->triggerAction(at < start ? QScrollBar::SliderPageStepSub : QScrollBar::SliderPageStepAdd);
  }
  e->accept();
}

void TyScrollbar::mouseMoveEvent(QMouseEvent* e) {
  if (!dragOffset_) return QWidget::mouseMoveEvent(e);
  controller_->setValue(R::valueAt(along(e->position()) - *dragOffset_, track(), controller_->minimum(),
                                   controller_->maximum(), controller_->pageStep()));
  e->accept();
}

void TyScrollbar::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragOffset_) return QWidget::mouseReleaseEvent(e);
  dragOffset_.reset();
  waitThenFade();
  e->accept();
}

QAbstractScrollArea* TyScrollbar::area() const { return qobject_cast<QAbstractScrollArea*>(area_.data()); }

bool TyScrollbar::eventFilter(QObject* watched, QEvent* event) {
  // Sees every event of the area and its viewport (each key among them):
  // the type first, the area only for the few that move the bar.
  const QEvent::Type type = event->type();
  if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest) {
    QAbstractScrollArea* area = this->area();
    if (area != nullptr && (watched == area || watched == area->viewport())) {
      // Placed again from the new geometry, then raised so that the viewport does not cover it.
      place();
      raise();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vellumo::kits
