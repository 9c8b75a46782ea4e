/*
 * Shows a scrolling strip of chips whose selection sweeps across as a coloured band, plus a plain
 * tag of the same height. build feeds labels and selection to selection_, takes the sweep and any
 * scroll request from it, then creates or rebuilds the chips. A chip whose state flips animates
 * value_ between 0 and 1, and paintEvent turns that value into the width of the band. Scrolling
 * waits for a post-frame callback, then moves the scroll bar at once or through scroll_.
 */
#include "kits/fenwyk/ui/fw_categories_row.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/fenwyk/ui/fw_discard.h"

namespace vellumo::kits {
namespace {

constexpr double kChipHeight = 36;
constexpr std::chrono::milliseconds kSweep{360};
constexpr CubicBezier kSweepCurve{0.83, 0, 0.17, 1};

QSize labelBox(const QString& label, const FwTextStyle& style) {
  const QFontMetrics m(style.font());
  // 32 is the 16 inset on each side that the painting uses, and 1 is spare: a text 50 wide gives a
  // box 83 wide.
  return {m.horizontalAdvance(label) + 32 + 1, int(kChipHeight)};
}

}  // namespace

FwCategoryChip::FwCategoryChip(const QString& label, bool selected, FwTagSweep sweep, std::function<void()> onTap,
                               QWidget* parent)
    : QWidget(parent),
      label_(label),
      selected_(selected),
      onTap_(std::move(onTap)),
      sweepFromLeft_(fwSweepFromLeft(selected, sweep)),
      value_(selected ? 1 : 0),
      animator_(this) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleRole(this, QAccessible::PageTab);
  setAccessibleLabel(this, label);
  setAccessibleFlags(this, {.selected = selected});
  setFixedHeight(int(kChipHeight));
  animator_.onTick = [this](double t) {
    value_ = from_ + (to_ - from_) * t;
    QWidget::update();
  };
}

void FwCategoryChip::rebuild(const QString& label, bool selected, FwTagSweep sweep, std::function<void()> onTap) {
  label_ = label;
  onTap_ = std::move(onTap);
  setAccessibleFlags(this, {.selected = selected});
  if (selected != selected_) {
    selected_ = selected;
    // While a sweep runs its side stays fixed; switching it would make the half-drawn band jump to
    // the other edge.
    if (!animator_.isRunning()) sweepFromLeft_ = fwSweepFromLeft(selected, sweep);
    runTo(selected ? 1 : 0);
  }
  updateGeometry();
  QWidget::update();
}

void FwCategoryChip::runTo(double target) {
  // Starts from where the band is now, so a change during a sweep turns it round without a jump.
  // From 0.25 back to 0 takes 0.25 * 360 = 90 ms.
  from_ = value_;
  to_ = target;
  // The controller keeps its speed: the remaining distance takes its share.
  const auto duration = std::chrono::milliseconds(std::lround(std::abs(to_ - from_) * double(kSweep.count())));
  animator_.stop();
  animator_.start(duration, CubicBezier::linear());
}

// Measured at the selected weight even when unselected, so the row doesn't shift when a chip turns
// bold.
QSize FwCategoryChip::sizeHint() const { return labelBox(label_, FwText::caption(this).withWeight(600)); }

void FwCategoryChip::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  // The curve is applied here and not in the animator, so value_ stays linear and runTo can
  // measure the remaining distance from it.
  const double t = kSweepCurve.transform(value_);
  FwTextStyle style = FwText::caption(this);
  if (selected_) style = style.withWeight(600);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  QPainterPath chip;
  chip.addRoundedRect(r, 12, 12);
  p.setClipPath(chip);
  auto layer = [&](const FwColor& bg, const FwColor& fg) {
    p.fillRect(r, bg.toQColor());
    fwDrawText(p, r.adjusted(16, 6, -16, -6), label_, style.withColor(fg).withEllipsis(false));
  };
  if (t < 1) layer(theme.tagBackground, theme.tagText);
  if (t > 0) {
    const double w = t * r.width();
    // The band's moving edge is rounded, its anchored edge square.
    QPainterPath band;
    // The rounded and square parts overlap; the default odd-even rule would leave a hole there.
    band.setFillRule(Qt::WindingFill);
    const QRectF b = sweepFromLeft_ ? QRectF(0, 0, w, r.height()) : QRectF(r.width() - w, 0, w, r.height());
    band.addRoundedRect(b, std::min(12.0, w / 2), 12);
    // Squares off up to 12 pixels at the anchored side. A band 30 wide keeps its round end in the
    // other 18; one 10 wide is square throughout.
    band.addRect(sweepFromLeft_ ? QRectF(0, 0, std::min(w, 12.0), r.height())
                                : QRectF(r.width() - std::min(w, 12.0), 0, std::min(w, 12.0), r.height()));
    // The chip outline keeps the outer corners round. The label is drawn again inside this clip,
    // so its colour changes exactly at the band's edge.
    p.setClipPath(chip.intersected(band.simplified()));
    layer(theme.tagSelectedBackground, theme.tagSelectedText);
  }
}

void FwCategoryChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    // Called through a copy, because the tap may lead to rebuild, which replaces onTap_ while it
    // is still running.
    auto tap = onTap_;
    tap();
  }
}

FwCategoriesRow::FwCategoriesRow(QWidget* parent) : QScrollArea(parent), strip_(new QWidget), scroll_(this) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFixedHeight(int(kChipHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(strip_);
  row_->setSpacing(8);
  row_->setContentsMargins(24, 0, 24, 0);
  row_->setSizeConstraint(QLayout::SetFixedSize);
  setWidget(strip_);
  viewport()->setAutoFillBackground(false);
  strip_->setAutoFillBackground(false);
  scroll_.onTick = [this](double t) {
    horizontalScrollBar()->setValue(int(std::lround(scrollFrom_ + (scrollTo_ - scrollFrom_) * t)));
  };
}

void FwCategoriesRow::build(const QStringList& labels, std::function<bool(int)> isSelected,
                            std::function<void(int)> onSelected, double horizontalPadding, FwCategoriesRowLayout,
                            FwCategoriesRowSize) {
  row_->setContentsMargins(int(horizontalPadding), 0, int(horizontalPadding), 0);
  std::vector<int> selected;
  for (int i = 0; i < labels.size(); ++i) {
    // Asked again below for the chips, so isSelected must give the same answers throughout build.
    if (isSelected(i)) selected.push_back(i);
  }
  const auto scroll = selection_.build(labels, selected);
  // With an equal count the chips are kept, even under new labels, so a changed selection can
  // sweep; fresh chips start in their final state.
  if (int(chips_.size()) != labels.size()) {
    for (auto* c : chips_) fwDiscard(c);
    chips_.clear();
    for (int i = 0; i < labels.size(); ++i) {
      auto* chip = new FwCategoryChip(labels[i], isSelected(i), selection_.sweep(), [onSelected, i] { onSelected(i); },
                                      strip_);
      row_->addWidget(chip);
      chips_.push_back(chip);
    }
  } else {
    for (int i = 0; i < labels.size(); ++i)
      chips_[std::size_t(i)]->rebuild(labels[i], isSelected(i), selection_.sweep(), [onSelected, i] { onSelected(i); });
  }
  if (scroll) {
    QPointer<FwCategoriesRow> self(this);
    FrameScheduler::instance().addPostFrameCallback([self, scroll] {
      if (self) self->scrollToChip(scroll->index, scroll->animated && !FwMotion::isReduced(self));
    });
  }
}

FwCategoryChip* FwCategoriesRow::chip(int index) const {
  return index >= 0 && index < int(chips_.size()) ? chips_[std::size_t(index)] : nullptr;
}

void FwCategoriesRow::scrollToChip(int index, bool animated) {
  FwCategoryChip* c = chip(index);
  if (!c) return;
  // Brings the strip's size and the chip positions up to date before they are read.
  strip_->adjustSize();
  // A chip centred at 500 in a viewport 300 wide asks for 350; the clamp stops at the ends of the
  // strip.
  const int target = std::clamp(c->geometry().center().x() - viewport()->width() / 2, 0, horizontalScrollBar()->maximum());
  if (!animated) {
    // A running scroll would overwrite the position at its next tick.
    scroll_.stop();
    horizontalScrollBar()->setValue(target);
    return;
  }
  scrollFrom_ = horizontalScrollBar()->value();
  scrollTo_ = target;
  scroll_.start(kSweep, CubicBezier::easeInOut());
}

FwTag::FwTag(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
  setFixedHeight(int(kChipHeight));
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { QWidget::update(); });
}

// Plain weight is enough, since a tag has no selected state.
QSize FwTag::sizeHint() const { return labelBox(label_, FwText::caption(this)); }

void FwTag::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), 8, theme.tagBackground);
  fwDrawText(p, QRectF(rect()).adjusted(16, 6, -16, -6), label_, FwText::caption(this).withColor(theme.tagText).withEllipsis(false));
}

}  // namespace vellumo::kits
