/*
 * Works out a text field's line range and box height, and the colours of the search button, from
 * plain values alone.
 */
#include "kits/tessary/ty_text_field_rules.h"

#include <algorithm>

#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_control_looks.h"

namespace vellumo::kits {

int TyTextLines::effectiveMax() const { return obscureText ? 1 : std::max(1, maxLines); }

// The maximum wins over a larger minLines, which also keeps the clamp's bounds in order: minLines
// 3 with obscureText gives 1.
int TyTextLines::effectiveMin() const { return std::clamp(minLines.value_or(1), 1, effectiveMax()); }

double TyTextFieldRules::boxHeight(const TyTextLines& lines, int contentLines, double lineHeight) {
  const int shown = std::clamp(contentLines, lines.effectiveMin(), lines.effectiveMax());
  return std::max(kMinBoxHeight, 2 * kInsetY + shown * lineHeight);
}

TySearchButtonLook TySearchButtonLook::of(const FwTheme& t, const TyInteractionStates& s) {
  TySearchButtonLook look;
  look.fill = s.hovered ? TyLooks::composite(TyColors::hoverOverlay(t), t.background) : t.background;
  look.border = s.focused ? t.accent : t.outline;
  look.borderWidth = s.focused ? 2 : 1;
  return look;
}

}  // namespace vellumo::kits
