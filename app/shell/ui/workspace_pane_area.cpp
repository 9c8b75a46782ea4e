/*
 * Lays the active tab's panes out in that tab's own split pane and keeps recently shown tabs built
 * behind it in a stacked layout. Each show() first tells the hosts of the tab that was in front
 * that they are inactive, then reuses or makes the hosts of the active tab, hands them to its
 * split pane, drops the tabs no longer kept and raises the result. User input leaves as events or
 * navigator calls; the active tab and pane ids held here change only in show().
 */
#include "shell/ui/workspace_pane_area.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QStackedLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/workspace/ui/ty_split_pane.h"
#include "shell/page_navigator.h"
#include "shell/ui/pane_toolbars.h"
#include "shell/ui/workspace_pane_host.h"
#include "shell/workspace_titles.h"

namespace vellumo {

namespace {

// The toolbar and the spoken position of the pane at `index` of `tab`; a
// tab that is not in front has no active pane.
std::pair<PaneToolbar, QString> paneToolbar(const WorkspaceTab& tab, std::size_t index, bool inFront,
                                            const PaneToolbar& shared, const std::map<std::string, int>& focusRequests,
                                            const TabsState& tabs, const ShellTexts& texts,
                                            const std::function<void(const TabsEvent&)>& send) {
  const auto& panes = tab.panes();
  const TabPane& pane = panes[index];
  PaneToolbar toolbar = shared;
  QString label;
  // A single pane keeps the shared toolbar, marked active only when its tab is in front, and its
  // label stays empty.
  if (panes.size() >= 2) {
    const auto request = focusRequests.find(pane.id);
    // The close callback copies the pane id, because `pane` belongs to a state that may be
    // replaced before the button is pressed.
    toolbar = PaneToolbars::split(
        shared, {pane.id, index, panes.size(), inFront && pane.id == tab.activePaneId(),
                 request == focusRequests.end() ? 0 : request->second,
                 [send, id = pane.id] { send(TabsEvents::ClosePane{id}); }});
    // Positions count from one: index 0 of two panes is passed as 1 and 2.
    label = texts.app.splitPanePosition(WorkspaceShell::routeTitle(pane.history.current(), tabs, texts),
                                        qint64(index + 1), qint64(panes.size()));
  } else {
    toolbar.active = inFront;
  }
  return {std::move(toolbar), label};
}

}  // namespace

WorkspacePaneArea::WorkspacePaneArea(Deps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), stack_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("workspace-panes"));
  stack_->setContentsMargins(0, 0, 0, 0);
  // Made up front so that split_ is never null, even before the first show() or without an active
  // tab.
  empty_ = makeSplit();
  split_ = empty_;
  split_->hide();
  // Filtering on the whole application is what lets the area see presses and focus changes of
  // widgets nested deep in a pane; a filter on the area alone would see only its own events.
  qApp->installEventFilter(this);
}

WorkspacePaneArea::~WorkspacePaneArea() { qApp->removeEventFilter(this); }

kits::TySplitPane* WorkspacePaneArea::makeSplit() {
  auto* split = new kits::TySplitPane(this);
  split->setMinPaneWidth(kMinPaneWidth);
  split->setOnWeightsChanged(
      [this](const std::vector<double>& weights) { deps_.send(TabsEvents::SetPaneWeights{weights}); });
  split->setOnReorder([this](int from, int to) { deps_.send(TabsEvents::MovePane{from, to}); });
  stack_->addWidget(split);
  return split;
}

// Removing the id before putting it first keeps it in the list once: showing C with A, B, C listed
// gives C, A, B. forget() relies on this order. The split pane is made on the first visit, or
// again if it was deleted meanwhile.
WorkspacePaneArea::TabPanes& WorkspacePaneArea::panesOf(const std::string& tabId) {
  TabPanes& panes = tabs_[tabId];
  if (!panes.split) panes.split = makeSplit();
  shownOrder_.remove(tabId);
  shownOrder_.push_front(tabId);
  return panes;
}

