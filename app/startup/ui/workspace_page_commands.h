// The page commands of the workspace's menus and keys (Page menu, New
// Subpage), run by the page actions over the workspace's view: pin, move,
// duplicate, copy link, archive and back, trash, a new subpage.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>

#include "shell/workspace_actions.h"

namespace vellumo {

class PageActions;
class TaskScope;

namespace WorkspacePageCommands {
// `actions` and `scope` must outlive the commands; the actions' notices and
// dialogs show over `view` while it is there.
void bind(AppCommands& commands, PageActions& actions, const TaskScope& scope, QPointer<QObject> view);
}  // namespace WorkspacePageCommands

}  // namespace vellumo
