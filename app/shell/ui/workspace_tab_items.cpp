/*
 * Translates the tabs state into what the tab strip displays and into the callbacks it runs. Both
 * functions take a snapshot and are called again on each rebuild. Callbacks that select or keep a
 * tab go to the navigator, the others become events for `send`.
 */
#include "shell/ui/workspace_tab_items.h"

#include "shell/page_navigator.h"
#include "shell/workspace_shortcuts.h"
#include "shell/workspace_titles.h"

namespace vellumo::WorkspaceTabItems {

std::vector<kits::TyTabStripItem> items(const TabsState& tabs, const ShellTexts& texts) {
  std::vector<kits::TyTabStripItem> result;
  result.reserve(tabs.tabs.size());
  for (const WorkspaceTab& tab : tabs.tabs) {
    kits::TyTabStripItem item;
    item.id = QString::fromStdString(tab.id());
    item.title = WorkspaceShell::tabLabel(tab, tabs, texts);
    item.icon = WorkspaceShell::routeIcon(tab.currentRoute(), tabs);
    // Set before the tooltip, which a tab that is not a preview goes without.
    item.isPreview = tab.preview();
    if (item.isPreview) item.tooltip = texts.app.tabPreviewTooltip(item.title);
    result.push_back(std::move(item));
  }
  return result;
}

kits::TyTabStripActions actions(const TabsState& tabs, const ShellTexts& texts, PageNavigator& navigator,
                                std::function<void(const TabsEvent&)> send) {
  const auto id = [](const QString& tabId) { return tabId.toStdString(); };
  kits::TyTabStripActions a;
  // The navigator is held by reference and must outlive the strip's callbacks, while `send` is
  // copied into each one that uses it.
  a.onSelect = [&navigator, id](const QString& tabId) { navigator.onTabTap(id(tabId)); };
  a.onClose = [send, id](const QString& tabId) { send(TabsEvents::CloseTab{id(tabId)}); };
  a.onCloseOthers = [send, id](const QString& tabId) { send(TabsEvents::CloseOtherTabs{id(tabId)}); };
  a.onCloseToTheRight = [send, id](const QString& tabId) { send(TabsEvents::CloseTabsToRight{id(tabId)}); };
  a.onReorder = [send](int from, int to) { send(TabsEvents::MoveTab{from, to}); };
  a.onNewTab = [send] { send(TabsEvents::NewTab{}); };
  // Left unset when no closed tab is kept, which is how the strip learns that there is nothing to
  // reopen.
  if (!tabs.closed.empty()) a.onReopenClosed = [send] { send(TabsEvents::ReopenClosedTab{}); };
  const WorkspaceTab* preview = tabs.previewTab();
  // The id is copied because the menu is asked for later, when `preview` may point into a replaced
  // state. An empty id means no preview tab, and no extra entry is offered then.
  const std::string previewId = preview ? preview->id() : std::string();
  a.menuItemsFor = [&navigator, previewId, keep = texts.app.keepTabOpen(), id](const QString& tabId) {
    std::vector<kits::TyMenuItem> extras;
    if (!previewId.empty() && id(tabId) == previewId) {
      kits::TyMenuItem item;
      item.label = keep;
      item.onSelected = [&navigator, previewId] { navigator.keepTab(previewId); };
      extras.push_back(std::move(item));
    }
    return extras;
  };
  a.newTabShortcut = ShortcutKeys::newTab();
  a.closeTabShortcut = ShortcutKeys::closeTab();
  a.reopenTabShortcut = ShortcutKeys::reopenTab();
  return a;
}

}  // namespace vellumo::WorkspaceTabItems
