/*
 * Computes widths, drag offsets and menu entries for a row of equal-width tabs. `startDrag`
 * records the tab and its index, `dragBy` accumulates its movement, and `target` turns that into
 * an index which both `shift` and `endDrag` use, so the preview and the reported move agree. Width
 * and count are not stored; callers pass the current ones.
 */
#include "kits/tessary/workspace/ty_tab_strip_model.h"

#include <algorithm>
#include <cmath>

namespace vellumo::kits {

double TyTabStripModel::tabWidth(double area, int count, double minTab, double maxTab) {
  const double raw = count > 0 ? (area - kNewTabWidth) / count : maxTab;
  // An area of 836 with four tabs gives (836 - 36) / 4 = 200 before the limits. The inner max
  // keeps the bounds in order, so `minTab` wins over a smaller `maxTab`.
  return std::clamp(raw, minTab, std::max(minTab, maxTab));
}

int TyTabStripModel::roundHalfAway(double v) { return int(std::round(v)); }

bool TyTabStripModel::showsDivider(int index, int count, std::optional<int> activeIndex) {
  if (index == count - 1 || activeIndex == index || activeIndex == index + 1) return false;
  return true;
}

void TyTabStripModel::startDrag(const QString& id, int index) {
  dragged_ = id;
  source_ = index;
  offset_ = 0;
}

void TyTabStripModel::dragBy(double dx, double tabWidth, int count) {
  if (!dragged_) return;
  // Clamped at each step, so overshoot is dropped and turning back moves the tab at once. Source 1
  // of four tabs 100 wide can travel from -100 to 200.
  offset_ = std::clamp(offset_ + dx, -source_ * tabWidth, std::max(0, count - source_ - 1) * tabWidth);
}

int TyTabStripModel::target(double tabWidth, int count) const {
  if (tabWidth <= 0 || count <= 0) return source_;
  return std::clamp(source_ + roundHalfAway(offset_ / tabWidth), 0, count - 1);
}

double TyTabStripModel::shift(int index, double tabWidth, int count) const {
  if (!dragged_) return 0;
  if (index == source_) return offset_;
  const int t = target(tabWidth, count);
  // Source 1, offset 160 and width 100 give target 3: tabs 2 and 3 slide one slot left.
  if (source_ < t && index > source_ && index <= t) return -tabWidth;
  if (t < source_ && index >= t && index < source_) return tabWidth;
  return 0;
}

std::optional<std::pair<int, int>> TyTabStripModel::endDrag(double tabWidth, int count) {
  if (!dragged_) return std::nullopt;
  const int t = target(tabWidth, count);
  // `source_` and `offset_` keep their values; `shift` answers 0 again because `dragged_` is
  // empty.
  dragged_.reset();
  if (t == source_) return std::nullopt;
  return std::pair{source_, t};
}

std::vector<TyMenuEntry> TyTabStripModel::menuEntries(const TessaryTexts& texts, int index, int count,
                                                      std::vector<TyMenuItem> extra, const MenuActions& actions) {
  std::vector<TyMenuEntry> entries;
  for (auto& item : extra) entries.emplace_back(std::move(item));
  if (!entries.empty()) entries.emplace_back(TyMenuDivider{});
  entries.emplace_back(TyMenuItem{.label = texts.closeTab(), .onSelected = actions.close, .shortcut = actions.closeShortcut});
  entries.emplace_back(TyMenuItem{.label = texts.closeOtherTabs(), .onSelected = actions.closeOthers, .enabled = count >= 2});
  entries.emplace_back(
      TyMenuItem{.label = texts.closeTabsToTheRight(), .onSelected = actions.closeToTheRight, .enabled = index < count - 1});
  if (actions.reopenClosed) {
    entries.emplace_back(TyMenuDivider{});
    entries.emplace_back(
        TyMenuItem{.label = texts.reopenClosedTab(), .onSelected = actions.reopenClosed, .shortcut = actions.reopenShortcut});
  }
  return entries;
}

}  // namespace vellumo::kits
