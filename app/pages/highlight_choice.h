// HighlightChoice: the swatches the highlight popover offers and what a
// pick in it turns into.
//
// The popover shows the current highlight selected, the recent and the
// saved colours; a current colour in neither list is shown first among the
// recent ones. Picking the swatch of the current colour keeps a named
// highlight's name; any other colour (a swatch or one mixed in the colour
// dialog) becomes "#RRGGBB" and goes first in the recent colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "editor/color_choice.h"

namespace vellumo {

struct HighlightSwatches {
  std::optional<QColor> current;
  std::vector<QColor> recent;
  std::vector<QColor> saved;
};

struct HighlightOutcome {
  ColorChoice choice;
  std::optional<std::vector<std::string>> recentColors;  // none: unchanged
};

struct HighlightChoice {
  // `current` is the selection's highlight value (a name or "#RRGGBB").
  static HighlightSwatches swatches(const std::optional<std::string>& current, bool dark,
                                    const std::vector<std::string>& recentColors,
                                    const std::vector<std::string>& savedColors);
  // A swatch of the popover.
  static HighlightOutcome swatch(const QColor& color, const std::optional<std::string>& current, bool dark,
                                 const std::vector<std::string>& recentColors);
  // A colour from the colour dialog.
  static HighlightOutcome custom(const QColor& color, const std::vector<std::string>& recentColors);
  // The no-colour swatch.
  static HighlightOutcome none() { return {ColorChoice{true, std::nullopt}, std::nullopt}; }
};

}  // namespace vellumo
