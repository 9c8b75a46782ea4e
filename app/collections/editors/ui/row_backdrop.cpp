/*
 * Paints the overlay first and the focus ring over it, so a highlighted row that also has the
 * focus shows both.
 */
#include "collections/editors/ui/row_backdrop.h"

#include <QtGui/QPainter>

namespace vellumo {

void paintRowBackdrop(QPainter& p, const QRectF& box, const kits::FwTheme& theme, std::optional<QColor> overlay,
                      bool focused) {
  if (overlay) {
    p.setPen(Qt::NoPen);
    p.setBrush(*overlay);
    p.drawRoundedRect(box, 6, 6);
  }
  if (focused) {
    p.setPen(QPen(theme.accent.toQColor(), 2));
    p.setBrush(Qt::NoBrush);
    // Half of the 2 px pen falls outside its path; the 1 px inset keeps the ring within the box.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
  }
}

}  // namespace vellumo
