// TyTabBar: the row of view tabs inside a panel or a dialog.
//
//   auto* tabs = new TyTabBar(parent);
//   tabs->setTabs({{"Properties", FwIcons::info, {}}, {"Comments", FwIcons::chatBubble, TyPanelTab::badgeOf(3)}});
//   tabs->setSelectedIndex(0);
//   tabs->setOnSelect([&](int i) { tabs->setSelectedIndex(i); show(i); });
//   tabs->setCompactWhenCrowded(true);   // unselected tabs may shrink to their icons
//
// The selected tab is underlined in the accent colour. The row scrolls
// sideways when it does not fit and brings the selected tab into view after
// the frame in which the selection changed; Left and Right move the focus to
// the previous and next control.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/tessary/ty_tab_bar_rules.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {

class TyTabBar;

// One tab of the bar; the bar keeps one per position it has ever shown.
class TyTabBarTab final : public TyInteractive {
 public:
  TyTabBarTab(TyTabBar* bar, QWidget* parent);
  void present(const TyPanelTab& tab, int index, int count, bool selected, bool compact);
  bool isCompact() const { return compact_; }
  const TyPanelTab& tab() const { return tab_; }

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  TyTabBar* bar_;
  TyPanelTab tab_;
  int index_ = 0;
  bool compact_ = false;
  TyColorTween fill_, border_;
};

class TyTabBar final : public QWidget {
 public:
  explicit TyTabBar(QWidget* parent = nullptr);

  void setTabs(std::vector<TyPanelTab> tabs);
  void setSelectedIndex(int index);
  int selectedIndex() const { return selectedIndex_; }
  void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }
  // Absent: tabs have no context menu.
  void setOnContextMenu(std::function<void(int, QPoint)> onContextMenu);
  void setCompactWhenCrowded(bool compact);

  int tabCount() const { return int(tabs_.size()); }
  TyTabBarTab* tab(int index) const;
  bool isCompact() const { return compact_; }
  double scrollOffset() const { return offset_; }
  void setScrollOffset(double offset);
  // Measures of the tabs as painting lays them out.
  std::vector<TyTabMeasure> measures() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  friend class TyTabBarTab;
  void rebuild();
  void relayout();
  void revealSelected();

  std::vector<TyPanelTab> tabs_;
  int selectedIndex_ = 0;
  std::optional<int> seenSelected_;
  std::function<void(int)> onSelect_;
  std::function<void(int, QPoint)> onContextMenu_;
  bool compactWhenCrowded_ = false;
  bool compact_ = false;
  QWidget* strip_;
  std::vector<TyTabBarTab*> views_;  // only grows
  double offset_ = 0;
};

}  // namespace vellumo::kits
