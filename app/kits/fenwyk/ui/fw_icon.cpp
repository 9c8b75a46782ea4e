/*
 * Draws one icon by resolving a fresh picture on each paint, so no theme colour is cached in the
 * widget. Setters and scope watchers therefore only need to ask for a repaint. The box size is
 * fixed at construction and is not changed later.
 */
#include "kits/fenwyk/ui/fw_icon.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {

FwIcon::FwIcon(FwIcons icon, double size, QWidget* parent) : QWidget(parent), icon_(icon), size_(size) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TranslucentBackground);
  watchScopes();
}

void FwIcon::setIcon(FwIcons icon) {
  icon_ = icon;
  update();
}

// Passing no value drops the override, and the next paint goes back to the colour the context
// gives.
void FwIcon::setColor(std::optional<FwColor> color) {
  color_ = color;
  update();
}

void FwIcon::setSemanticLabel(const QString& label) {
  setAccessibleRole(this, QAccessible::Graphic);
  setAccessibleLabel(this, label);
}

// Rounds up so a fractional icon is not cut off: size 20.5 gives a 21 x 21 widget, while the
// drawing stays 20.5 wide.
QSize FwIcon::sizeHint() const {
  const int edge = int(std::ceil(size_));
  return {edge, edge};
}

FwIconPicture FwIcon::picture() const {
  FwIconPicture p = FwIconPicture::picture(this, icon_);
  p.width = p.height = size_;
  if (color_) p.color = *color_;
  return p;
}

void FwIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  picture().paint(painter, QRectF(0, 0, size_, size_), size_);
}

void FwIcon::changeEvent(QEvent* event) {
  // A new parent can mean new scopes above.
  if (event->type() == QEvent::ParentChange) update();
  QWidget::changeEvent(event);
}

void FwIcon::watchScopes() {
  KitScope<AppTheme>::watch(this, this, [this](const AppTheme&) { update(); });
  FwConfig::watch(this, this, [this](const FwConfig&) { update(); });
}

}  // namespace vellumo::kits
