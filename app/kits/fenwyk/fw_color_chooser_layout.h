// FwColorChooserLayout: the rows of the compact colour chooser.
//
// With no recent and no favourite colours the chooser is a single "Choose
// color" button; otherwise a recent row and/or a favourites row, with the
// none swatch heading the first row shown and the more-colours tile ending
// the last one.
#pragma once
#include <QtCore/QString>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

struct FwChooserItem {
  enum class Kind { none, color, more };
  Kind kind = Kind::none;
  FwColor color;  // for Kind::color
  QString key;
  bool selected = false;
};

struct FwChooserSection {
  enum class Title { recentlyUsed, favorites };
  Title title = Title::recentlyUsed;
  double gapAbove = 0;  // 8 above the favourites when recent colours are shown
  std::vector<FwChooserItem> items;
};

struct FwColorChooserLayout {
  // Empty when the chooser is only the "Choose color" button.
  std::vector<FwChooserSection> sections;
  bool chooseButtonOnly() const { return sections.empty(); }

  static FwColorChooserLayout of(std::optional<FwColor> color, const std::vector<FwColor>& recent,
                                 const std::vector<FwColor>& favorites);
  // A swatch shows selected when its ARGB equals `color` made opaque.
  static bool isSelected(const FwColor& swatch, std::optional<FwColor> color);
};

}  // namespace vellumo::kits
