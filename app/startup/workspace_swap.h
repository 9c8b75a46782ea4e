// WorkspaceSwap: which operation is replacing the live database now, and
// how many times it has been replaced in this run (the workspace
// generation). The restore and the erase-all publish the kind when they
// begin and end the swap when they are done; the app root rebuilds the
// workspace on every change (WorkspaceSwapFollower).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/state_holder.h"
#include "platform/subscription.h"

namespace vellumo {

// Text form "WorkspaceSwapKind." + the value's name.
enum class WorkspaceSwapKind { restore, eraseAll };
std::string_view textForm(WorkspaceSwapKind kind);

struct WorkspaceSwapState {
  std::uint64_t generation = 0;
  std::optional<WorkspaceSwapKind> kind;  // none: no swap runs
  friend bool operator==(const WorkspaceSwapState&, const WorkspaceSwapState&) = default;
};

// What a finished workspace swap leaves for the app root's next frame.
struct SwapOutcome {
  enum class Kind { restored, erased, restoreFailed, eraseFailed };
  Kind kind = Kind::restored;
  int restoredPages = 0;  // for restored
  // For restored: an undo copy of the workspace before it was kept (an undo
  // of a restore keeps none, so the notice does not point to one).
  bool undoKept = true;
  friend bool operator==(const SwapOutcome&, const SwapOutcome&) = default;
};

class WorkspaceSwap : public StateHolder<WorkspaceSwapState> {
 public:
  WorkspaceSwap() = default;
  // Publishes `kind` while the swap runs.
  void begin(WorkspaceSwapKind kind);
  // Clears the kind; when the database was replaced the generation grows in
  // the same state.
  void end(bool replaced);
};

// What the app root does on each change of the swap: while a kind is
// published it shows the swap screen for it; when the generation moved on,
// the workspace is prepared again from the splash (status preparing, then
// the preparation); when a swap ended without a new generation, the screen
// of the current status comes back.
class WorkspaceSwapFollower {
 public:
  struct Actions {
    std::function<void(WorkspaceSwapKind)> showSwap;
    std::function<void()> prepareAgain;
    std::function<void()> showStatus;
  };

  // `swap` must outlive the follower or be gone with it.
  WorkspaceSwapFollower(WorkspaceSwap& swap, Actions actions);

  // The generation for which the current workspace was built.
  std::uint64_t generationSeen() const { return generationSeen_; }

 private:
  void follow(const WorkspaceSwapState& state);

  Actions actions_;
  std::uint64_t generationSeen_;
  bool swapShown_ = false;
  Subscription subscription_;
};

}  // namespace vellumo
