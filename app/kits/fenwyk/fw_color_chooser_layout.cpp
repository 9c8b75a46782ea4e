/*
 * Builds the chooser's rows from the current colour, the recent colours and the favourites. The
 * two emptiness tests in `of` decide which section gets the none swatch and which the more tile,
 * so each appears once whenever there is a section. When both lists are empty no section is made,
 * which is what chooseButtonOnly() tests.
 */
#include "kits/fenwyk/fw_color_chooser_layout.h"

namespace vellumo::kits {
namespace {

FwChooserItem noneItem(std::optional<FwColor> color) {
  return {FwChooserItem::Kind::none, {}, QStringLiteral("fw-color-chooser-none"), !color.has_value()};
}

FwChooserItem moreItem() { return {FwChooserItem::Kind::more, {}, QStringLiteral("fw-color-chooser-more"), false}; }

void addColors(std::vector<FwChooserItem>& items, const std::vector<FwColor>& colors, const char* kind,
               std::optional<FwColor> current) {
  for (const FwColor& c : colors) {
    // The kind is part of the key, so a colour that is both recent and a favourite has a different
    // key in each row.
    items.push_back({FwChooserItem::Kind::color, c,
                     QStringLiteral("fw-color-chooser-%1-%2").arg(QLatin1String(kind), c.toHex()),
                     FwColorChooserLayout::isSelected(c, current)});
  }
}

}  // namespace

// Compares at 8 bits per channel, so small floating-point differences do not matter. Without a
// current colour no swatch matches and the none swatch is the selected one.
bool FwColorChooserLayout::isSelected(const FwColor& swatch, std::optional<FwColor> color) {
  return color && swatch.argb32() == color->withAlpha(1).argb32();
}

FwColorChooserLayout FwColorChooserLayout::of(std::optional<FwColor> color, const std::vector<FwColor>& recent,
                                              const std::vector<FwColor>& favorites) {
  FwColorChooserLayout layout;
  if (!recent.empty()) {
    FwChooserSection s{FwChooserSection::Title::recentlyUsed, 0, {noneItem(color)}};
    addColors(s.items, recent, "recent", color);
    if (favorites.empty()) s.items.push_back(moreItem());
    layout.sections.push_back(std::move(s));
  }
  if (!favorites.empty()) {
    FwChooserSection s{FwChooserSection::Title::favorites, recent.empty() ? 0.0 : 8.0, {}};
    if (recent.empty()) s.items.push_back(noneItem(color));
    addColors(s.items, favorites, "favorite", color);
    s.items.push_back(moreItem());
    layout.sections.push_back(std::move(s));
  }
  return layout;
}

}  // namespace vellumo::kits
