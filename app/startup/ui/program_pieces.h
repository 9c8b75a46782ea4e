// ProgramPieces: what the composition root builds over the main window
// beside the container's services, handed by constructor to the screens it
// composes. Which pieces exist is decided once, where the program is
// composed: the running program has all of them; a composition of part of
// the program (a test's) leaves a piece empty and the screens do without it.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

namespace vellumo {

class RestoreFlow;
class RestoreUndo;
class WindowCloseGuard;
class WorkspaceSwapRunner;

// The restore's parts over the window. Each is built at its first call and
// lives as long as the container.
struct RestorePieces {
  // Empty: no swap runs in this composition.
  std::function<std::shared_ptr<WorkspaceSwapRunner>()> swapRunner;
  // Empty: restore and its undo do nothing.
  std::function<std::shared_ptr<RestoreFlow>()> flow;
  // Empty: the data page shows no undo copy.
  std::function<std::shared_ptr<RestoreUndo>()> undo;
};

struct ProgramPieces {
  // The window's close guard; none: each workspace screen keeps its own.
  std::shared_ptr<WindowCloseGuard> closeGuard;
  RestorePieces restore;
};

}  // namespace vellumo
