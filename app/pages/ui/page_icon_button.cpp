/*
 * Paints the page icon and turns a left click, Enter or Space into one stored callback, which also
 * decides whether the widget can be focused.
 */
#include "pages/ui/page_icon_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "editor/ui/page_icon_painter.h"

namespace vellumo {

PageIconButton::PageIconButton(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page-icon"));
  setFixedSize(kSize, kSize);
  setAccessibleName(QStringLiteral("Change icon"));
  setOnPressed({});
}

void PageIconButton::setValue(const QString& value) {
  value_ = value;
  update();
}

void PageIconButton::setIconColor(const QColor& color) {
  color_ = color;
  update();
}

// An empty callback also restores the arrow cursor and takes the icon out of the Tab order.
void PageIconButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  setCursor(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(onPressed_ ? Qt::StrongFocus : Qt::NoFocus);
}

void PageIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  PageIconPainter::paint(painter, QRectF(rect()), value_, std::nullopt, color_);
}

// Acts on release, so letting go outside the icon cancels the click.
void PageIconButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPressed_) onPressed_();
}

void PageIconButton::keyPressEvent(QKeyEvent* event) {
  const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (activates && onPressed_) {
    onPressed_();
    return;
  }
  // Without a callback even Enter and Space land here, so a parent widget can still handle them.
  QWidget::keyPressEvent(event);
}

}  // namespace vellumo
