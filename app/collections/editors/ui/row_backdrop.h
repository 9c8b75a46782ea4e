// The backdrop of an editor or property row: a rounded overlay (hover or
// highlight) and the accent focus ring, both with the rows' 6 px corners.
#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

#include "kits/fenwyk/fw_theme.h"

class QPainter;

namespace vellumo {

void paintRowBackdrop(QPainter& p, const QRectF& box, const kits::FwTheme& theme, std::optional<QColor> overlay,
                      bool focused);

}  // namespace vellumo
