// TyTabStripModel: the arithmetic of the workspace's tab strip — the shared
// tab width and overflow, the drag that reorders tabs with its slide of the
// neighbours, the divider lines and the entries of a tab's context menu.
// No widget: TyTabStrip (ui/) draws the strip and feeds this its drags.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_menu_entry.h"

namespace vellumo::kits {

class TyTabStripModel {
 public:
  static constexpr double kBarHeight = 36;
  static constexpr double kNewTabWidth = 36;  // the plus button with its insets
  static constexpr double kTabTop = 4;
  static constexpr double kTabHeight = 32;
  static constexpr double kAutoScrollEdge = 24;
  static constexpr double kAutoScrollStep = 8;

  // The width of one tab slot for a tab area `area` wide holding `count` tabs.
  static double tabWidth(double area, int count, double minTab, double maxTab);
  static double rowWidth(double tabWidth, int count) { return std::max(tabWidth * count, 0.0); }
  static bool overflows(double rowWidth, double area) { return rowWidth > area - kNewTabWidth + 0.5; }
  // Whole numbers with halves going away from zero.
  static int roundHalfAway(double v);
  // The divider line right of tab `index` shows when that tab is neither
  // active nor the last and the next one is not active.
  static bool showsDivider(int index, int count, std::optional<int> activeIndex);
  // Wheel: the horizontal delta when there is one, else the vertical one.
  static double wheelScroll(double dx, double dy) { return dx != 0 ? dx : dy; }
  // Trackpad pan: against the fingers, horizontal when it clearly is.
  static double panScroll(double dx, double dy) { return std::abs(dx) > 0.5 ? -dx : -dy; }

  // --- Drag to reorder ----------------------------------------------------
  void startDrag(const QString& id, int index);
  // Moves the dragged tab by `dx`; the tab never leaves the row.
  void dragBy(double dx, double tabWidth, int count);
  // The index the dragged tab would take now.
  int target(double tabWidth, int count) const;
  // How far tab `index` is shifted from its slot while dragging.
  double shift(int index, double tabWidth, int count) const;
  // The (from, to) to report, if the order changes; ends the drag.
  std::optional<std::pair<int, int>> endDrag(double tabWidth, int count);
  std::optional<QString> draggedId() const { return dragged_; }
  double dragOffset() const { return offset_; }

  // --- Context menu -------------------------------------------------------
  struct MenuActions {
    std::function<void()> close, closeOthers, closeToTheRight;
    std::function<void()> reopenClosed;  // absent: no entry
    std::optional<TyShortcut> closeShortcut, reopenShortcut;
  };
  static std::vector<TyMenuEntry> menuEntries(const TessaryTexts& texts, int index, int count,
                                              std::vector<TyMenuItem> extra, const MenuActions& actions);

 private:
  std::optional<QString> dragged_;
  int source_ = 0;
  double offset_ = 0;
};

}  // namespace vellumo::kits
