// TyTabbedPanel: a side panel (the inspector) with a header above its
// content.
//
//   auto* panel = new TyTabbedPanel(body, [] { hideInspector(); });
//   panel->setObjectName("inspector-panel");
//   panel->setTitle("Properties");      // shown while there are no tabs
//   panel->setTabBar(tabs);             // a tab bar replaces the title
//
// The header is 44 high with 8 of padding left and right, a 1-point divider
// along its bottom and no fill: the title (bodyStrong, one line, a heading,
// 4 points in) or the tab bar aligned to the bottom-left, then the 28-point
// close button with the tooltip "Close". The content fills the rest.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>

class QHBoxLayout;

namespace vellumo::kits {

class TyHeadingLabel;
class TyIconButton;

class TyTabbedPanel final : public QWidget {
 public:
  TyTabbedPanel(QWidget* content, std::function<void()> onClose, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  // The header's tabs (ownership taken; null goes back to the title).
  void setTabBar(QWidget* tabBar);
  QWidget* tabBar() const { return tabBar_; }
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
  QWidget* tabBar_ = nullptr;
  TyIconButton* close_;
  QWidget* content_;
};

}  // namespace vellumo::kits
