/*
 * Paints a selectable tile in two passes around its content, fill and border first and the focus
 * ring last, with colours from the theme of the tile widget.
 */
#include "collections/screen/ui/choice_tile_paint.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo {
namespace {

constexpr double kChoiceTileRadius = 6;

}  // namespace

void paintChoiceTile(QPainter& p, const QWidget* tile, const QRectF& box, const kits::TyInteractionStates& s,
                     bool chosen) {
  const kits::FwTheme theme = kits::FwTheme::of(tile);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side centres the 1 wide border on pixel centres: a box from 0 to 100
  // is stroked from 0.5 to 99.5, sharp and within the box.
  const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
  // Selected wins over pressed and hovered, so a chosen tile keeps its look.
  if (chosen) {
    kits::TyPaint::roundedFill(p, inner, kChoiceTileRadius, kits::TyColors::accentOverlay(theme));
  } else if (s.pressed || s.hovered) {
    kits::TyPaint::roundedFill(p, inner, kChoiceTileRadius,
                               s.pressed ? kits::TyColors::pressedOverlay(theme) : kits::TyColors::hoverOverlay(theme));
  }
  kits::TyPaint::roundedStroke(p, inner, kChoiceTileRadius, chosen ? theme.accent : theme.divider, 1);
}

void paintChoiceTileFocus(QPainter& p, const QWidget* tile, const QRectF& box, const kits::TyInteractionStates& s) {
  if (s.focused) kits::TyBorders::focus(tile).paint(p, box);
}

}  // namespace vellumo
