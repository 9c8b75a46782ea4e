// RestoreComposition: the restore's parts joined into the running program —
// the workspace swap's runner over the window, the container's database and
// its bound services, the opener, the restore service with its undo copy,
// the undo, and the restore flow the commands and the hand-over start.
//
// UI thread only. Everything registered lives as long as the container;
// none of it is bound to the database, so a restore outlives its own swap.
#pragma once

#include "startup/ui/program_pieces.h"

class QMainWindow;

namespace vellumo {

class AppComposition;
class ServiceLocator;

struct RestoreComposition {
  // `window` and `composition` must outlive the container's services. The
  // pieces reach what was registered; `services` must outlive them.
  static RestorePieces install(ServiceLocator& services, QMainWindow& window, AppComposition& composition);
};

}  // namespace vellumo
