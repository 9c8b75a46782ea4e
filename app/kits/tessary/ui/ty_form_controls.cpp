/*
 * Paints the kit's choice controls and turns presses into requests for a new value. In the
 * checkbox, switch and chip a press leaves the stored value alone: the callback gets its negation,
 * and the control moves on when the caller sets a value. The three marks share a base that
 * measures and draws padding, hover fill, focus ring and label, and calls the subclass to paint
 * the mark inside. The checkbox and switch blend between off and on through an animation that each
 * setter starts and paintMark reads. The chip paints itself and tweens its fill and border colours
 * instead.
 */
#include "kits/tessary/ui/ty_form_controls.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_marks.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {
namespace {

constexpr int kLabelLines = 2;

// An on/off value that eases between 0 and 1, repainting `w`.
std::unique_ptr<KitAnimation> toggleAnimation(QWidget* w) {
  auto a = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
  a->setOnTick([w](double) { w->update(); });
  // A new control starts settled, so its first paint shows a finished mark and not the first frame
  // of a change.
  a->jumpToEnd();
  return a;
}

// The animation runs forwards for both directions, so an off value reads it reversed: a quarter of
// the way through switching off, 0.25 gives 0.75, still mostly on.
double onValue(const KitAnimation& a, bool value) { return value ? a.value() : 1 - a.value(); }

}  // namespace

TyLabelledMark::TyLabelledMark(const QString& label, double radius, QAccessible::Role role, QWidget* parent)
    : TyInteractive(parent), radius_(radius) {
  // The role first: assistive technology may read the node as soon as it
  // is named.
  setAccessibleRole(this, role);
  setSemanticAction(QAccessibleActionInterface::toggleAction());
  setLabel(label);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

void TyLabelledMark::setLabel(const QString& label) {
  label_ = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

// An 18-point checkbox mark makes a 22-point box with its padding, so a label 100.3 wide gives 22
// + 8 + 100.3, rounded up to 131. Rounding down could make the label wrap at its own hint.
QSize TyLabelledMark::sizeHint() const {
  const QSizeF m = markSize() + QSizeF(2 * kPad, 2 * kPad);
  if (label_.isEmpty()) return m.toSize();
  const double w = m.width() + kGap + TyPaint::textWidth(label_, TyText::body(this));
  return {int(std::ceil(w)), heightForWidth(int(std::ceil(w)))};
}

int TyLabelledMark::heightForWidth(int width) const {
  const QSizeF m = markSize() + QSizeF(2 * kPad, 2 * kPad);
  if (label_.isEmpty()) return int(std::ceil(m.height()));
  // Kept at 1 or more, because a width below the mark and its gap would otherwise ask for text
  // wrapped into a negative space: 20 - 22 - 8 is -10.
  const double textW = std::max(1.0, width - m.width() - kGap);
  const double h = TyPaint::wrappedHeight(label_, TyText::body(this), textW, kLabelLines);
  return int(std::ceil(std::max({kMinRowHeight, m.height(), h})));
}

void TyLabelledMark::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  const QSizeF m = markSize() + QSizeF(2 * kPad, 2 * kPad);
  const QRectF markBox(box.left(), box.center().y() - m.height() / 2, m.width(), m.height());
  // A radius above half the box would bend the shape; the round ones stop at a circle.
  const double r = std::min(radius_, std::min(markBox.width(), markBox.height()) / 2);
  // The radio passes a radius of 16, but its padded box is 20 across, so r is 10 here and the fill
  // is a circle.
  if (s.hovered) TyPaint::roundedFill(p, markBox, r, TyColors::hoverOverlay(t));
  // The padding comes off again, so the subclass gets a box of exactly markSize(). It paints over
  // the hover fill and under the focus ring.
  paintMark(p, markBox.adjusted(kPad, kPad, -kPad, -kPad), s);
  if (s.focused) TyBorders::focus(this, TyCornerRadii::all(r)).paint(p, markBox);
  if (label_.isEmpty()) return;
  const FwTextStyle style = TyText::body(this).withColor(s.disabled ? TyColors::disabledContent(t) : t.text);
  const double x = markBox.right() + kGap;
  // Measured at the width really left, so a label of one line or of two is centred on the same
  // line as the mark.
  const double h = TyPaint::wrappedHeight(label_, style, box.right() - x, kLabelLines);
  TyPaint::wrapped(p, QRectF(x, box.center().y() - h / 2, box.right() - x, h), label_, style, kLabelLines);
}

// The press handler is set once and looks up onChanged_ at each press, so the callback can be
// replaced later without setting the handler again.
TyCheckbox::TyCheckbox(const QString& label, QWidget* parent) : TyLabelledMark(label, 4, QAccessible::CheckBox, parent), anim_(toggleAnimation(this)) {
  setValue(false);
  TyInteractive::setOnPressed([this] {
    if (onChanged_) onChanged_(!value_);
  });
}

void TyCheckbox::setValue(bool value) {
  // A control that is not on screen yet shows its value at once.
  if (value != value_) anim_->start(std::chrono::milliseconds(FwCheckbox::kDurationMs), CubicBezier::linear(),
                                    !isVisible() || FwMotion::isReducedFor(this));
  // Stored only after the comparison above, which needs the old value. Setting the same value
  // starts no animation but still publishes the flags and repaints.
  value_ = value;
  setAccessibleFlags(this, {.checkable = true, .checked = value});
  update();
}

void TyCheckbox::setOnChanged(std::function<void(bool)> onChanged) { onChanged_ = std::move(onChanged); }

void TyCheckbox::paintMark(QPainter& p, const QRectF& box, const TyInteractionStates&) {
  FwCheckbox::paint(p, box, FwTheme::of(this), onValue(*anim_, value_));
}

TyRadio::TyRadio(const QString& label, QWidget* parent) : TyLabelledMark(label, 16, QAccessible::RadioButton, parent) {
  setSelected(false);
}

void TyRadio::setSelected(bool selected) {
  selected_ = selected;
  const bool disabled = states().disabled;
  setAccessibleFlags(this, {.checkable = true, .checked = selected, .disabled = disabled});
  update();
}

// Replacing the handler can change the disabled state, so the unchanged selection is set once more
// to publish that state to assistive technology.
void TyRadio::setOnChosen(std::function<void()> onChosen) {
  TyInteractive::setOnPressed(std::move(onChosen));
  setSelected(selected_);
}

void TyRadio::paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const auto look = TyLooks::radio(FwTheme::of(this), selected_, !s.disabled);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(look.ring.toQColor(), 1.5));
  p.setBrush(Qt::NoBrush);
  // Pulled in by half the 1.5 pen, so the whole stroke stays inside the 16-point box and is not
  // cut at its edge.
  p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
  if (look.dot) {
    p.setPen(Qt::NoPen);
    p.setBrush(look.dotColor.toQColor());
    // The dot is 8 across and starts 4 before the centre, so it covers 4 to 12 of the 16-point
    // box.
    p.drawEllipse(QRectF(box.center() - QPointF(4, 4), QSizeF(8, 8)));
  }
}

