// TyTabStrip: the 36-point bar of document tabs at the top of the window.
// Tabs share the width between a minimum and a maximum and the row scrolls
// when they do not fit; tabs activate, close (button, middle click, menu),
// reorder by dragging and take Left and Right between them; a plus button
// opens a new tab. Its empty space is the window's title bar. The owner
// keeps the tabs: the strip reports requests and shows what it is given.
#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/ty_shortcut.h"
#include "kits/tessary/workspace/ty_tab_strip_model.h"
#include "kits/tessary/workspace/ui/ty_title_bar.h"
#include "platform/timer_source.h"

namespace vellumo::kits {

class TyIconButton;
class TyTabStripTab;

struct TyTabStripItem {
  QString id;
  QString title;
  std::optional<FwIcons> icon;
  QString tooltip;  // empty: the title
  bool isPreview = false;
};

struct TyTabStripActions {
  std::function<void(const QString&)> onSelect, onClose, onCloseOthers, onCloseToTheRight;
  std::function<void(int, int)> onReorder;
  std::function<void()> onNewTab;        // absent: the plus button is disabled
  std::function<void()> onReopenClosed;  // absent: no menu entry
  std::function<std::vector<TyMenuItem>(const QString&)> menuItemsFor;
  std::optional<TyShortcut> newTabShortcut, closeTabShortcut, reopenTabShortcut;
};

class TyTabStrip : public TyTitleBar {
 public:
  explicit TyTabStrip(QWidget* parent = nullptr);
  ~TyTabStrip() override;

  void setTabs(std::vector<TyTabStripItem> tabs, std::optional<QString> activeId);
  void setActions(TyTabStripActions actions);
  void setTabWidths(double minWidth, double maxWidth);
  void setLeading(std::vector<QWidget*> leading);

  double tabWidth() const { return tabWidth_; }
  bool overflows() const { return overflow_; }
  const TyTabStripModel& model() const { return model_; }
  TyTabStripTab* tab(const QString& id) const;
  TyIconButton* newTabButton() const { return plus_; }
  QScrollArea* scrollArea() const { return scroll_; }
  int count() const { return int(tabs_.size()); }

  // From the tabs.
  void startDrag(int index);
  void dragBy(double dx, QPoint globalPos);
  void endDrag();
  void focusNeighbour(int index, int step);
  void openMenu(int index, QPoint globalPos);
  const TyTabStripActions& actions() const { return actions_; }
  const std::vector<TyTabStripItem>& tabs() const { return tabs_; }
  std::optional<QString> activeId() const { return activeId_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Bar;
  void relayout(bool animate);
  void scheduleReveal();
  void reveal();
  void autoScroll(QPoint globalPos);
  void tick();
  void stopTimer() { timer_.reset(); }

  Bar* bar_;
  QWidget* leadingBox_;
  QWidget* area_;
  QScrollArea* scroll_;
  QWidget* row_;
  TyIconButton* plus_;
  std::vector<QWidget*> leading_;
  std::vector<TyTabStripItem> tabs_;
  std::optional<QString> activeId_;
  std::map<QString, QPointer<TyTabStripTab>> tabWidgets_;
  TyTabStripActions actions_;
  TyTabStripModel model_;
  double minTab_ = 120, maxTab_ = 220;
  double tabWidth_ = 0;
  bool overflow_ = false;
  int direction_ = 0;
  std::unique_ptr<PendingTimer> timer_;
};

}  // namespace vellumo::kits
