/*
 * Draws a section header either as a plain title or, once a toggle handler is set, through a child
 * that covers the title area, takes the presses and draws the title and chevron itself. A press
 * only calls the handler; the chevron turns when the owner then calls setCollapsed, whose
 * animation ticks repaint the child. The handler's presence decides who paints, how the width is
 * shared and which widget carries the accessible label, so changing it refreshes all three.
 */
#include "kits/tessary/ui/ty_disclosure.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_row_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_child_views.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {
namespace {

using R = TyDisclosureRules;
constexpr std::chrono::milliseconds kDuration{120};

}  // namespace

// The pressable title and chevron.
class TyDisclosureToggle final : public TyInteractive {
 public:
  explicit TyDisclosureToggle(TyDisclosure* owner) : TyInteractive(owner), owner_(owner), fill_(this) {
    setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  }

 private:
  // The hover colour is set as a target on each paint and the tween's current value is drawn, so
  // the fill fades over kDuration instead of jumping.
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
    const FwTheme t = FwTheme::of(this);
    fill_.setTarget(s.hovered ? TyColors::hoverOverlay(t) : FwColor{0, 0, 0, 0}, FwMotion::duration(this, kDuration));
    TyPaint::roundedFill(p, box, R::kRadius, fill_.value());
    const QRectF inner = box.adjusted(R::kPadX, 0, -R::kPadX, 0);
    owner_->paintTitle(p, inner.adjusted(0, 0, -(R::kChevronGap + R::kChevron), 0));
    const QRectF chevron(inner.right() - R::kChevron, box.center().y() - R::kChevron / 2, R::kChevron, R::kChevron);
    p.save();
    // The origin moves to the chevron's centre so that the rotation spins the icon in place; the
    // icon's rectangle is therefore centred on zero. A turn of -0.25 becomes -90 degrees.
    p.translate(chevron.center());
    p.rotate(owner_->chevronTurns() * 360);
    TyPaint::icon(p, this, FwIcons::chevronDown, QRectF(-R::kChevron / 2, -R::kChevron / 2, R::kChevron, R::kChevron),
                  t.textSecondary);
    p.restore();
    if (s.focused) TyBorders::focus(this).paint(p, box);
  }

  TyDisclosure* owner_;
  TyColorTween fill_;
};

TyDisclosure::TyDisclosure(const QString& title, QWidget* parent)
    : QWidget(parent), toggle_(new TyDisclosureToggle(this)),
      turn_(std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers())) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(R::kHeight));
  turn_->setOnTick([this](double) { if (toggle_) toggle_->update(); });
  turn_->jumpToEnd();
  toggle_->hide();
  // Runs last because it syncs the semantics and repaints the toggle, so the toggle must already
  // exist.
  setTitle(title);
}

void TyDisclosure::setTitle(const QString& title) {
  title_ = title;
  syncSemantics();
  update();
  toggle_->update();
}

void TyDisclosure::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  // The angle shown now becomes the new start, and must be read before turnTo_ changes. Expanding
  // again halfway through a collapse starts from -0.125 and goes back to 0 without a jump.
  turnFrom_ = chevronTurns();
  turnTo_ = R::chevronTurns(collapsed);
  collapsed_ = collapsed;
  // Not yet on screen: the chevron is drawn in place at once.
  turn_->start(kDuration, CubicBezier::linear(), !isVisible() || FwMotion::isReducedFor(this));
  syncSemantics();
}

// Linear blend between the two ends: from 0 to -0.25 at progress 0.5 gives -0.125.
double TyDisclosure::chevronTurns() const { return turnFrom_ + (turnTo_ - turnFrom_) * turn_->value(); }

void TyDisclosure::setOnToggle(std::function<void()> onToggle) {
  onToggle_ = std::move(onToggle);
  // The wrapper looks up onToggle_ at press time. Without a handler an empty function is passed,
  // so the toggle has nothing to run.
  toggle_->setOnPressed(onToggle_ ? std::function<void()>([this] { if (onToggle_) onToggle_(); }) : std::function<void()>());
  toggle_->setVisible(bool(onToggle_));
  syncSemantics();
  layoutParts();
  update();
}

void TyDisclosure::setTrailing(QWidget* trailing) {
  if (!tyAdoptView(this, trailing_, trailing)) return;
  layoutParts();
  update();
}

// The toggle widget exists from construction on, so the handler, not the pointer, tells whether
// the header is pressable.
TyInteractive* TyDisclosure::toggleArea() const { return onToggle_ ? toggle_ : nullptr; }

void TyDisclosure::syncSemantics() {
  const TessaryTexts& texts = TessaryTexts::of(this);
  if (onToggle_) {
    // One node: a header that expands and collapses, with the hint.
    setAccessibleRole(this, QAccessible::Grouping);
    // The title sits on the toggle in this mode, so the outer label is cleared to keep it from
    // being announced twice.
    setAccessibleLabel(this, QString());
    setAccessibleLabel(toggle_, title_);
    setAccessibleFlags(toggle_, {.expandable = true, .expanded = !collapsed_});
    // The action is named after what a press will do, the opposite of the current state.
    toggle_->setSemanticAction(QAccessibleActionInterface::pressAction(),
                               collapsed_ ? texts.expand() : texts.collapse());
  } else {
    setAccessibleRole(this, QAccessible::Heading);
    setAccessibleLabel(this, title_);
  }
}

void TyDisclosure::layoutParts() {
  const QSize t = trailing_ ? tyViewSize(trailing_) : QSize();
  // Static: the padding runs around the title and the trailing view; with
  // a toggle, it is inside the toggle area.
  const double right = width() - (onToggle_ ? 0 : R::kPadX);
  if (trailing_) trailing_->setGeometry(QRectF(right - t.width(), (height() - t.height()) / 2.0, t.width(), t.height()).toRect());
  // The toggle ends where the trailing view begins, so presses on that view are not taken as
  // toggles. At width 300 with a trailing view 40 wide, the toggle spans 0 to 260.
  if (onToggle_) toggle_->setGeometry(0, 0, int(right - (trailing_ ? t.width() : 0)), height());
}

void TyDisclosure::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutParts();
}

QSize TyDisclosure::sizeHint() const {
  double w = 2 * R::kPadX + TyPaint::textWidth(title_, TyText::bodyStrongSecondary(this));
  if (onToggle_) w += R::kChevronGap + R::kChevron;
  if (trailing_) w += tyViewSize(trailing_).width();
  return {int(std::ceil(w)), int(R::kHeight)};
}

void TyDisclosure::paintTitle(QPainter& p, const QRectF& box) const {
  TyPaint::text(p, box, title_, TyText::bodyStrongSecondary(this));
}

void TyDisclosure::paintEvent(QPaintEvent*) {
  // The toggle paints the title itself; going on would draw it twice.
  if (onToggle_) return;
  QPainter p(this);
  const double right = width() - R::kPadX - (trailing_ ? tyViewSize(trailing_).width() : 0);
  // The width is held at zero when the padding and the trailing view leave no room for the title.
  paintTitle(p, QRectF(R::kPadX, 0, std::max(0.0, right - R::kPadX), height()));
}

}  // namespace vellumo::kits
