/*
 * Draws and sizes the kit's buttons, toolbar row and count badge. Each button class hands
 * TyInteractive a painter that calls its draw. A state change and every draw both go through
 * retarget, which aims the fill tween, and draw then paints the tween's current value rather than
 * its target. TyToolbar watches its controls through an event filter to move the focus with the
 * arrow keys. The badge derives its text from its count and keeps its accessible name in step.
 */
#include "kits/tessary/ui/ty_button.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_tooltip.h"

namespace vellumo::kits {
namespace {

constexpr std::chrono::milliseconds kFillDuration{120};
constexpr double kIconSize = 16, kIconGap = 6;

// The badge's size hint and its painting both start from this style, so the measured and the drawn
// text agree.
FwTextStyle tabularCaption(const QObject* context) { return TyText::caption(context); }

}  // namespace

TyButton::TyButton(const QString& label, TyButtonKind kind, QWidget* parent)
    : TyInteractive(parent), kind_(kind), fill_(this) {
  setLabel(label);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The label feeds both the width hint and the accessible name, so a change has to renew the name,
// the geometry and the picture.
void TyButton::setLabel(const QString& label) {
  label_ = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

// Computed afresh from the current states, so it gives the final fill even while the painted one
// is still easing towards it.
TyButtonColors TyButton::colors() const { return TyLooks::button(FwTheme::of(this), kind_, isDefault_, states()); }

QSize TyButton::sizeHint() const {
  // A label 50 wide with an icon asks for 50 + 24 + 16 + 6 = 96. One 20 wide without an icon comes
  // to 44 and is raised to the minimum of 64.
  double w = TyPaint::textWidth(label_, TyText::label(this)) + 2 * kPadding;
  if (icon_) w += kIconSize + kIconGap;
  return {int(std::ceil(std::max(kMinWidth, w))), int(kHeight)};
}

// Ignores the label, so a tight layout may squeeze the button below its natural width; draw then
// limits the content to the inner box.
QSize TyButton::minimumSizeHint() const { return {int(kMinWidth), int(kHeight)}; }

void TyButton::retarget(const TyInteractionStates& s) {
  fill_.setTarget(TyLooks::button(FwTheme::of(this), kind_, isDefault_, s).fill(), FwMotion::duration(this, kFillDuration));
}

void TyButton::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  const TyButtonColors c = TyLooks::button(t, kind_, isDefault_, s);
  // Also catches a new kind or theme since the last state change.
  retarget(s);
  TyPaint::roundedFill(p, box, kRadius, fill_.value());
  const FwTextStyle style = TyText::label(this).withColor(c.foreground);
  const QRectF inner = box.adjusted(kPadding, 0, -kPadding, 0);
  // Icon and label are centred as one block. In a box 100 wide the inner part runs from 12 to 88;
  // a 40 wide label with an icon makes 62, so the icon starts at 19 and the label at 41.
  double contentW = TyPaint::textWidth(label_, style) + (icon_ ? kIconSize + kIconGap : 0);
  // Without this cap an overlong label would give a negative offset and start left of the padding.
  contentW = std::min(contentW, inner.width());
  double x = inner.left() + (inner.width() - contentW) / 2;
  if (icon_) {
    TyPaint::icon(p, this, *icon_, QRectF(x, box.center().y() - kIconSize / 2, kIconSize, kIconSize), c.foreground);
    x += kIconSize + kIconGap;
  }
  TyPaint::text(p, QRectF(x, box.top(), inner.right() - x, box.height()), label_, style);
  // A translucent fill is judged over the page it sits on.
  if (s.focused) TyBorders::focus(this).paintOn(p, box, TyLooks::composite(fill_.value(), t.background), c.foreground);
}

TyIconButton::TyIconButton(FwIcons icon, const QString& tooltip, QWidget* parent, double size)
    : TyInteractive(parent), icon_(icon), size_(size), fill_(this) {
  setTooltip(tooltip);
  setFixedSize(int(size), int(size));
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

// The tooltip is also the accessible name, since the button shows no text. It is attached again
// together with the stored shortcut, so setTooltip and setShortcut may be called in either order.
void TyIconButton::setTooltip(const QString& tooltip) {
  tooltip_ = tooltip;
  setSemanticLabel(tooltip);
  TyTooltip::attach(this, tooltip, shortcut_, true);
}

void TyIconButton::setShortcut(std::optional<TyShortcut> shortcut) {
  shortcut_ = shortcut;
  TyTooltip::attach(this, tooltip_, shortcut_, true);
}

void TyIconButton::retarget(const TyInteractionStates& s) {
  fill_.setTarget(TyLooks::iconButtonOverlay(FwTheme::of(this), s), FwMotion::duration(this, kFillDuration));
}

void TyIconButton::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  retarget(s);
  TyPaint::roundedFill(p, box, 6, fill_.value());
  const QRectF iconBox(box.center().x() - kIconSize / 2, box.center().y() - kIconSize / 2, kIconSize, kIconSize);
  TyPaint::icon(p, this, icon_, iconBox, TyLooks::iconButtonIcon(t, s), drawnIcon_);
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

TyToolbar::TyToolbar(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TyToolbar::addControl(QWidget* control) {
  control->setParent(this);
  static_cast<QHBoxLayout*>(layout())->addWidget(control, 0, Qt::AlignVCenter);
  control->show();
  control->installEventFilter(this);
  QWidget* previous = nullptr;
  // The new control is not in controls_ yet, so this ends on the last focusable one before it.
  // After a button and a separator, the next button follows the first button in the Tab order,
  // because separators take no focus.
  for (auto* c : focusable())
    if (c != control) previous = c;
  if (previous) QWidget::setTabOrder(previous, control);
  controls_.push_back(control);
}

void TyToolbar::addSeparator() { addControl(new TyToolbarSeparator(this)); }

// Built anew on each call, so controls enabled or disabled since the last key press are taken into
// account.
std::vector<QWidget*> TyToolbar::focusable() const {
  std::vector<QWidget*> out;
  for (auto* c : controls_)
    if (c->focusPolicy() != Qt::NoFocus && c->isEnabled()) out.push_back(c);
  return out;
}

bool TyToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)) return false;
  const auto items = focusable();
  const auto it = std::find(items.begin(), items.end(), watched);
  if (it == items.end()) return false;
  const std::ptrdiff_t i = it - items.begin() + (key->key() == Qt::Key_Right ? 1 : -1);
  // At either end the focus stays put instead of wrapping: with three controls, Right on index 2
  // gives 3, which is out of range. The key still counts as handled, so it travels no further.
  if (i >= 0 && i < std::ptrdiff_t(items.size())) items[std::size_t(i)]->setFocus(Qt::TabFocusReason);
  return true;
}

TyToolbarSeparator::TyToolbarSeparator(QWidget* parent) : QWidget(parent) {
  setFixedSize(9, 16);
  setFocusPolicy(Qt::NoFocus);
}

void TyToolbarSeparator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(4, 0, 1, 16), FwTheme::of(this).divider.toQColor());
}

