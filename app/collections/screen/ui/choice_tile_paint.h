// How the collection dialogs' selectable tiles (a new collection's choice, a
// new property's type) show their state: the selected, pressed or hovered
// background, a rounded border in the theme's colours, and the focus ring.
#pragma once

#include <QtCore/QRectF>

#include "kits/tessary/ty_interaction.h"

class QPainter;
class QWidget;

namespace vellumo {

// The background and the border, under the tile's content.
void paintChoiceTile(QPainter& painter, const QWidget* tile, const QRectF& box, const kits::TyInteractionStates& states,
                     bool chosen);
// The focus ring, over the tile's content, while the tile has the focus.
void paintChoiceTileFocus(QPainter& painter, const QWidget* tile, const QRectF& box,
                          const kits::TyInteractionStates& states);

}  // namespace vellumo
