/*
 * Picks a list row's overlay from its interaction state, and gives the menu button its spoken
 * label and its popover's opening point.
 */
#include "kits/tessary/ty_row_rules.h"

#include "kits/tessary/ty_colors.h"

namespace vellumo::kits {

FwColor TyListRowRules::fill(const FwTheme& t, const TyInteractionStates& s) {
  // Tested first, so a selected row looks the same while pressed or hovered.
  if (s.selected) return TyColors::accentOverlay(t);
  if (s.pressed) return TyColors::pressedOverlay(t);
  if (s.hovered) return TyColors::hoverOverlay(t);
  return FwColor{0, 0, 0, 0};
}

QString TyMenuButtonRules::semanticLabel(const QString& label, const QString& secondaryText) {
  return secondaryText.isEmpty() ? label : label + QStringLiteral(", ") + secondaryText;
}

QPointF TyMenuButtonRules::pressPosition(std::optional<QRectF> globalBox) {
  return globalBox ? globalBox->bottomLeft() : QPointF(0, 0);
}

}  // namespace vellumo::kits
