// Reading positions and reveals on an offscreen QTextEdit: the first visible
// block under the probe point, reveals that scroll only when needed (or when
// forced), and the two-second flash with its range check.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "editor/ui/editor_viewport.h"
#include "editor_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::storedBlock;

// Eighty short lines in a small widget, so the page is much taller than the viewport and has room
// to scroll. Block i has uid b(100 + i): b160 is `blockAt(60)`.
class EditorViewportTest : public testing::EditorTest {
 protected:
  void SetUp() override {
    std::vector<Block> blocks;
    for (int i = 0; i < 80; ++i) {
      blocks.push_back(storedBlock("b" + std::to_string(100 + i), "a" + std::to_string(100 + i), "paragraph",
                                   "line " + std::to_string(i)));
    }
    load(blocks);
    edit->resize(300, 200);
    edit->show();
    // Lays the text out for the viewport's width, so that block positions match what the widget
    // shows.
    edit->document()->setTextWidth(edit->viewport()->width());
  }
};

TEST_F(EditorViewportTest, FirstVisibleBlockFollowsTheScrollPosition) {
  EXPECT_EQ(EditorViewport::firstVisibleBlockUid(*edit), "b100");
  // Forced with 0.0, the reveal puts the block at the top edge, where the first visible block is
  // looked for.
  ASSERT_TRUE(EditorViewport::revealBlock(*edit, *controller, "b150", false, true, 0.0));
  EXPECT_EQ(EditorViewport::firstVisibleBlockUid(*edit), "b150");
}

TEST_F(EditorViewportTest, RevealScrollsOnlyWhenTheBlockIsNotFullyVisibleUnlessForced) {
  EXPECT_TRUE(EditorViewport::isFullyVisible(*edit, controller->document().blockAt(1)));
  EXPECT_TRUE(EditorViewport::revealBlock(*edit, *controller, "b101"));
  // Returning true means that the block was found, not that anything scrolled.
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(EditorViewport::revealBlock(*edit, *controller, "b160"));
  EXPECT_GT(edit->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(EditorViewport::isFullyVisible(*edit, controller->document().blockAt(60)));
  const int scrolled = edit->verticalScrollBar()->value();
  EXPECT_TRUE(EditorViewport::revealBlock(*edit, *controller, "b161", false, /*force=*/true, 0.05));
  EXPECT_NE(edit->verticalScrollBar()->value(), scrolled);
  // Asks for a flash too, to show that an unknown uid starts none.
  EXPECT_FALSE(EditorViewport::revealBlock(*edit, *controller, "gone", true));
  EXPECT_FALSE(controller->flash().has_value());
}

TEST_F(EditorViewportTest, AFlashLastsTwoSecondsAfterTheLastRevealAndChecksItsRange) {
  testing::ManualTimerSource timers(clock);
  controller->host().timers = &timers;
  struct Case {
    std::optional<std::pair<int, int>> range;
    std::optional<std::pair<int, int>> flashed;
  };
  for (const auto& c : std::vector<Case>{{std::make_pair(0, 4), std::make_pair(0, 4)},
                                         {std::make_pair(2, 2), std::nullopt},
                                         {std::make_pair(0, 99), std::nullopt},
                                         {std::make_pair(-1, 3), std::nullopt},
                                         {std::nullopt, std::nullopt}}) {
    ASSERT_TRUE(controller->flashBlock("b105", c.range));
    EXPECT_EQ(controller->flash(), (FlashTarget{"b105", c.flashed}));
  }
  // The second flash restarts the time: at 3000 ms it is 1500 ms old and still on, and at 3500 ms
  // it reaches two seconds and ends.
  timers.advance(1500ms);
  controller->flashBlock("b106");
  timers.advance(1500ms);
  ASSERT_TRUE(controller->flash().has_value());
  EXPECT_EQ(controller->flash()->nodeId, "b106");
  timers.advance(500ms);
  EXPECT_FALSE(controller->flash().has_value());
}

}  // namespace
}  // namespace vellumo