TySwitch::TySwitch(const QString& label, QWidget* parent) : TyLabelledMark(label, 8, QAccessible::CheckBox, parent), anim_(toggleAnimation(this)) {
  setValue(false);
}

void TySwitch::setValue(bool value) {
  if (value != value_) anim_->start(std::chrono::milliseconds(FwSwitch::kDurationMs), CubicBezier::easeInOut(),
                                    !isVisible() || FwMotion::isReducedFor(this));
  value_ = value;
  setAccessibleFlags(this, {.checkable = true, .checked = value, .disabled = states().disabled});
  update();
}

// onChanged_ is filled before it is tested, as the argument is empty once moved from. The handler
// reads value_ at the time of the press, so it offers the opposite of what is then set. The
// closing setValue changes no value; it publishes the new disabled state.
void TySwitch::setOnChanged(std::function<void(bool)> onChanged) {
  onChanged_ = std::move(onChanged);
  if (onChanged_) TyInteractive::setOnPressed([this] { onChanged_(!value_); });
  else TyInteractive::setOnPressed({});
  setValue(value_);
}

void TySwitch::setSwitchSemanticLabel(const QString& label) {
  semanticLabel_ = label;
  syncName();
}

// A visible label is already the name that setLabel gave, so the separate one is used only when
// there is none.
void TySwitch::syncName() {
  if (label().isEmpty()) setSemanticLabel(semanticLabel_);
}

// Must be the same size step that paintMark draws, or the track would not fit the box it is given.
QSizeF TySwitch::markSize() const { return FwSwitchMetrics::of(FwSwitchSize::xs).track; }

void TySwitch::paintMark(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  // The base goes on to draw the focus ring and the label with this painter, so the opacity must
  // not outlast the mark.
  p.save();
  p.setOpacity(s.disabled ? 0.4 : 1.0);
  FwSwitch::paint(p, box.topLeft(), FwSwitchSize::xs, FwTheme::of(this), onValue(*anim_, value_));
  p.restore();
}

TyFilterChip::TyFilterChip(const QString& label, QWidget* parent)
    : TyInteractive(parent), label_(label), fill_(this), border_(this) {
  setSemanticLabel(label);
  setIsButton(true);
  setFixedHeight(28);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

// The selection changes the width by the tick's 20, so the layout is asked again.
void TyFilterChip::setChipSelected(bool selected) {
  selected_ = selected;
  setSelected(selected);
  updateGeometry();
}

void TyFilterChip::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

void TyFilterChip::setOnChanged(std::function<void(bool)> onChanged) {
  onChanged_ = std::move(onChanged);
  if (onChanged_) TyInteractive::setOnPressed([this] { onChanged_(!selected_); });
  else TyInteractive::setOnPressed({});
}

// 12 of padding at each end, and when selected a 16 tick with 4 after it. Text 50.2 wide needs 75,
// or 95 with the tick.
QSize TyFilterChip::sizeHint() const {
  double w = 24 + TyPaint::textWidth(label_, TyText::label(this));
  if (selected_) w += 20;
  return {int(std::ceil(w)), 28};
}

// Runs on a state change and again in each paint, so colours of a theme that changed without a
// state change still reach the tweens.
void TyFilterChip::retarget(const TyInteractionStates& s) {
  const auto look = TyLooks::filterChip(FwTheme::of(this), s);
  const auto d = FwMotion::duration(this, std::chrono::milliseconds(120));
  fill_.setTarget(look.fill, d);
  border_.setTarget(look.border, d);
}

void TyFilterChip::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  const auto look = TyLooks::filterChip(t, s);
  retarget(s);
  TyPaint::roundedFill(p, box, 14, fill_.value());
  TyPaint::roundedStroke(p, box, 14, border_.value(), 1);
  double x = box.left() + 12;
  if (selected_) {
    TyPaint::icon(p, this, FwIcons::success, QRectF(x, box.center().y() - 8, 16, 16), look.content);
    x += 20;
  }
  // The tick has already moved x on by its 20, so the text keeps the same 12 at the end either
  // way: in a selected chip 95 wide it starts at 32 and gets 51.
  TyPaint::text(p, QRectF(x, box.top(), box.right() - 12 - x, box.height()), label_, TyText::label(this).withColor(look.content));
  if (s.focused) TyBorders::focus(this, TyCornerRadii::all(14)).paint(p, box);
}

}  // namespace vellumo::kits
