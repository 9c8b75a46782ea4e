// The collection screen as a workspace pane shows it: its state holder from
// the service container, its texts in the window's language, and its hooks
// reaching the workspace's navigator, page actions, notices and the
// application that opens web and mail addresses.
#pragma once

#include <functional>
#include <string>

#include "pages/menu/page_menu.h"
#include "shell/ui/pane_screens.h"

namespace vellumo {

class PageNavigator;
class ServiceLocator;
class WorkspaceRootState;

namespace WorkspaceScreens {
// Builds collection routes' panes; `menu` is the page menu of rows in the
// workspace's lists, which entries share.
// `exportCsv` exports a collection as a CSV file; may be empty.
void installCollection(PaneScreens& screens, ServiceLocator& services, WorkspaceRootState& root, PageMenuHooks menu,
                       std::function<void(QWidget* context, const Page& collection)> exportCsv);
// The properties panel under a collection entry's title, over the store's
// services and the workspace's notices; its relation editors open pages
// through `navigator`. None without the collection store.
std::function<QWidget*(const Page& entry, bool readOnly)> entryPropertiesPanel(ServiceLocator& services,
                                                                             PageNavigator& navigator);
// A collection's properties panel, as the inspector's Properties tab shows
// it, opening its property dialogs over the store's services; none without
// the collection store.
std::function<QWidget*(const std::string& collectionUid, QWidget* parent)> collectionPropertiesPanel(
    ServiceLocator& services, PageNavigator& navigator);
}  // namespace WorkspaceScreens

}  // namespace vellumo
