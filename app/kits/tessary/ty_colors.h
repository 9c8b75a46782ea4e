// TyColors: the translucent state overlays painted over a control's fill.
// The opacity replaces the colour's alpha; it is not multiplied with it.
#pragma once
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {

struct TyColors {
  static FwColor hoverOverlay(const FwTheme& t) { return t.text.withAlpha(0.06); }
  static FwColor pressedOverlay(const FwTheme& t) { return t.text.withAlpha(0.10); }
  static FwColor accentOverlay(const FwTheme& t) { return t.accent.withAlpha(0.12); }
};

}  // namespace vellumo::kits
