// Small painting helpers shared by the kit's self-drawn controls.
#pragma once
#include <QtCore/QRectF>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_color.h"
#include "kits/fenwyk/fw_text_style.h"
#include "kits/runtime/keyboard_mode.h"

namespace vellumo::kits {

inline void fwFillRounded(QPainter& p, const QRectF& r, double radius, const FwColor& fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill.toQColor());
  p.drawRoundedRect(r, radius, radius);
}

// A rounded box with a border drawn inside its edge.
inline void fwStrokeRounded(QPainter& p, const QRectF& r, double radius, double width, const FwColor& stroke) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(stroke.toQColor(), width));
  const double h = width / 2;
  p.drawRoundedRect(r.adjusted(h, h, -h, -h), radius - h, radius - h);
}

inline void fwDrawText(QPainter& p, const QRectF& r, const QString& text, const FwTextStyle& style,
                       Qt::Alignment align = Qt::AlignCenter) {
  p.setFont(style.font());
  p.setPen(style.color.toQColor());
  const QString shown = style.ellipsis ? p.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width())) : text;
  p.drawText(r, int(align), shown);
}

// Focus rings show only while the user navigates with the keyboard.
inline bool fwShowsFocusRing(const QWidget* w) { return w->hasFocus() && KeyboardMode::isOn(); }

// The round handle of the colour surfaces: a 26-point circle in `fill` with
// a 3-point white border and a soft shadow, top-left at `topLeft`.
void fwPaintColorHandle(QPainter& p, QPointF topLeft, const FwColor& fill);

}  // namespace vellumo::kits
