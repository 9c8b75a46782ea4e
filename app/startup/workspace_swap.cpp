/*
 * Publishes a running swap as one shared state and turns its changes into actions for the app
 * root. begin sets the kind and end clears it. The follower compares what arrives with the
 * generation it saw last to choose its action.
 */
#include "startup/workspace_swap.h"

#include <utility>

namespace vellumo {

std::string_view textForm(WorkspaceSwapKind kind) {
  return kind == WorkspaceSwapKind::restore ? "WorkspaceSwapKind.restore" : "WorkspaceSwapKind.eraseAll";
}

void WorkspaceSwap::begin(WorkspaceSwapKind kind) {
  WorkspaceSwapState next = state();
  next.kind = kind;
  setState(next);
}

void WorkspaceSwap::end(bool replaced) {
  WorkspaceSwapState next = state();
  next.kind.reset();
  if (replaced) ++next.generation;
  setState(next);
}

WorkspaceSwapFollower::WorkspaceSwapFollower(WorkspaceSwap& swap, Actions actions)
    : actions_(std::move(actions)), generationSeen_(swap.state().generation) {
  subscription_ = swap.subscribe([this](const WorkspaceSwapState& state) { follow(state); });
}

void WorkspaceSwapFollower::follow(const WorkspaceSwapState& state) {
  if (state.kind) {
    swapShown_ = true;
    if (actions_.showSwap) actions_.showSwap(*state.kind);
    return;
  }
  // Cleared before the generation is compared, so both ways out leave it false. After begin and
  // end(false) the status comes back; going from generation 3 to 4 prepares again instead.
  const bool wasShown = std::exchange(swapShown_, false);
  if (state.generation != generationSeen_) {
    // Every screen below the root is built anew for the new database.
    generationSeen_ = state.generation;
    if (actions_.prepareAgain) actions_.prepareAgain();
    return;
  }
  if (wasShown && actions_.showStatus) actions_.showStatus();
}

}  // namespace vellumo
