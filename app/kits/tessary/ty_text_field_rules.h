// The text field's rules that need no window: how many lines a field shows
// and how high its box is, and the look of the search field drawn as a
// button.
#pragma once
#include <optional>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {

// How many lines a field may hold: one at most uses, up to 8 (from 3) for a
// long text. A password entry is always one line.
struct TyTextLines {
  int maxLines = 1;
  std::optional<int> minLines;
  bool obscureText = false;

  int effectiveMax() const;
  int effectiveMin() const;
  bool isMultiLine() const { return effectiveMax() > 1; }
};

struct TyTextFieldRules {
  static constexpr double kMinBoxHeight = 32, kInsetX = 10, kInsetY = 8, kRadius = 6;
  // The box for `contentLines` lines of text `lineHeight` high: the lines
  // shown are clamped to the field's range (beyond the maximum the text
  // scrolls), plus the insets, at least 32.
  static double boxHeight(const TyTextLines& lines, int contentLines, double lineHeight);
};

// The search field drawn as a button: 32 high, radius 6, filled with the
// background (the hover overlay over it while hovered) and outlined in
// accent 2 wide while focused, else outline 1 wide.
struct TySearchButtonLook {
  static constexpr double kHeight = 32, kInset = 8, kRadius = 6, kIconSize = 16, kIconGap = 8, kShortcutGap = 4;
  FwColor fill, border;
  double borderWidth = 1;

  static TySearchButtonLook of(const FwTheme& t, const TyInteractionStates& s);
};

}  // namespace vellumo::kits
