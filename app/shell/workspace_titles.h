// The workspace's titles and keys derived from the tabs: what a tab, a pane
// and the window are called, which icon a tab shows, which pages the panes
// show, and the key under which a pane keeps its screen.
//
// Pages and collections are looked up in the tabs' watched records: no
// record yet gives the empty title, a record without a page the "no longer
// exists" text, an empty or blank title the untitled text.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <QString>

#include "kits/fenwyk/fw_icons.h"
#include "shell/shell_texts.h"
#include "shell/tabs_state.h"

namespace vellumo::WorkspaceShell {

QString routeTitle(const TabRoute& route, const TabsState& tabs, const ShellTexts& texts);
// "Map", or "Connections of …" for a centre page whose record is there.
QString mapTitle(const TabRoute& route, const TabsState& tabs, const ShellTexts& texts);
// The title of the current route of the tab's active pane.
QString activeRouteTitle(const WorkspaceTab& tab, const TabsState& tabs, const ShellTexts& texts);
// The tab strip's label: the active title, with " +n" for the further
// panes of a split tab.
QString tabLabel(const WorkspaceTab& tab, const TabsState& tabs, const ShellTexts& texts);
// The window's title: the app's name alone without an active tab, for the
// new tab page and while the active title is empty.
QString windowTitle(const TabsState& tabs, const ShellTexts& texts);

// A page or collection route draws the page's own kit icon when it has one;
// every route has a fallback by its kind.
kits::FwIcons routeIcon(const TabRoute& route, const TabsState& tabs);

// The uids of the pages and collections the panes of every tab show now.
std::set<std::string> shownUids(const TabsState& tabs);

// "content-{type: page, uid: …}": the normalized route written plainly, so
// that a pane keeps its screen while only the moment-of-opening fields of
// its route change.
QString contentKey(const TabRoute& route);

}  // namespace vellumo::WorkspaceShell
