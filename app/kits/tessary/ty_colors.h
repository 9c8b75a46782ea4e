// TyColors: the translucent state overlays painted over a control's fill.
// The opacity replaces the colour's alpha; it is not multiplied with it.
#pragma once
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {

struct TyColors {
  static FwColor hoverOverlay(const FwTheme& t) { return t.text.withAlpha(0.06); }
  static FwColor pressedOverlay(const FwTheme& t) { return t.text.withAlpha(0.10); }
  static FwColor accentOverlay(const FwTheme& t) { return t.accent.withAlpha(0.12); }
  // Text and icons of a disabled control: the secondary text colour at half
  // its opacity. The secondary colour alone is too close to the text colour
  // (the dark theme's is the same), so a disabled control would read as an
  // enabled one.
  static FwColor disabledContent(const FwTheme& t) { return t.textSecondary.withAlpha(t.textSecondary.a * 0.5); }
};

}  // namespace vellumo::kits
