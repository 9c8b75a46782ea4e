/*
 * Keeps the user's column widths in one map and, in a second, the owner's width at the time of
 * each change. widthOf() reads the first; reconcile() compares the second with the new columns to
 * decide which overrides survive. A drag runs through beginResize(), updateResize() and
 * endResize(), while adjustWidth() does one step at once.
 */
#include "kits/tessary/table/ty_column_widths.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

double TyColumnWidths::clampWidth(double w) { return std::clamp(w, kMinWidth, kMaxWidth); }

double TyColumnWidths::rounded(double width) { return std::round(width); }

double TyColumnWidths::widthOf(const TyDataColumn& column) const {
  const auto it = overrides_.constFind(column.id);
  const double w = it != overrides_.constEnd() ? *it : column.width;
  // std::clamp needs ordered bounds; with a minimum of 200 and a maximum of 150 the column gets
  // 200.
  const double lo = column.minWidth, hi = std::max(column.minWidth, column.maxWidth);
  return std::clamp(w, lo, hi);
}

std::optional<double> TyColumnWidths::overrideOf(const QString& id) const {
  const auto it = overrides_.constFind(id);
  if (it == overrides_.constEnd()) return std::nullopt;
  return *it;
}

void TyColumnWidths::reconcile(const std::vector<TyDataColumn>& columns) {
  QHash<QString, double> ownerWidths;
  for (const auto& c : columns) ownerWidths.insert(c.id, c.width);
  for (auto it = bases_.begin(); it != bases_.end();) {
    const auto owner = ownerWidths.constFind(it.key());
    if (owner != ownerWidths.constEnd() && *owner == it.value()) {
      ++it;
      continue;
    }
    // The dragged column keeps its override but loses its base, which endResize() records anew
    // from the current owner width.
    if (resizing_ != it.key()) overrides_.remove(it.key());
    it = bases_.erase(it);
  }
}

void TyColumnWidths::beginResize(const TyDataColumn& column, double shownWidth) {
  resizing_ = column.id;
  dragStart_ = shownWidth;
  dragDistance_ = 0;
  bases_.insert(column.id, column.width);
}

bool TyColumnWidths::updateResize(const TyDataColumn& column, double dx) {
  if (resizing_ != column.id) return false;
  // The sum is kept unclamped, so the edge follows the pointer back only after an overshoot is
  // undone: from 100, moving -50 shows 80, and +20 more still shows 80.
  dragDistance_ += dx;
  overrides_.insert(column.id, clampWidth(dragStart_ + dragDistance_));
  return true;
}

std::optional<double> TyColumnWidths::endResize(const TyDataColumn& column) {
  if (resizing_ != column.id) return std::nullopt;
  resizing_.reset();
  const double w = clampWidth(rounded(overrideOf(column.id).value_or(column.width)));
  overrides_.insert(column.id, w);
  // A rebuild during the drag may have dropped the base; without one the
  // override would outlive every later width of the owner.
  if (!bases_.contains(column.id)) bases_.insert(column.id, column.width);
  return w;
}

double TyColumnWidths::adjustWidth(const TyDataColumn& column, double shownWidth, double step) {
  const double w = clampWidth(rounded(shownWidth + step));
  bases_.insert(column.id, column.width);
  overrides_.insert(column.id, w);
  return w;
}

}  // namespace vellumo::kits
