// Closing the page editors that no pane of any tab shows any more: each is
// flushed, then released (one whose final save fails stays loaded).
#pragma once

#include <QCoroTask>

#include "shell/tabs_state.h"

namespace vellumo {

class OpenEditorCache;

namespace HiddenEditors {
// `editors` must outlive the task.
QCoro::Task<void> close(OpenEditorCache& editors, const TabsState& tabs);
}

}  // namespace vellumo
