// The data tools in the running program: the controller behind the backup,
// restore, erase and data-folder commands, made on first use over the
// container's services, and the workspace commands that reach it.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

#include "shell/workspace_actions.h"

namespace vellumo {

class DataToolsController;
class ServiceLocator;
class TaskScope;

namespace DataToolsRegistration {

// The controller, registered in `services` the first time it is asked for.
// Its lock is the lock-off one and its restore flow and erase are left to
// those features: until they are registered, restore and erase do nothing.
std::shared_ptr<DataToolsController> controller(ServiceLocator& services);

// Sets backup and restore of `commands`; they run over `view` while it is
// there, started in `scope` (which must outlive the commands).
void bindCommands(AppCommands& commands, ServiceLocator& services, QPointer<QWidget> view, const TaskScope& scope);

}  // namespace DataToolsRegistration

}  // namespace vellumo
