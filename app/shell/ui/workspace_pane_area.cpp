#include "shell/ui/workspace_pane_area.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/workspace/ui/ty_split_pane.h"
#include "shell/page_navigator.h"
#include "shell/ui/pane_toolbars.h"
#include "shell/ui/workspace_pane_host.h"
#include "shell/workspace_titles.h"

namespace vellumo {

WorkspacePaneArea::WorkspacePaneArea(Deps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), split_(new kits::TySplitPane(this)) {
  setObjectName(QStringLiteral("workspace-panes"));
  split_->setObjectName(QStringLiteral("workspace-split"));
  split_->setMinPaneWidth(kMinPaneWidth);
  split_->setOnWeightsChanged(
      [this](const std::vector<double>& weights) { deps_.send(TabsEvents::SetPaneWeights{weights}); });
  split_->setOnReorder([this](int from, int to) { deps_.send(TabsEvents::MovePane{from, to}); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split_);
  split_->hide();
  qApp->installEventFilter(this);
}

WorkspacePaneArea::~WorkspacePaneArea() { qApp->removeEventFilter(this); }

void WorkspacePaneArea::show(const TabsState& tabs, const PaneToolbar& shared,
                             const std::map<std::string, int>& focusRequests, const ShellTexts& texts) {
  const WorkspaceTab* tab = tabs.loaded ? tabs.activeTab() : nullptr;
  tabId_ = tab ? tab->id() : std::string();
  activePaneId_ = tab ? tab->activePaneId() : std::string();

  // Hosts of panes outside the active tab leave now; the split pane deletes
  // their boxes after the current event.
  std::map<std::string, QPointer<WorkspacePaneHost>> kept;
  std::vector<kits::TySplitPaneItem> items;
  if (tab) {
    const auto& panes = tab->panes();
    const bool splitTab = panes.size() >= 2;
    for (std::size_t i = 0; i < panes.size(); ++i) {
      const TabPane& pane = panes[i];
      const std::string key = tab->id() + "/" + pane.id;
      QPointer<WorkspacePaneHost> host;
      if (auto found = hosts_.find(key); found != hosts_.end()) host = found->second;
      if (!host) host = new WorkspacePaneHost(pane.id, deps_.screens);
      host->setSplit(splitTab);
      PaneToolbar toolbar = shared;
      QString label;
      if (splitTab) {
        const auto request = focusRequests.find(pane.id);
        toolbar = PaneToolbars::split(
            shared, {pane.id, i, panes.size(), pane.id == tab->activePaneId(),
                     request == focusRequests.end() ? 0 : request->second,
                     [send = deps_.send, id = pane.id] { send(TabsEvents::ClosePane{id}); }});
        label = texts.app.splitPanePosition(WorkspaceShell::routeTitle(pane.history.current(), tabs, texts),
                                            qint64(i + 1), qint64(panes.size()));
      }
      host->show(pane.history.current(), toolbar);
      items.push_back({QString::fromStdString(key), host, label});
      kept[key] = host;
    }
  }
  hosts_ = std::move(kept);
  split_->setPanes(std::move(items), tab ? tab->weights() : std::nullopt);
  split_->setActivePaneId(tab ? std::optional<QString>(QString::fromStdString(tab->id() + "/" + activePaneId_))
                              : std::nullopt);
  split_->setVisible(tab != nullptr);
}

WorkspacePaneHost* WorkspacePaneArea::host(const std::string& paneId) const {
  const auto found = hosts_.find(tabId_ + "/" + paneId);
  return found == hosts_.end() ? nullptr : found->second.data();
}

bool WorkspacePaneArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) activateFrom(watched);
  // Never claimed: the press or the focus goes on to the pane's content.
  return false;
}

void WorkspacePaneArea::activateFrom(QObject* target) {
  if (!target->isWidgetType()) return;
  WorkspacePaneHost* host = WorkspacePaneHost::holding(target);
  if (!host || !host->split() || host->paneId() == activePaneId_) return;
  if (!isAncestorOf(host)) return;
  // After the event: the activation rebuilds the toolbars, which must not
  // happen while the content still handles the press.
  QTimer::singleShot(0, this, [this, id = host->paneId()] {
    if (id != activePaneId_ && this->host(id)) deps_.navigator.focusPane(id);
  });
}

void WorkspacePaneArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  deps_.navigator.setPaneAreaWidth(width());
}

void WorkspacePaneArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kits::FwTheme::of(this).background.toQColor());
}

}  // namespace vellumo
