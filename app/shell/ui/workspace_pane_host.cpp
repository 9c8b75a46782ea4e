/*
 * Holds one pane's screen and decides at each show() whether to keep or replace it. An equal
 * content key leads to an update in place, a different one to a new screen that takes over the
 * layout slot and the focus proxy.
 */
#include "shell/ui/workspace_pane_host.h"

#include <QVBoxLayout>

#include "shell/ui/pane_screens.h"
#include "shell/ui/pane_toolbars.h"
#include "shell/workspace_titles.h"

namespace vellumo {

WorkspacePaneHost::WorkspacePaneHost(std::string paneId, const PaneScreens& screens, QWidget* parent)
    : QWidget(parent), paneId_(std::move(paneId)), screens_(screens) {
  setObjectName(QString::fromStdString("workspace-pane-" + paneId_));
  // The focus node: the pane takes the focus and hands it to its screen.
  setFocusPolicy(Qt::ClickFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void WorkspacePaneHost::show(const TabRoute& route, const PaneToolbar& toolbar) {
  const QString key = WorkspaceShell::contentKey(route);
  if (content_ && key == key_) {
    // Two different routes can share a key; the screen then stays and is only told the new route.
    if (route != route_) screens_.update(*content_, route);
    route_ = route;
    if (toolbar.single) PaneActiveLine::removeAll(content_);
    content_->setToolbar(toolbar);
    return;
  }
  // The old screen is told first and deleted later, since it may still be handling the event that
  // led here.
  if (content_) {
    content_->leave();
    content_->hide();
    content_->deleteLater();
  }
  key_ = key;
  route_ = route;
  content_ = screens_.build(route, toolbar, this);
  content_->setProperty("contentKey", key_);
  layout()->addWidget(content_);
  setFocusProxy(content_);
  content_->show();
}

void WorkspacePaneHost::leave() {
  if (content_) content_->leave();
}

WorkspacePaneHost* WorkspacePaneHost::holding(QObject* widget) {
  // Starts at the widget itself, so a host passed in is its own answer.
  for (QObject* at = widget; at; at = at->parent()) {
    if (auto* host = dynamic_cast<WorkspacePaneHost*>(at)) return host;
  }
  return nullptr;
}

}  // namespace vellumo
