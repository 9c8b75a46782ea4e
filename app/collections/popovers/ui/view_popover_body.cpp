/*
 * Rebuilds a popover's column inside a scroll area and carries the keyboard focus over by object
 * name. A subclass calls redraw(), which has build() fill a new column, swaps it in and finds the
 * next focus with control() or fallbackFocus(). Until the first redraw() there is no column, and
 * both size methods answer zero.
 */
#include "collections/popovers/ui/view_popover_body.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/ui/editor_scroll_area.h"

namespace vellumo {

ViewPopoverBody::ViewPopoverBody(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = editorScrollArea(new QWidget, this);
  layout->addWidget(scroll_);
}

void ViewPopoverBody::redraw() {
  // Read before the swap: once the old column is taken out, the focused control is no longer
  // inside this body.
  QWidget* focused = QApplication::focusWidget();
  const bool inside = focused && isAncestorOf(focused);
  const QString key = inside ? focused->objectName() : QString();
  auto* column = new QWidget;
  column->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  rows->setSpacing(0);
  build(column, *rows);
  rows->addStretch(1);
  // A new column first, so that the old one's focus is not handed on to a
  // control outside the popover while it goes.
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(column);
  column_ = column;
  if (inside) {
    // A control without an object name cannot be found again, so it goes straight to the fallback.
    QWidget* next = key.isEmpty() ? nullptr : control(key);
    if (!next || !next->isEnabled()) next = fallbackFocus();
    if (next) next->setFocus(Qt::OtherFocusReason);
  }
  if (old) {
    old->hide();
    // Deleted later, since redraw() may run inside a handler of a control in the old column.
    old->deleteLater();
  }
  updateGeometry();
}

void ViewPopoverBody::focusFallbackSoon() {
  QTimer::singleShot(0, this, [self = QPointer<ViewPopoverBody>(this)] {
    if (!self) return;
    if (QWidget* target = self->fallbackFocus()) target->setFocus(Qt::OtherFocusReason);
  });
}

void ViewPopoverBody::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (QWidget* target = fallbackFocus()) target->setFocus(event->reason());
}

QWidget* ViewPopoverBody::control(const QString& key) const {
  if (!column_) return nullptr;
  const auto found = column_->findChildren<QWidget*>(key);
  for (QWidget* widget : found) {
    // isHidden() tests explicit hiding, so controls are found even before the popover is shown.
    if (!widget->isHidden()) return widget;
  }
  return nullptr;
}

int ViewPopoverBody::heightForWidth(int width) const {
  if (!column_) return 0;
  QLayout* rows = column_->layout();
  // The totals include the margins: rows 100 high give 16 + 100 + 16 = 132.
  return rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
}

QSize ViewPopoverBody::sizeHint() const {
  return column_ ? column_->layout()->totalSizeHint() : QSize(0, 0);
}

}  // namespace vellumo
