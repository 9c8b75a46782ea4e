/*
 * Checks when a saved window frame still counts as visible on a set of display areas, and how a
 * frame given by its edges converts to and from the native form of position and size.
 */
#include "kits/tessary/ty_window_bounds.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

TEST(TyWindowBoundsTest, VisibilityNeedsAQuarterOnOneAreaAndAReachableTitleStrip) {
  const TyRect display{0, 0, 1000, 1000};
  struct Case {
    const char* name;
    TyRect frame;
    std::vector<TyRect> areas;
    bool visible;
  };
  // The display is 1000 wide. A 1200 wide frame starting at 700 has 300 points on it, exactly a
  // quarter, and passes; starting at 701 leaves 299 and fails. In the last row the second display
  // holds 900 of the frame's 1000 points of height, while the strip at the top lies on the first.
  const std::vector<Case> cases = {
      {"inside", {100, 100, 1300, 900}, {{0, 0, 2000, 1000}}, true},
      {"exactly a quarter", {700, 100, 1900, 900}, {display}, true},
      {"just under a quarter", {701, 100, 1901, 900}, {display}, false},
      {"no width", {100, 100, 100, 900}, {display}, false},
      {"no height", {100, 100, 900, 100}, {display}, false},
      {"no displays", {100, 100, 900, 900}, {}, false},
      {"title strip above every area", {100, -30, 900, 700}, {display}, false},
      {"title strip just reaches", {100, -27, 900, 700}, {display}, true},
      {"bottom edge on the area's top edge", {100, -800, 900, 0}, {display}, false},
      {"quarter on one display, strip on another",
       {800, 900, 1200, 1900},
       {{0, 0, 1000, 1000}, {0, 1000, 2000, 2000}},
       true},
  };
  for (const auto& c : cases) {
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside them would split the macro's argument.
    EXPECT_EQ((TyWindowBounds{c.frame, false}.isVisibleOn(c.areas)), c.visible) << c.name;
  }
}

TEST(TyWindowBoundsTest, ConvertsToAndFromTheNativeFormAndPrints) {
  // Width and height become edges: 10 + 800 = 810 and 20 + 500 = 520.
  const auto bounds = TyWindowBounds::fromNativeRect({10, 20, 800, 500}, true);
  EXPECT_EQ(bounds.rect, (TyRect{10, 20, 810, 520}));
  EXPECT_EQ(bounds.toNativeRect(), (TyNativeRect{10, 20, 800, 500}));
  EXPECT_EQ(bounds.toString(), "TyWindowBounds(Rect.fromLTRB(10.0, 20.0, 810.0, 520.0), maximized: true)");
}

}  // namespace
}  // namespace vellumo
