/*
 * Computes tab widths and, from them, whether the bar turns compact; separately finds the scroll
 * offset that reveals a tab and sorts out arrow keys.
 */
#include "kits/tessary/ty_tab_bar_rules.h"

#include <QtCore/Qt>
#include <algorithm>

namespace vellumo::kits {

double TyTabBarRules::tabWidth(const TyTabMeasure& m, bool compact) {
  double w = 2 * kInset;
  if (m.hasIcon) w += kIcon;
  // With an icon, a label of 50 and a badge of 12, a tab is 110 wide in full and 54 compact.
  if (!(compact && m.hasIcon)) w += (m.hasIcon ? kGap : 0) + m.labelWidth;
  if (m.badgeWidth) w += kGap + *m.badgeWidth;
  return w;
}

double TyTabBarRules::naturalWidth(const std::vector<TyTabMeasure>& tabs) {
  double w = 0;
  for (const auto& t : tabs) w += tabWidth(t, false);
  if (tabs.size() > 1) w += kSpacing * double(tabs.size() - 1);
  return w;
}

bool TyTabBarRules::isCompact(bool compactWhenCrowded, const std::vector<TyTabMeasure>& tabs, double availableWidth) {
  if (!compactWhenCrowded) return false;
  if (!std::all_of(tabs.begin(), tabs.end(), [](const TyTabMeasure& t) { return t.hasIcon; })) return false;
  // Compares full widths, so turning compact can't itself undo the decision.
  return naturalWidth(tabs) > availableWidth;
}

double TyTabBarRules::revealOffset(double offset, double viewWidth, double contentWidth, double start, double end) {
  if (end > offset + viewWidth) offset = end - viewWidth;
  // Runs last so the start wins: a view of 100 at 0 and a tab from 120 to 260 give 160, then 120.
  if (start < offset) offset = start;
  return std::clamp(offset, 0.0, std::max(0.0, contentWidth - viewWidth));
}

TyTabBarRules::Arrow TyTabBarRules::arrowFor(int qtKey, bool control, bool shift, bool alt, bool meta) {
  if (control || shift || alt || meta) return Arrow::none;
  if (qtKey == Qt::Key_Right) return Arrow::next;
  if (qtKey == Qt::Key_Left) return Arrow::previous;
  return Arrow::none;
}

}  // namespace vellumo::kits
