// The block gutter's rules: the hovered block's 150 ms grace, drop targets,
// move indexes, the auto-scroll speed near the edges, clicks on the handle.
#include <gtest/gtest.h>

#include "editor/input/block_gutter_rules.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// The gutter's rules run here on plain numbers and manual time, without an editor view. The first
// test leads one hover controller through showing, delayed hiding and entering its buttons, where
// a new show or entering the gutter cancels a waiting hide. The other two pass tables to functions
// whose results depend on their arguments.
TEST(BlockGutterHoverTest, TheHoveredBlockStaysWhileThePointerMovesToItsButtons) {
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  int changes = 0;
  BlockGutterController hover(timers, [&] { ++changes; });
  hover.show("a");
  hover.scheduleHide("a");
  timers.advance(149ms);
  EXPECT_EQ(hover.hovered(), "a");
  timers.advance(1ms);
  EXPECT_EQ(hover.hovered(), std::nullopt);

  hover.show("a");
  hover.scheduleHide("b");  // not the hovered block: nothing
  timers.advance(500ms);
  EXPECT_EQ(hover.hovered(), "a");
  hover.scheduleHide("a");
  timers.advance(100ms);
  hover.enterGutter();  // into the "+" button
  timers.advance(500ms);
  EXPECT_EQ(hover.hovered(), "a");
  // Leaving the buttons starts the wait again.
  hover.leaveGutter();
  timers.advance(150ms);
  EXPECT_EQ(hover.hovered(), std::nullopt);

  hover.show("a");
  hover.scheduleHide("a");
  hover.show("b");  // the next block before the wait ended
  timers.advance(500ms);
  EXPECT_EQ(hover.hovered(), "b");
  // Shown and hidden twice makes four, then "a" and "b" shown make six. Cancelled or ignored hides
  // do not count.
  EXPECT_EQ(changes, 6);
}

TEST(BlockGutterRulesTest, DropTargetsAndMoves) {
  const std::vector<GutterBlock> blocks{{"a", 0, 20}, {"b", 20, 40}, {"c", 40, 60}};
  EXPECT_EQ(BlockGutterRules::dropTarget({}, 10), std::nullopt);
  // The middle of a block decides: in "a" (0 to 20), 9 means before "a" and 10 already before "b".
  // From the middle of the last block on, the target is the end.
  const struct {
    double y;
    std::optional<std::string> before;
    double line;
  } targets[] = {{-5, "a", 0}, {9, "a", 0}, {10, "b", 20}, {35, "c", 40}, {50, std::nullopt, 60}, {900, std::nullopt, 60}};
  for (const auto& t : targets) {
    EXPECT_EQ(BlockGutterRules::dropTarget(blocks, t.y), (GutterDropTarget{t.before, t.line})) << t.y;
  }

  const std::vector<std::string> order{"a", "b", "c", "d"};
  // The index counts after the dragged block is taken out: "a" before "c" gives 1, not 2. No value
  // means no move.
  const struct {
    const char* dragged;
    std::optional<std::string> before;
    std::optional<int> to;
  } moves[] = {
      {"c", "a", 0},
      {"a", std::nullopt, 3},
      {"a", "c", 1},
      {"b", "c", std::nullopt},  // between its own neighbours
      {"b", "b", std::nullopt},
      {"d", std::nullopt, std::nullopt},
      {"gone", "a", std::nullopt},
  };
  for (const auto& m : moves) {
    EXPECT_EQ(BlockGutterRules::moveIndex(order, m.dragged, GutterDropTarget{m.before, 0}), m.to)
        << m.dragged << " before " << m.before.value_or("the end");
  }
}

TEST(BlockGutterRulesTest, AutoScrollSpeedAndClicks) {
  // The speed grows evenly over 48 pixels at each edge, up to 18: at 24 it is half, -9. Beyond the
  // edge it stays at 18.
  const struct {
    double y;
    double speed;
  } cases[] = {{-30, -18}, {0, -18}, {24, -9}, {48, 0}, {250, 0}, {452, 0}, {476, 9}, {500, 18}, {560, 18}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(BlockGutterRules::autoScrollSpeed(0, 500, c.y), c.speed) << c.y;
  EXPECT_TRUE(BlockGutterRules::isClick(false, 3.9));
  EXPECT_FALSE(BlockGutterRules::isClick(false, 4));
  EXPECT_FALSE(BlockGutterRules::isClick(true, 0));
}

}  // namespace
}  // namespace vellumo
