// WorkspaceInspectorColumn: the right-hand column, following the active
// pane. A page or collection shows the inspector built for its uid; a map
// shows the "Map" panel; anything else, no active tab or no inspector to
// build shows the "Info" panel with its hint. Each panel's close button
// hides the column. The inspectors of the last few pages shown stay built
// out of sight, so that going back to one of them shows it at once.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <list>
#include <optional>
#include <string>

#include "model/tab_route.h"

namespace vellumo {

// What an inspector is handed besides its page.
struct InspectorCallbacks {
  std::function<void()> close;               // hides the column
  std::function<void(int tab)> setTab;       // the chosen inspector tab
  std::function<void(const std::string& uid, bool newTab)> openPage;
};

struct InspectorSlot {
  // The inspector of a page or collection; none: the "Info" panel.
  std::function<QWidget*(const std::string& uid, int tab, const InspectorCallbacks& callbacks, QWidget* parent)>
      build;
  // Tells a shown inspector the chosen tab; none: it is built anew.
  std::function<void(QWidget& inspector, int tab)> setTab;
  // The panel of a map (its preview and filters); none: the "Map" panel.
  std::function<QWidget*(int tab, const InspectorCallbacks& callbacks, QWidget* parent)> buildMap;
  // Tells the shown map panel the chosen tab.
  std::function<void(QWidget& panel, int tab)> setMapTab;
};

class WorkspaceInspectorColumn final : public QWidget {
 public:
  WorkspaceInspectorColumn(InspectorSlot slot, InspectorCallbacks callbacks, QWidget* parent = nullptr);

  // The current route of the active tab's active pane (none: no active tab)
  // and the inspector tab of the layout.
  void show(const std::optional<TabRoute>& route, int tab);

  // Inspectors kept out of sight besides the one shown.
  static constexpr std::size_t kKeptInspectors = 5;

  QWidget* panel() const { return panel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Shown { none, info, map, inspector };
  void replace(QWidget* panel, Shown shown, std::string uid, int tab);
  // The kept inspector of `uid` on `tab`, taken out of the kept ones; none
  // when there is none (one kept on another tab that cannot be told goes).
  QWidget* takeKept(const std::string& uid, int tab);
  QWidget* infoPanel(const QString& title, bool withHint);

  InspectorSlot slot_;
  InspectorCallbacks callbacks_;
  QPointer<QWidget> panel_;
  // The column's own info or map panel while it shows one, and its hint:
  // their texts follow the language.
  QPointer<QWidget> ownPanel_;
  QPointer<QWidget> hint_;
  Shown shown_ = Shown::none;
  std::string uid_;
  int tab_ = -1;
  // Inspectors out of sight, the one left last first.
  struct Kept {
    std::string uid;
    QPointer<QWidget> panel;
    int tab = -1;
  };
  std::list<Kept> kept_;
};

}  // namespace vellumo
