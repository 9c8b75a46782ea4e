// TyTabBarRules: the tab bar's measures and decisions apart from painting:
// each tab's width, the bar's natural width, when the bar turns compact,
// which tabs then drop their labels, the scroll that brings the selected
// tab into view, and the arrow keys the bar takes.
#pragma once
#include <QtCore/QString>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo::kits {

struct TyPanelTab {
  QString label;
  std::optional<FwIcons> icon;
  std::optional<QString> badge;  // shown as it is; none: no badge

  static QString badgeOf(long long count) { return QString::number(count); }
};

// What painting measured of one tab: its label's width in the tab's weight
// and its badge text's width when it has one.
struct TyTabMeasure {
  double labelWidth = 0;
  bool hasIcon = false;
  std::optional<double> badgeWidth;
};

struct TyTabBarRules {
  static constexpr double kInset = 10, kIcon = 16, kGap = 6, kSpacing = 2, kHeight = 32, kBorder = 2, kRadius = 6;

  // One tab's width; a compact tab shows only its icon (and badge).
  static double tabWidth(const TyTabMeasure& m, bool compact);
  // Every tab at full width plus the spacing between neighbours.
  static double naturalWidth(const std::vector<TyTabMeasure>& tabs);
  // Asked for, every tab has an icon, and the natural width does not fit.
  static bool isCompact(bool compactWhenCrowded, const std::vector<TyTabMeasure>& tabs, double availableWidth);
  // Only unselected tabs with an icon of a compact bar.
  static bool tabIsCompact(bool barCompact, bool selected, bool hasIcon) { return barCompact && !selected && hasIcon; }
  // The scroll offset after bringing [start, end) into a view of `viewWidth`
  // scrolled by `offset`: minimally so its end shows, then its start, so a
  // tab wider than the view ends aligned to its start. Clamped to the
  // content.
  static double revealOffset(double offset, double viewWidth, double contentWidth, double start, double end);

  enum class Arrow { none, next, previous };
  // Right and Left without Control, Shift, Alt or Meta.
  static Arrow arrowFor(int qtKey, bool control, bool shift, bool alt, bool meta);
};

}  // namespace vellumo::kits
