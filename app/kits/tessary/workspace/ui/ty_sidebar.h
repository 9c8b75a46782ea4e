// The workspace sidebar: TySidebar stacks a header (which also drags the
// window), a scrolling list of sections, a divider and a footer;
// TySidebarSection is a collapsible group; TySidebarItem is one navigation
// row that selects on click and opens in a new tab with the primary
// modifier or a middle click; TySidebarFooter holds the fixed rows and the
// account control. The owner rebuilds them from its state.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_menu_entry.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/workspace/ty_open_gesture.h"

namespace vellumo::kits {

class TyCountBadge;
class TyDisclosure;
class TyWindow;
class TyTitleBar;

class TySidebar : public QWidget {
 public:
  TySidebar(QWidget* header, std::vector<QWidget*> sections, QWidget* footer, const QString& semanticLabel,
            TyWindow* window = nullptr, QWidget* parent = nullptr);
  TyTitleBar* titleBar() const { return titleBar_; }
  QScrollArea* list() const { return list_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TyTitleBar* titleBar_;
  QScrollArea* list_;
};

class TySidebarFooter : public QWidget {
 public:
  TySidebarFooter(std::vector<QWidget*> items, QWidget* account, QWidget* parent = nullptr);
};

class TySidebarSection : public QWidget {
 public:
  TySidebarSection(const QString& title, std::vector<QWidget*> items, QWidget* trailing = nullptr,
                   QWidget* parent = nullptr);
  bool isCollapsed() const { return collapsed_; }
  void toggle();
  TyDisclosure* header() const { return header_; }

 private:
  TyDisclosure* header_;
  QWidget* body_;
  bool collapsed_ = false;
};

class TySidebarItem : public TyInteractive {
  Q_OBJECT

 public:
  static constexpr double kHeight = 32;

  explicit TySidebarItem(const QString& label, std::optional<FwIcons> icon = std::nullopt, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  const QString& label() const { return label_; }
  void setLeading(QWidget* leading);
  void setCount(std::optional<int> count);
  void setItemSelected(bool selected);
  void setOnSelect(std::function<void()> f) { onSelect_ = std::move(f); }
  void setOnOpenInNewTab(std::function<void()> f) { onOpenInNewTab_ = std::move(f); }
  // The context menu's items with their dividers and submenus.
  void setMenuItems(std::vector<TyMenuEntry> entries);
  QSize sizeHint() const override { return {200, int(kHeight) + 1}; }
  // The fill drawn now (accent when selected, hover overlay when hovered).
  FwColor fillTarget() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void draw(QPainter& p, const QRectF& box, const TyInteractionStates& s);
  void open();
  double contentLeft() const;

  QString label_;
  std::optional<FwIcons> icon_;
  QPointer<QWidget> leading_;
  TyCountBadge* badge_ = nullptr;
  bool selected_ = false;
  bool hovered_ = false;
  TyMiddleClick middle_;
  std::function<void()> onSelect_, onOpenInNewTab_;
  std::vector<TyMenuEntry> menuItems_;
  TyColorTween fill_;
};

}  // namespace vellumo::kits
