/*
 * Draws a button with a picture or icon at the left and one or two lines of text beside it. The
 * setters store their value and ask for a repaint, and those that change the text also refresh the
 * spoken label and the size hint. Painting runs from the base class through the painter set in the
 * constructor to draw(), which leaves the picture to paintAvatar(). sizeHint() and draw() use the
 * same paddings and text styles, so a change to one has to be matched in the other.
 */
#include "kits/tessary/ui/ty_menu_button.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_row_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_child_views.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

using R = TyMenuButtonRules;
constexpr double kIcon = 16, kHoverRadius = 6;

}  // namespace

TyMenuButton::TyMenuButton(const QString& label, QWidget* parent) : TyInteractive(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  setLabel(label);
}

// A new text can change the spoken label, the size hint and the picture, so all three are
// refreshed.
void TyMenuButton::setLabel(const QString& label) {
  label_ = label;
  syncSemantics();
  updateGeometry();
  update();
}

void TyMenuButton::setSecondaryText(const QString& text) {
  secondary_ = text;
  syncSemantics();
  updateGeometry();
  update();
}

void TyMenuButton::syncSemantics() { setSemanticLabel(R::semanticLabel(label_, secondary_)); }

void TyMenuButton::setAvatar(QWidget* avatar) {
  // Drawn through the button's clip, never shown by itself; only the
  // button's label speaks.
  if (!tyAdoptView(this, avatar_, avatar, false)) return;
  if (avatar_) {
    avatar_->resize(int(R::kAvatar), int(R::kAvatar));
    setAccessibleHidden(avatar_, true);
  }
  update();
}

// The base class handler takes no argument, so this one wraps the callback and adds a position. An
// empty callback also clears the base handler.
void TyMenuButton::setOnPressed(std::function<void(QPointF)> onPressed) {
  onPressed_ = std::move(onPressed);
  if (!onPressed_) {
    TyInteractive::setOnPressed({});
    return;
  }
  TyInteractive::setOnPressed([this] {
    // The box is measured at press time, so it follows a window that has moved. A hidden or empty
    // button has no usable box and passes nullopt.
    const bool laidOut = isVisible() && !size().isEmpty();
    const auto box = laidOut ? std::optional<QRectF>(QRectF(QPointF(mapToGlobal(QPoint(0, 0))), QSizeF(size())))
                             : std::nullopt;
    if (onPressed_) onPressed_(R::pressPosition(box));
  });
}

void TyMenuButton::setMenuItems(std::vector<TyMenuItem> items) {
  menuItems_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  tySetMenuItems(this, menuItems_);
}

QSize TyMenuButton::sizeHint() const {
  double w = 2 * R::kPadX + R::kAvatar + R::kGap;
  w += std::max(TyPaint::textWidth(label_, TyText::label(this)),
                secondary_.isEmpty() ? 0.0 : TyPaint::textWidth(secondary_, TyText::captionSecondary(this)));
  // The secondary line adds height only when it has text. The taller of picture and texts decides
  // the result, rounded up so that no fraction is cut off.
  const double texts = TyPaint::lineHeight(TyText::label(this)) +
                       (secondary_.isEmpty() ? 0 : TyPaint::lineHeight(TyText::captionSecondary(this)));
  return {int(std::ceil(w)), int(std::ceil(std::max(R::kAvatar, texts) + 2 * R::kPadY))};
}

void TyMenuButton::paintAvatar(QPainter& p, const QRectF& box) {
  const FwTheme t = FwTheme::of(this);
  // Saving the painter state keeps the rounded clip away from the texts and the focus outline that
  // draw() paints afterwards.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(box, R::kAvatarRadius, R::kAvatarRadius);
  p.setClipPath(clip);
  if (avatar_) {
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels and then given the ratio, so it keeps its logical size
    // but is sharp: at a ratio of 2 it has twice the pixels each way.
    QPixmap picture(QSize(int(R::kAvatar * dpr), int(R::kAvatar * dpr)));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    avatar_->resize(int(R::kAvatar), int(R::kAvatar));
    // DrawChildren alone leaves out the view's window background, so unpainted parts stay
    // transparent over the button.
    avatar_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    p.drawPixmap(box.topLeft(), picture);
  } else {
    p.fillRect(box, TyColors::accentOverlay(t).toQColor());
    const QRectF icon(box.center().x() - kIcon / 2, box.center().y() - kIcon / 2, kIcon, kIcon);
    TyPaint::icon(p, this, icon_, icon, t.icon);
  }
  p.restore();
}

void TyMenuButton::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  if (s.hovered) TyPaint::roundedFill(p, box, kHoverRadius, TyColors::hoverOverlay(t));
  const QRectF inner = box.adjusted(R::kPadX, R::kPadY, -R::kPadX, -R::kPadY);
  paintAvatar(p, QRectF(inner.left(), inner.center().y() - R::kAvatar / 2, R::kAvatar, R::kAvatar));
  const double x = inner.left() + R::kAvatar + R::kGap;
  const FwTextStyle labelStyle = TyText::label(this).withColor(s.disabled ? TyColors::disabledContent(t) : t.text);
  const FwTextStyle subStyle = TyText::captionSecondary(this);
  const double labelH = TyPaint::lineHeight(labelStyle), subH = secondary_.isEmpty() ? 0 : TyPaint::lineHeight(subStyle);
  // The two lines are centred as one block: heights 16 and 14 around a centre of 24 give a top of
  // 9, with the second line at 25. Without secondary text subH is 0 and the label is centred
  // alone.
  const double top = inner.center().y() - (labelH + subH) / 2;
  // A button narrower than its picture and paddings would give a negative width, hence the floor
  // of 0.
  const double w = std::max(0.0, inner.right() - x);
  TyPaint::text(p, QRectF(x, top, w, labelH), label_, labelStyle);
  if (!secondary_.isEmpty()) TyPaint::text(p, QRectF(x, top + labelH, w, subH), secondary_, subStyle);
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

}  // namespace vellumo::kits