void WorkspacePaneArea::show(const TabsState& tabs, const PaneToolbar& shared,
                             const std::map<std::string, int>& focusRequests, const ShellTexts& texts) {
  const WorkspaceTab* tab = tabs.loaded ? tabs.activeTab() : nullptr;
  // The old id is needed once more below; when the same tab is shown again both ids are equal and
  // nothing is sent back.
  const std::string previousTab = std::exchange(tabId_, tab ? tab->id() : std::string());
  activePaneId_ = tab ? tab->activePaneId() : std::string();
  if (!previousTab.empty() && previousTab != tabId_) sendBack(tabs, previousTab, shared, texts);

  kits::TySplitPane* front = empty_;
  if (tab) {
    // Hosts of panes that left the tab go now; the split pane deletes their
    // boxes after the current event.
    TabPanes& own = panesOf(tab->id());
    std::map<std::string, QPointer<WorkspacePaneHost>> kept;
    std::vector<kits::TySplitPaneItem> items;
    const auto& panes = tab->panes();
    for (std::size_t i = 0; i < panes.size(); ++i) {
      const TabPane& pane = panes[i];
      QPointer<WorkspacePaneHost> host;
      if (auto found = own.hosts.find(pane.id); found != own.hosts.end()) host = found->second;
      // The pointer is also null when the old host was deleted elsewhere, so a pane can get a
      // fresh host under the same id.
      if (!host) host = new WorkspacePaneHost(pane.id, deps_.screens);
      host->setSplit(panes.size() >= 2);
      auto [toolbar, label] = paneToolbar(*tab, i, true, shared, focusRequests, tabs, texts, deps_.send);
      host->show(pane.history.current(), toolbar);
      // The item key joins both ids, so pane p2 of tab t1 is "t1/p2". setActivePaneId below must
      // build it in the same form to match.
      items.push_back({QString::fromStdString(tab->id() + "/" + pane.id), host, label});
      kept[pane.id] = host;
    }
    // Leaving comes before setPanes, while the dropped hosts are still in place.
    for (const auto& [id, host] : own.hosts) {
      if (host && !kept.contains(id)) host->leave();
    }
    own.hosts = std::move(kept);
    own.split->setPanes(std::move(items), tab->weights());
    own.split->setActivePaneId(QString::fromStdString(tab->id() + "/" + activePaneId_));
    front = own.split;
  }
  // Runs after panesOf has put the active tab first in the order, so that the active tab counts as
  // the first one kept.
  forget(tabs);
  // split_ may belong to a tab that forget() has just dropped. It can still be used here because
  // forget() only schedules the deletion.
  if (split_ != front) split_->setObjectName(QString());
  split_ = front;
  split_->setObjectName(QStringLiteral("workspace-split"));
  stack_->setCurrentWidget(split_);
  split_->setVisible(tab != nullptr);
}

void WorkspacePaneArea::sendBack(const TabsState& tabs, const std::string& tabId, const PaneToolbar& shared,
                                 const ShellTexts& texts) {
  const auto own = tabs_.find(tabId);
  const WorkspaceTab* tab = tabs.tabWithId(tabId);
  if (own == tabs_.end() || !tab) return;
  const auto& panes = tab->panes();
  // Hosts that were never built or are already deleted are skipped; the others keep their route
  // and get a toolbar that is not active.
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const auto host = own->second.hosts.find(panes[i].id);
    if (host == own->second.hosts.end() || !host->second) continue;
    host->second->show(panes[i].history.current(),
                       paneToolbar(*tab, i, false, shared, {}, tabs, texts, deps_.send).first);
  }
}

void WorkspacePaneArea::forget(const TabsState& tabs) {
  std::size_t shown = 0;
  for (auto id = shownOrder_.begin(); id != shownOrder_.end();) {
    // Closed tabs fail the first test and do not add to the count. With seven open tabs listed,
    // the seventh raises `shown` to 7, exceeds kKeptTabs and is dropped.
    if (tabs.tabWithId(*id) && ++shown <= kKeptTabs) {
      ++id;
      continue;
    }
    TabPanes& gone = tabs_[*id];
    for (const auto& [paneId, host] : gone.hosts) {
      if (host) host->leave();
    }
    if (gone.split) gone.split->deleteLater();
    // The map entry goes first, since `*id` can no longer be read once the list node is erased.
    tabs_.erase(*id);
    id = shownOrder_.erase(id);
  }
}

WorkspacePaneHost* WorkspacePaneArea::host(const std::string& paneId) const {
  const auto own = tabs_.find(tabId_);
  if (own == tabs_.end()) return nullptr;
  const auto found = own->second.hosts.find(paneId);
  return found == own->second.hosts.end() ? nullptr : found->second.data();
}

bool WorkspacePaneArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) activateFrom(watched);
  // Never claimed: the press or the focus goes on to the pane's content.
  return false;
}

void WorkspacePaneArea::activateFrom(QObject* target) {
  // The application filter also gets events of objects that are not widgets, such as windows.
  if (!target->isWidgetType()) return;
  WorkspacePaneHost* host = WorkspacePaneHost::holding(target);
  if (!host || !host->split() || host->paneId() == activePaneId_) return;
  // A host found by the walk may sit in another area, whose own filter deals with it.
  if (!isAncestorOf(host)) return;
  // After the event: the activation rebuilds the toolbars, which must not
  // happen while the content still handles the press.
  QTimer::singleShot(0, this, [this, id = host->paneId()] {
    // Checked again because the active pane or tab may have changed before the timer ran. The
    // timer is bound to the area, so it does not fire once the area is gone.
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
