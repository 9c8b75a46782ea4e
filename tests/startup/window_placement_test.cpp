/*
 * Runs saved window bounds against one 1920 by 1080 display and compares both the chosen frame and
 * the maximised flag.
 */
#include "startup/window_placement.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

TEST(WindowPlacementTest, SavedFramesAreRestoredOnlyWhereTheyCanBeSeen) {
  const std::vector<TyRect> display{{0, 0, 1920, 1080}};
  // Edges, not sizes: a 1200 by 800 window leaves 720 and 280 spare, halved to 360 and 140.
  const TyRect centred{360, 140, 1560, 940};
  struct Case {
    const char* name;
    std::optional<TyWindowBounds> saved;
    WindowPlacement expected;
  };
  // A rejected frame also loses its maximised flag.
  const std::vector<Case> cases = {
      {"nothing saved", std::nullopt, {centred, false}},
      {"on the display", TyWindowBounds{{100, 100, 1100, 800}, false}, {{100, 100, 1100, 800}, false}},
      {"saved maximised", TyWindowBounds{{0, 0, 1920, 1080}, true}, {{0, 0, 1920, 1080}, true}},
      {"on a display no longer there", TyWindowBounds{{2000, 100, 3000, 800}, true}, {centred, false}},
      {"title strip above the display", TyWindowBounds{{100, -40, 1100, 700}, false}, {centred, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowPlacement::choose(c.saved, display), c.expected) << c.name;
  // With no display to centre on, the default size sits at the origin.
  EXPECT_EQ(WindowPlacement::choose(std::nullopt, {}).frame, (TyRect{0, 0, 1200, 800}));
}

}  // namespace
}  // namespace vellumo
