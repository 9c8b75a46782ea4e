// WorkspacePaneHost: one pane of the active tab — its keyboard focus node and
// the screen of its current route. The screen is kept while the route's
// content key stays (it is told the new route and toolbar) and built anew
// when the key changes.
#pragma once

#include <optional>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <string>

#include "model/tab_route.h"
#include "ui_services/ui/pane_toolbar.h"

namespace vellumo {

class PaneScreens;

class WorkspacePaneHost final : public QWidget {
 public:
  // `screens` must outlive the host.
  WorkspacePaneHost(std::string paneId, const PaneScreens& screens, QWidget* parent = nullptr);

  void show(const TabRoute& route, const PaneToolbar& toolbar);
  // A pane of a split tab: a pointer down or the focus entering it makes it
  // active.
  void setSplit(bool split) { split_ = split; }
  bool split() const { return split_; }

  const std::string& paneId() const { return paneId_; }
  PaneContent* content() const { return content_; }
  const QString& contentKey() const { return key_; }
  // The host leaves its tab: its screen hears it before the host goes.
  void leave();

  // The host that holds `widget`, or none.
  static WorkspacePaneHost* holding(QObject* widget);

 private:
  std::string paneId_;
  const PaneScreens& screens_;
  QPointer<PaneContent> content_;
  QString key_;
  // The route the screen was last told: it hears of a route only when it
  // changes, not on every change of the tabs.
  std::optional<TabRoute> route_;
  bool split_ = false;
};

}  // namespace vellumo
