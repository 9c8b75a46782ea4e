// TyTabbedPanel: a side panel (the inspector) with a header above its
// content.
//
//   auto* panel = new TyTabbedPanel(body, [] { hideInspector(); });
//   panel->setObjectName("inspector-panel");
//   panel->setTitle("Properties");      // shown while there are no tabs
//   panel->setTabs({{"Properties", FwIcons::info, {}}, {"Comments", FwIcons::chatBubble, {}}});
//   panel->setSelectedIndex(0);
//   panel->setOnSelect([&](int i) { panel->setSelectedIndex(i); show(i); });
//
// The header is 44 high with 8 of padding left and right, a 1-point divider
// along its bottom and no fill: the title (bodyStrong, one line, a heading,
// 4 points in) or, once there are tabs, the kit's tab bar (compact when
// crowded) aligned to the bottom-left, then the 28-point close button with
// the tooltip "Close". The content fills the rest. Without a selection
// callback a click on a tab changes nothing.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

#include "kits/tessary/ty_tab_bar_rules.h"

class QHBoxLayout;

namespace vellumo::kits {

class TyHeadingLabel;
class TyIconButton;
class TyTabBar;

class TyTabbedPanel final : public QWidget {
 public:
  TyTabbedPanel(QWidget* content, std::function<void()> onClose, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  // The header's tabs; none shows the title.
  void setTabs(std::vector<TyPanelTab> tabs);
  void setSelectedIndex(int index);
  void setOnSelect(std::function<void(int)> onSelect);
  TyTabBar* tabBar() const { return tabBar_; }
  TyHeadingLabel* titleLabel() const { return title_; }
  TyIconButton* closeButton() const { return close_; }
  QWidget* content() const { return content_; }
  QWidget* header() const { return header_; }

 protected:
  void changeEvent(QEvent*) override;

 private:
  QWidget* header_;
  QHBoxLayout* headerRow_;
  QWidget* titleArea_;
  TyHeadingLabel* title_;
  TyTabBar* tabBar_;
  TyIconButton* close_;
  QWidget* content_;
};

}  // namespace vellumo::kits
