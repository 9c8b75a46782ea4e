/*
 * Shows placeholder blocks crossed by a single moving highlight. The skeleton owns the animation
 * and on each tick asks the blocks beneath it to repaint; a block then walks up to its skeleton
 * and reads phase, colours and width there, so blocks hold no animation state. Visibility and the
 * reduced-motion setting both lead to syncAnimation(), the one place where the animation is
 * created or dropped.
 */
#include "kits/fenwyk/ui/fw_skeleton.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <cmath>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_kit_time.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {

FwSkeleton::FwSkeleton(QWidget* child, const QString& semanticLabel, QWidget* parent)
    : QWidget(parent), child_(child), label_(semanticLabel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (child_) column->addWidget(child_);
  setAccessibleRole(this, QAccessible::Grouping);
  FwMotion::isReducedListening(this, this, [this](bool) { syncAnimation(); });
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { repaintBlocks(); });
  syncAccessible();
}

FwSkeleton::FwSkeleton(const Clock& clock, TimerSource& timers, QWidget* child, const QString& semanticLabel,
                       QWidget* parent)
    : FwSkeleton(child, semanticLabel, parent) {
  // The delegated constructor cannot have started an animation, since the widget is not visible
  // yet, so these are in place before syncAnimation() looks for them.
  clock_ = &clock;
  timers_ = &timers;
}

FwSkeleton::~FwSkeleton() = default;

std::optional<double> FwSkeleton::phase() const {
  if (!isAnimating()) return std::nullopt;
  return shimmer_->value();
}

FwColor FwSkeleton::baseColor() const { return FwTheme::of(this).progressTrack; }
FwColor FwSkeleton::highlightColor() const { return FwTheme::of(this).progressTrackSoft; }

QString FwSkeleton::effectiveLabel() const {
  if (!label_.isEmpty()) return label_;
  return FenwykTexts::of(this).loading();
}

void FwSkeleton::setSemanticLabel(const QString& label) {
  label_ = label;
  syncAccessible();
}

void FwSkeleton::syncAccessible() { setAccessibleLabel(this, effectiveLabel()); }

void FwSkeleton::syncAnimation() {
  const bool wanted = isVisible() && !FwMotion::isReduced(this);
  if (wanted && !shimmer_) {
    // Looked up at first need, once the skeleton is shown in its context, and kept for later
    // animations.
    if (!clock_) {
      const FwKitTime time = FwKitTime::of(this);
      clock_ = time.clock;
      timers_ = time.timers;
    }
    shimmer_ = std::make_unique<KitAnimation>(*clock_, *timers_);
    shimmer_->setOnTick([this](double) { repaintBlocks(); });
    // A finished run starts the next, so the linear phase repeats for as long as shimmer_ exists.
    shimmer_->setOnDone([this] { shimmer_->start(FwSkeletonRules::kPeriod, CubicBezier::linear()); });
    shimmer_->start(FwSkeletonRules::kPeriod, CubicBezier::linear());
  } else if (!wanted && shimmer_) {
    shimmer_.reset();
    // With shimmer_ gone phase() is empty, so this repaint returns the blocks to the plain base
    // colour instead of leaving the last band on screen.
    repaintBlocks();
  }
}

// Searches descendants at any depth. The cast picks out the blocks because FwSkeletonBlock
// declares no meta-object of its own for findChildren to match.
void FwSkeleton::repaintBlocks() {
  // Only the blocks repaint, each in its own box.
  for (auto* w : findChildren<QWidget*>())
    if (auto* block = dynamic_cast<FwSkeletonBlock*>(w)) block->update();
}

void FwSkeleton::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  syncAccessible();
  syncAnimation();
}

void FwSkeleton::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  syncAnimation();
}

void FwSkeleton::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The default label comes from the context, which a new parent can change.
  if (e->type() == QEvent::ParentChange) syncAccessible();
}

FwSkeletonBlock::FwSkeletonBlock(std::optional<double> width, double height, QWidget* parent)
    : QWidget(parent), width_(width), height_(height) {
  setAccessibleRole(this, QAccessible::Graphic);
  setAccessibleFlags(this, {.hidden = true});
  // Without a width the block expands into the room its layout gives, and sizeHint() reports 0
  // wide.
  setSizePolicy(width ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(std::ceil(height)));
}

QSizeF FwSkeletonBlock::sizeIn(const FwOfferedSize& offered) const {
  return FwSkeletonRules::blockSize(width_, height_, offered);
}

void FwSkeletonBlock::setPreferredWidth(std::optional<double> width) {
  if (width == width_) return;
  width_ = width;
  updateGeometry();
}

QSize FwSkeletonBlock::sizeHint() const { return {int(std::ceil(width_.value_or(0))), int(std::ceil(height_))}; }

FwSkeleton* FwSkeletonBlock::skeleton() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* s = dynamic_cast<FwSkeleton*>(w)) return s;
  return nullptr;
}

void FwSkeletonBlock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), FwSkeletonRules::kRadius, FwSkeletonRules::kRadius);
  FwSkeleton* s = skeleton();
  if (!s) {
    p.fillPath(shape, FwSkeletonRules::kOutsideColor.toQColor());
    return;
  }
  const FwColor base = s->baseColor();
  const std::optional<double> phase = s->phase();
  if (!phase) {
    p.fillPath(shape, base.toQColor());
    return;
  }
  // The band is placed in the skeleton's box, then seen from this block.
  const FwSkeletonRules::Band band = FwSkeletonRules::highlightBand(*phase, s->width());
  const double offset = mapTo(s, QPoint(0, 0)).x();
  // The band's ends are moved into block coordinates: centre 100, half width 50 and a block 80
  // from the skeleton's left give a gradient from -30 to 70. Past its ends the gradient stays in
  // the base colour.
  QLinearGradient g(band.centre - band.halfWidth - offset, 0, band.centre + band.halfWidth - offset, 0);
  g.setColorAt(0, base.toQColor());
  g.setColorAt(0.5, s->highlightColor().toQColor());
  g.setColorAt(1, base.toQColor());
  p.fillPath(shape, g);
}

}  // namespace vellumo::kits
