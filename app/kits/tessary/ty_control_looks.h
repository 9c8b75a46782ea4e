// The colour rules of the kit's controls for a given state set, apart from
// painting, so that each rule is checked without a window.
#pragma once
#include <QtCore/QString>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {

enum class TyButtonKind { primary, secondary, text };

struct TyButtonColors {
  FwColor background, foreground, overlay;
  // The overlay composited over the background.
  FwColor fill() const;
};

struct TyLooks {
  // Ordinary source-over blending of `over` onto `under`.
  static FwColor composite(const FwColor& over, const FwColor& under);

  // A default button always looks primary.
  static TyButtonColors button(const FwTheme& t, TyButtonKind kind, bool isDefault, const TyInteractionStates& s);
  // Pressed, then selected, then hovered; transparent otherwise.
  static FwColor iconButtonOverlay(const FwTheme& t, const TyInteractionStates& s);
  static FwColor iconButtonIcon(const FwTheme& t, const TyInteractionStates& s);
  // The count's digits below 1000 (for max 999), else "999+".
  static QString countBadgeText(int count, int max = 999);

  struct ChipLook {
    FwColor fill, border, content;
  };
  static ChipLook filterChip(const FwTheme& t, const TyInteractionStates& s);

  struct RadioLook {
    FwColor ring;
    bool dot = false;
    FwColor dotColor;
  };
  static RadioLook radio(const FwTheme& t, bool selected, bool enabled);

  struct Border {
    FwColor color;
    double width = 1;
    friend bool operator==(const Border&, const Border&) = default;
  };
  static Border textField(const FwTheme& t, bool hasError, bool focused, bool enabled);

  // The modal barrier of dialogs and of the palette route: background and
  // text half way, at 0.3.
  static FwColor subtleDivider(const FwTheme& t) { return FwColor::lerp(t.background, t.text, 0.5).withAlpha(0.3); }
};

}  // namespace vellumo::kits
