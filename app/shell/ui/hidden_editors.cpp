/*
 * Gathers the uids the tabs show during the call itself and hands them to the cache's closeExcept.
 */
#include "shell/ui/hidden_editors.h"

#include "editor/engine/open_editor_cache.h"
#include "shell/workspace_titles.h"

namespace vellumo::HiddenEditors {

QCoro::Task<void> close(OpenEditorCache& editors, const TabsState& tabs) {
  return editors.closeExcept(WorkspaceShell::shownUids(tabs));
}

}  // namespace vellumo::HiddenEditors
