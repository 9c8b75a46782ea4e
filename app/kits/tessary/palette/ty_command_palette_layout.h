// Geometry of the command palette: the box its route places over the page,
// and the rows of its entry list.
//
// All rows are laid out on every build (the list is short enough: a few
// hundred entries after several "Load more"); painting then touches only
// the rows in view, found by binary search over the row tops.
#pragma once
#include <QtCore/QSizeF>
#include <vector>

#include "kits/tessary/palette/ty_command_item.h"

namespace vellumo::kits {

// The palette box on a page of width W and height H: `top` below the page's
// top edge, `width` wide, centred, at most `maxHeight` tall (the minimum of
// 160 applies last, so a very low window gets a box that runs past it).
struct TyPaletteBox {
  double top = 0, maxHeight = 0, width = 0;
  friend bool operator==(const TyPaletteBox&, const TyPaletteBox&) = default;
};
TyPaletteBox paletteBoxFor(QSizeF page);

// Line heights of the row texts, measured once per build by the view.
struct TyCommandLineMetrics {
  double title = 19;     // TyText.body
  double subtitle = 17;  // TyText.captionSecondary
  double header = 19;    // TyText.bodyStrongSecondary
};

enum class TyCommandRowKind { header, entry, loadMore };

struct TyCommandRowSlot {
  TyCommandRowKind kind = TyCommandRowKind::entry;
  int group = -1, item = -1;  // indexes into the groups
  double top = 0, height = 0;  // the slot, spacing around the box included
  double detailsHeight = 0;    // entry rows with details
};

struct TyCommandRowMetrics {
  static constexpr double kListInset = 4;
  static constexpr double kRowGap = 1;  // above and below every row's box
  static constexpr double kRowInsetX = 8, kRowInsetY = 6;
  static constexpr double kLeadingWidth = 20, kLeadingGap = 8, kTrailingGap = 8;
  static constexpr double kSingleLine = 36, kTwoLine = 44;
  static constexpr double kHeaderMin = 28, kHeaderTop = 8, kHeaderBottom = 2, kHeaderLeft = 12, kHeaderRight = 4;
  static constexpr double kRadius = 6;
};

// Lays out every row for a list `width` wide (insets included). The text
// column's width for details is the row's width less the leading column.
// `trailingHeight(group)` gives a group header's trailing control height.
struct TyCommandListLayout {
  std::vector<TyCommandRowSlot> rows;
  double contentHeight = 0;  // the list's insets included

  static TyCommandListLayout compute(const std::vector<TyCommandGroup>& groups, bool hasMore, double width,
                                     const TyCommandLineMetrics& lines);
  // The first row whose slot ends below `y`.
  std::size_t firstRowBelow(double y) const;
  // The row under `y`, or -1.
  int rowAt(double y) const;
};

}  // namespace vellumo::kits
