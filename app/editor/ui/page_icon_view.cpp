/*
 * Paints one icon value into a widget whose square size is set once, at construction. The theme is
 * read again at each paint and no colour is kept, so a repaint picks up whatever theme the widget
 * then has.
 */
#include "editor/ui/page_icon_view.h"

#include <QPainter>

#include <utility>

#include "editor/ui/page_icon_painter.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo {

PageIconView::PageIconView(QString value, std::optional<kits::FwIcons> fallback, int size, Tint tint, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), fallback_(fallback), tint_(tint) {
  setFixedSize(size, size);
}

void PageIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const kits::FwTheme theme = kits::FwTheme::of(this);
  PageIconPainter::paint(painter, QRectF(rect()), value_, fallback_,
                         (tint_ == Tint::icon ? theme.icon : theme.text).toQColor());
}

}  // namespace vellumo
