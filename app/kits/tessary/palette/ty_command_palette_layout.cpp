/*
 * Computes the palette box from the page size and stacks the list's rows as slots in content
 * coordinates. compute() walks the groups with a running y, and the two lookups search the
 * resulting rows, so painting and hit tests can share one geometry.
 */
#include "kits/tessary/palette/ty_command_palette_layout.h"

#include <algorithm>

namespace vellumo::kits {

TyPaletteBox paletteBoxFor(QSizeF page) {
  const double W = page.width(), H = page.height();
  TyPaletteBox box;
  box.top = std::max(0.12 * H, 32.0);
  // At H = 800 the top is 96 and the 672 left is capped at 560; at H = 180 the 116 left is raised
  // to 160.
  box.maxHeight = std::max(std::min(H - box.top - 32, 560.0), 160.0);
  box.width = std::min(W - 32, 640.0);
  return box;
}

TyCommandListLayout TyCommandListLayout::compute(const std::vector<TyCommandGroup>& groups, bool hasMore,
                                                 double width, const TyCommandLineMetrics& lines) {
  using M = TyCommandRowMetrics;
  TyCommandListLayout out;
  std::size_t count = hasMore ? 1 : 0;
  for (const auto& g : groups) count += g.items.size() + 1;
  out.rows.reserve(count);
  const double textWidth = std::max(0.0, width - 2 * M::kListInset - 2 * M::kRowInsetX - M::kLeadingWidth - M::kLeadingGap);
  double y = M::kListInset;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const auto& g = groups[gi];
    // A group without items gets no header either.
    if (g.items.empty()) continue;
    if (g.title || g.trailing) {
      const double trailing = g.trailing ? g.trailing->sizeHint().height() : 0;
      const double h = std::max(M::kHeaderMin, M::kHeaderTop + std::max(g.title ? lines.header : 0.0, trailing) + M::kHeaderBottom);
      out.rows.push_back({TyCommandRowKind::header, int(gi), -1, y, h, 0});
      y += h;
    }
    for (std::size_t ii = 0; ii < g.items.size(); ++ii) {
      const auto& item = g.items[ii];
      const double details = item.details && item.details.measure ? item.details.measure(textWidth).height() : 0;
      const bool twoLine = item.subtitle || bool(item.details);
      const double text = lines.title + (item.subtitle ? lines.subtitle : 0) + details;
      // A 19-high title needs 31, so the box is 36 and the slot 38; a 17-high subtitle makes them
      // 48 and 50.
      const double box = std::max(twoLine ? M::kTwoLine : M::kSingleLine, text + 2 * M::kRowInsetY);
      const double h = box + 2 * M::kRowGap;
      out.rows.push_back({TyCommandRowKind::entry, int(gi), int(ii), y, h, details});
      y += h;
    }
  }
  if (hasMore) {
    const double h = M::kSingleLine + 2 * M::kRowGap;
    out.rows.push_back({TyCommandRowKind::loadMore, -1, -1, y, h, 0});
    y += h;
  }
  out.contentHeight = out.rows.empty() ? 0 : y + M::kListInset;
  return out;
}

std::size_t TyCommandListLayout::firstRowBelow(double y) const {
  // The search relies on the slots being stacked in order, each starting where the one before
  // ends.
  const auto it = std::upper_bound(rows.begin(), rows.end(), y,
                                   [](double v, const TyCommandRowSlot& r) { return v < r.top + r.height; });
  return std::size_t(it - rows.begin());
}

int TyCommandListLayout::rowAt(double y) const {
  const std::size_t i = firstRowBelow(y);
  // The inset above the first row and the space after the last belong to no row.
  if (i >= rows.size() || y < rows[i].top) return -1;
  return int(i);
}

}  // namespace vellumo::kits
