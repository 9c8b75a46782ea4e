// StartPhaseScreens: the screens the app root shows for the start-up gate's
// phases that need more than the splash: the failure screen when the
// database could not be opened (its retry runs the gate again), and the
// workspace once it is ready.
//
// UI thread only. The screens it makes call back through a weak handle, so a
// screen that outlives it does nothing.
#pragma once

#include <functional>
#include <memory>

#include "platform/provider.h"
#include "startup/ui/program_pieces.h"
#include "startup/ui/workspace_root_view.h"
#include "store/engine/database_open_result.h"

class QWidget;

namespace vellumo {

class DatabaseBoundServices;
class DataToolsController;
class DesktopLayoutController;
class NoticeSink;

class StartPhaseScreens : public std::enable_shared_from_this<StartPhaseScreens> {
 public:
  struct Hooks {
    // Runs the start-up gate again.
    std::function<void()> retry;
    // Why the last run of the gate could not open the database.
    std::function<DatabaseOpenFailure()> failure;
    // The root's desktop layout, which outlives the workspace; empty or
    // none: the workspace reads the stored layout and keeps its own.
    std::function<DesktopLayoutController*()> layout;
  };

  struct Services {
    // The failure screen's retry reopens the database-bound services.
    Provider<DatabaseBoundServices> bound;
    Provider<NoticeSink> notices;
    // The failure screen's safety copy.
    Provider<DataToolsController> dataTools;
    WorkspaceRootView::Services workspace;
  };

  // The workspace screens are built with `pieces`.
  StartPhaseScreens(Services services, Hooks hooks, ProgramPieces pieces = {});
  StartPhaseScreens(const StartPhaseScreens&) = delete;
  StartPhaseScreens& operator=(const StartPhaseScreens&) = delete;

  QWidget* failureScreen(QWidget* parent);
  QWidget* workspaceScreen(QWidget* parent);

 private:
  const Services services_;
  Hooks hooks_;
  ProgramPieces pieces_;
};

}  // namespace vellumo
