/*
 * Draws a page's icon either as a child widget or straight into a caller's painter; both ways end
 * in paintRowIcon, so they choose the same fallback.
 */
#include "pages/ui/page_row_icon.h"

#include <QPainter>

#include "editor/ui/page_icon_painter.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo {

PageRowIcon::PageRowIcon(const Page& page, QWidget* parent)
    : PageRowIcon(QString::fromStdString(page.icon.value_or("")), page.isCollection(), parent) {}

// Value and kind are copied here, so later changes to the page don't reach the widget.
PageRowIcon::PageRowIcon(const QString& value, bool collection, QWidget* parent)
    : QWidget(parent), value_(value), collection_(collection) {
  setFixedSize(kSize, kSize);
  // Clicks and hovers pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {
void paintRowIcon(QPainter& painter, const QRectF& square, const QString& value, bool collection, const QColor& color) {
  PageIconPainter::paint(painter, square, value, collection ? kits::FwIcons::collection : kits::FwIcons::file, color);
}
}  // namespace

void PageRowIcon::paint(QPainter& painter, const QRectF& square, const Page& page, const QColor& iconColor) {
  paintRowIcon(painter, square, QString::fromStdString(page.icon.value_or("")), page.isCollection(), iconColor);
}

void PageRowIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The colour is looked up at each paint, so a repaint picks up the current theme.
  paintRowIcon(painter, QRectF(rect()), value_, collection_, kits::FwTheme::of(this).icon.toQColor());
}

}  // namespace vellumo