TyCountBadge::TyCountBadge(int count, QWidget* parent) : QWidget(parent), count_(count) {
  setAccessibleRole(this, QAccessible::StaticText);
  syncAccessible();
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TyCountBadge::setCount(int count) {
  count_ = count;
  syncAccessible();
  updateGeometry();
  update();
}

void TyCountBadge::setSemanticLabel(const QString& label) {
  semanticLabel_ = label;
  syncAccessible();
}

void TyCountBadge::syncAccessible() { setAccessibleLabel(this, semanticLabel_.isEmpty() ? text() : semanticLabel_); }

QSize TyCountBadge::sizeHint() const {
  QFont f = tabularCaption(this).font();
  // The 12 is 6 of padding on each side. Text 8 wide gives 20 and is raised to 24, which makes a
  // square; text 30 wide gives 42.
  const double w = QFontMetricsF(f).horizontalAdvance(text()) + 12;
  return {int(std::ceil(std::max(24.0, w))), 24};
}

void TyCountBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  TyPaint::roundedFill(p, QRectF(rect()), 6, selected_ ? t.accent : TyColors::hoverOverlay(t));
  FwTextStyle s = tabularCaption(this).withColor(selected_ ? t.onAccent : t.textSecondary).withEllipsis(false);
  QFont f = s.font();
  const double need = QFontMetricsF(f).horizontalAdvance(text());
  // When a layout grants less than the hint, the count shrinks instead of being cut: 40 wide text
  // in 30 of room takes 30/40 of its size. A width of 12 or less leaves no room, and the size is
  // left alone.
  const double room = width() - 12;
  if (need > room && room > 0) s = s.withSize(s.size * room / need);  // scaled down, never up
  TyPaint::text(p, QRectF(rect()), text(), s, Qt::AlignCenter);
}

}  // namespace vellumo::kits
