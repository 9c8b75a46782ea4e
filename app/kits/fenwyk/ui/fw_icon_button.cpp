/*
 * Draws and runs a square icon button, and draws the header title beside it in the same theme. The
 * button keeps its visible edge apart from the padding around it: both make up the widget's size,
 * but only the inner square is painted. Taps arrive through activate() and programmatic presses
 * through press(), and both end in the same guarded path. Painting reads the theme afresh, so a
 * theme change needs only a repaint.
 */
#include "kits/fenwyk/ui/fw_icon_button.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {

FwIconButton::FwIconButton(FwIcons icon, const QString& semanticLabel, std::function<void()> onPressed,
                           FwButtonSizeType size, bool expandHitArea, QWidget* parent)
    : FwPressable(parent), icon_(icon), edge_(fwButtonEdge(size)), expand_(expandHitArea) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleLabel(this, semanticLabel);
  setToolTip(semanticLabel);
  setOnPressed(std::move(onPressed));
  refit();
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
}

void FwIconButton::onPressedChanged() {
  setAccessibleFlags(this, {.disabled = !isActive()});
  update();
}

// The new padding changes the widget's outer size, so the fixed size has to be set again.
void FwIconButton::setWidthFixed(bool fixedAtLeast48) {
  padding_ = fwHitPadding(edge_, expand_, fixedAtLeast48);
  refit();
}

void FwIconButton::refit() {
  // During construction padding_ still has its default value, so the first padding is worked out
  // here.
  if (padding_ == FwHitPadding{}) padding_ = fwHitPadding(edge_, expand_, false);
  setFixedSize(sizeHint());
}

// Rounds the sum up, not each part: an edge of 40 with 4 on either side gives 48.
QSize FwIconButton::sizeHint() const {
  return QSize(int(std::ceil(edge_ + padding_.left + padding_.right)), int(std::ceil(edge_ + padding_.top + padding_.bottom)));
}

QRectF FwIconButton::buttonRect() const { return {padding_.left, padding_.top, edge_, edge_}; }

void FwIconButton::press() {
  // Callers can reach press() directly, so a disabled button has to be refused here, before any
  // feedback is given.
  if (!isActive()) return;
  FwFeedback::tap();
  // Runs last: the callback may close the screen that holds this button, and no member is touched
  // after it.
  runOnPressed();
}

void FwIconButton::paintEvent(QPaintEvent*) {
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = buttonRect();
  fwFillRounded(p, r, 12, theme.iconButtonBackground);
  if (isPressed() && isActive()) fwFillRounded(p, r, 12, theme.iconButtonHighlight);
  const double iconSize = edge_ >= 48 ? 24 : 20;
  FwIconPicture picture = FwIconPicture::picture(this, icon_);
  picture.color = isActive() ? theme.iconButtonForeground : theme.textSecondary;
  picture.width = picture.height = iconSize;
  // Centres the icon in the square, not in the widget: a 48 edge without padding puts a 24 icon at
  // 12 to 36.
  const QRectF box(r.center().x() - iconSize / 2, r.center().y() - iconSize / 2, iconSize, iconSize);
  picture.paint(p, box, iconSize);
  if (fwShowsFocusRing(this)) fwStrokeRounded(p, r, 12, 2, theme.accent);
}

FwTitleText::FwTitleText(const QString& text, bool ellipsis, QWidget* parent)
    : QWidget(parent), text_(text), ellipsis_(ellipsis) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
}

void FwTitleText::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

// Shared by measuring and painting; if the two used different styles, the hint would no longer fit
// the drawn text.
static FwTextStyle titleStyle(const QWidget* w) {
  return FwText::baseTextStyle(w).withSize(16).withWeight(600).withColor(FwTheme::of(w).text);
}

QSize FwTitleText::sizeHint() const {
  const QFontMetrics m(titleStyle(this).font());
  return {m.horizontalAdvance(text_) + 2, m.height()};
}

// With an ellipsis the title may shrink to nothing in a tight row; without one its full text width
// is the minimum.
QSize FwTitleText::minimumSizeHint() const { return {ellipsis_ ? 0 : sizeHint().width(), sizeHint().height()}; }

void FwTitleText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  fwDrawText(p, rect(), text_, titleStyle(this).withEllipsis(ellipsis_), Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace vellumo::kits
