// The workspace swap's state and what the app root does on each of its
// changes: the swap screen while a kind is published, the preparation again
// for a new generation, the current screen back after a swap that replaced
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "startup/workspace_swap.h"

namespace vellumo {
namespace {

// Checks the text forms of the kinds, then drives a swap's begin and end by hand and records what
// its follower calls back. A begin shows the swap screen; an end with true raises the generation
// and prepares again, and an end with false after a begin brings back the status. The follower
// keeps the generation it last saw, which must match the swap's after a run.
TEST(WorkspaceSwapTest, KindsHaveTheirTextForms) {
  EXPECT_EQ(textForm(WorkspaceSwapKind::restore), "WorkspaceSwapKind.restore");
  EXPECT_EQ(textForm(WorkspaceSwapKind::eraseAll), "WorkspaceSwapKind.eraseAll");
}

TEST(WorkspaceSwapTest, TheRootFollowsEverySwap) {
  struct Case {
    const char* name;
    std::function<void(WorkspaceSwap&)> run;
    std::vector<std::string> actions;
    std::uint64_t generation;
  };
  const std::vector<Case> cases = {
      {"an erase-all that replaced the database",
       [](WorkspaceSwap& s) {
         s.begin(WorkspaceSwapKind::eraseAll);
         s.end(true);
       },
       {"swap WorkspaceSwapKind.eraseAll", "prepare"}, 1},
      {"a restore that failed before replacing anything",
       [](WorkspaceSwap& s) {
         s.begin(WorkspaceSwapKind::restore);
         s.end(false);
       },
       {"swap WorkspaceSwapKind.restore", "status"}, 0},
      {"two restores in a row",
       [](WorkspaceSwap& s) {
         for (int i = 0; i < 2; ++i) {
           s.begin(WorkspaceSwapKind::restore);
           s.end(true);
         }
       },
       {"swap WorkspaceSwapKind.restore", "prepare", "swap WorkspaceSwapKind.restore", "prepare"}, 2},
      {"an end without a beginning changes nothing", [](WorkspaceSwap& s) { s.end(false); }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceSwap swap;
    std::vector<std::string> actions;
    // Made before c.run, so it starts at generation 0 and hears the first begin.
    WorkspaceSwapFollower follower(
        swap, {.showSwap = [&](WorkspaceSwapKind kind) { actions.push_back("swap " + std::string(textForm(kind))); },
               .prepareAgain = [&] { actions.push_back("prepare"); },
               .showStatus = [&] { actions.push_back("status"); }});
    c.run(swap);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(follower.generationSeen(), c.generation);
    EXPECT_EQ(swap.state().generation, c.generation);
    EXPECT_FALSE(swap.state().kind.has_value());
  }
}

TEST(WorkspaceSwapTest, AFollowerMadeAfterASwapStartsFromItsGeneration) {
  WorkspaceSwap swap;
  swap.begin(WorkspaceSwapKind::eraseAll);
  swap.end(true);
  int prepared = 0;
  // Only prepareAgain is set, so the follower must cope with the empty callbacks when the next
  // begin arrives.
  WorkspaceSwapFollower follower(swap, {.prepareAgain = [&] { ++prepared; }});
  EXPECT_EQ(follower.generationSeen(), 1u);
  swap.begin(WorkspaceSwapKind::restore);
  swap.end(true);
  // The follower started at generation 1, so the earlier swap is not announced to it; the second
  // swap raises it to 2 and gives the one call.
  EXPECT_EQ(prepared, 1);
}

}  // namespace
}  // namespace vellumo
