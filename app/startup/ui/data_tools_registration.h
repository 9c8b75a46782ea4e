// The data tools in the running program: the controller behind the backup,
// restore, erase and data-folder commands, registered once where the program
// is composed and made on first use over the container's services, and the
// workspace commands that reach it.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

#include "platform/provider.h"
#include "shell/workspace_actions.h"
#include "startup/ui/program_pieces.h"

namespace vellumo {

class DataToolsController;
class ServiceLocator;
class TaskScope;

namespace DataToolsRegistration {

// Registers the controller in `services`, made on first use. Its lock is
// the lock-off one; its restore and erase run over `restore`'s flow and swap
// runner, and do nothing where those pieces are empty.
void install(ServiceLocator& services, RestorePieces restore);

// The controller `install` registered.
std::shared_ptr<DataToolsController> controller(ServiceLocator& services);

// Sets backup and restore of `commands`; they run over `view` while it is
// there, started in `scope` (which must outlive the commands).
void bindCommands(AppCommands& commands, Provider<DataToolsController> tools, QPointer<QWidget> view,
                  const TaskScope& scope);

}  // namespace DataToolsRegistration

}  // namespace vellumo
