// Scopes, curves, the animation driver, after-frame callbacks and roving focus.
#include <gtest/gtest.h>

#include <QtCore/QEasingCurve>
#include <QtCore/QPointF>
#include <QtCore/QObject>

#include <string>
#include <vector>

#include "kits/runtime/cubic_bezier.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/kit_animation.h"
#include "kits/runtime/kit_scope.h"
#include "kits/runtime/roving_focus.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

// Tests the parts of the runtime that need no widgets, on plain QObjects and on time the test
// advances by hand. The scope tests store small value types, and `Sample` has its own rule for
// which changes are reported. That rule is a template specialization, so it must stand before the
// first use that would instantiate the general one; this is why the unnamed namespace closes and
// opens again around it. The animation tests share a fixture whose timers drive both the
// animations and the frame scheduler.
struct Sample {
  int watched = 0;
  int ignored = 0;
  friend bool operator==(const Sample&, const Sample&) = default;
};
// A second scope type, so that tests can show a lookup for one type passing over a scope of
// another.
struct Other {
  QString text;
  friend bool operator==(const Other&, const Other&) = default;
};

}  // namespace

namespace vellumo::kits {
// Only `watched` makes dependants rebuild.
template <>
bool kitScopeNotifies<Sample>(const Sample& a, const Sample& b) { return a.watched != b.watched; }
}  // namespace vellumo::kits

namespace {

// Lookup starts at the object itself and climbs its parents. Once `mid` provides 2, `leaf` reads 2
// while `root` still reads its own 1, and removing the scope at `mid` uncovers the 1 again.
TEST(KitScope, NearestAncestorWinsAndTypesDoNotMix) {
  QObject root, mid(&root), leaf(&mid);
  EXPECT_EQ(KitScope<Sample>::maybeOf(&leaf), nullptr);
  // With no scope on the way up, of() answers with the caller's fallback, where maybeOf() gives
  // null.
  EXPECT_EQ(KitScope<Sample>::of(&leaf, Sample{7, 0}).watched, 7);
  KitScope<Sample>::provide(&root, {1, 0});
  KitScope<Other>::provide(&mid, {"mid"});
  EXPECT_EQ(KitScope<Sample>::maybeOf(&leaf)->watched, 1);
  KitScope<Sample>::provide(&mid, {2, 0});
  EXPECT_EQ(KitScope<Sample>::maybeOf(&leaf)->watched, 2);
  EXPECT_EQ(KitScope<Sample>::maybeOf(&root)->watched, 1);
  EXPECT_EQ(KitScope<Other>::maybeOf(&leaf)->text, "mid");
  KitScope<Sample>::remove(&mid);
  EXPECT_EQ(KitScope<Sample>::maybeOf(&leaf)->watched, 1);
  // Scopes are hidden helpers, not children anyone else counts on.
  EXPECT_EQ(leaf.children().size(), 0);
}

TEST(KitScope, WatchersHearOnlyChangesTheRuleCountsAndStopWithTheirOwner) {
  QObject root, leaf(&root);
  KitScope<Sample>::provide(&root, {1, 0});
  std::vector<int> heard;
  // The owner is separate from `leaf`, so destroying it ends the watch while the leaf and the
  // scope live on. The later change from 2 to 3 then goes unheard.
  auto owner = std::make_unique<QObject>();
  ASSERT_TRUE(KitScope<Sample>::watch(&leaf, owner.get(), [&](const Sample& s) { heard.push_back(s.watched); }));
  KitScope<Sample>::provide(&root, {1, 5});  // ignored field only
  KitScope<Sample>::provide(&root, {2, 5});
  KitScope<Sample>::provide(&root, {2, 5});
  EXPECT_EQ(heard, std::vector<int>{2});
  EXPECT_EQ(KitScope<Sample>::maybeOf(&leaf)->ignored, 5);  // the value is still replaced
  owner.reset();
  KitScope<Sample>::provide(&root, {3, 0});
  EXPECT_EQ(heard, std::vector<int>{2});
  // With no scope above the object there is nothing to follow, and watch() says so by returning
  // false.
  QObject lone;
  EXPECT_FALSE(KitScope<Sample>::watch(&lone, &lone, [](const Sample&) {}));
}

// `route` has no parent, so it can reach the window's `Sample` only through the capture. The
// capture must not overwrite the `Other` that the route already provides for itself.
TEST(KitScope, CaptureCopiesTheOpenersScopesButKeepsTheTargetsOwn) {
  QObject window, opener(&window), route;
  KitScope<Sample>::provide(&window, {4, 0});
  KitScope<Other>::provide(&opener, {"opener"});
  KitScope<Other>::provide(&route, {"route"});
  ScopeHolderBase::captureAll(&opener, &route);
  EXPECT_EQ(KitScope<Sample>::maybeOf(&route)->watched, 4);
  EXPECT_EQ(KitScope<Other>::maybeOf(&route)->text, "route");
}

TEST(CubicBezier, MatchesQtsSplineAndKnownPoints) {
  const CubicBezier curves[] = {CubicBezier::easeOut(), CubicBezier::easeInOut(), CubicBezier{0.05, 0.7, 0.1, 1.0},
                                CubicBezier{0.83, 0, 0.17, 1}, CubicBezier::ease()};
  for (const auto& c : curves) {
    QEasingCurve q(QEasingCurve::BezierSpline);
    // Qt's spline starts at (0, 0) by itself and needs the end point (1, 1) spelled out. Both
    // curves are then compared at 21 points, 0.05 apart.
    q.addCubicBezierSegment(QPointF(c.x1, c.y1), QPointF(c.x2, c.y2), QPointF(1, 1));
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      EXPECT_NEAR(c.transform(t), q.valueForProgress(t), 2e-3) << c.x1 << "," << c.y1 << " at " << t;
    }
  }
  EXPECT_EQ(CubicBezier::easeOut().transform(0), 0);
  EXPECT_EQ(CubicBezier::easeOut().transform(1), 1);
  // Progress outside 0 to 1 is clamped, and the ends are compared exactly, since callers rely on a
  // finished curve giving 1 and not a value close to it.
  EXPECT_EQ(CubicBezier::easeOut().transform(-3), 0);
  EXPECT_EQ(CubicBezier::easeOut().transform(7), 1);
  EXPECT_NEAR(CubicBezier::linear().transform(0.3), 0.3, 1e-6);
}

// The animations are locals of the test bodies, so the clock and timers they refer to outlive
// them. `clock` comes first because `timers` keeps a reference to it.
class Animation : public ::testing::Test {
 protected:
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
};

TEST_F(Animation, RunsOnInjectedTimeAlongItsCurve) {
  KitAnimation a(clock, timers);
  std::vector<double> ticks;
  int done = 0;
  a.setOnTick([&](double v) { ticks.push_back(v); });
  a.setOnDone([&] { ++done; });
  a.start(200ms, CubicBezier::easeOut());
  EXPECT_TRUE(a.isRunning());
  EXPECT_EQ(a.value(), 0);
  // 96 of 200 ms is 0.48 of linear progress, and the eased value is the curve taken at that point.
  // The remaining 104 ms reach the end exactly.
  timers.advance(96ms);
  EXPECT_NEAR(a.linearValue(), 0.48, 1e-9);
  EXPECT_NEAR(a.value(), CubicBezier::easeOut().transform(0.48), 1e-9);
  timers.advance(104ms);
  EXPECT_FALSE(a.isRunning());
  EXPECT_EQ(a.value(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
  EXPECT_EQ(ticks.back(), 1);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(Animation, ReducedMotionAndZeroDurationJumpToTheEnd) {
  // Each pass tries one cause alone: 300 ms with the reduced flag, then 0 ms without it. Both
  // finish inside start(), with one tick and one completion and no time advanced.
  for (bool reduced : {true, false}) {
    KitAnimation a(clock, timers);
    int ticks = 0, done = 0;
    a.setOnTick([&](double) { ++ticks; });
    a.setOnDone([&] { ++done; });
    a.start(reduced ? 300ms : 0ms, CubicBezier::easeOut(), reduced);
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(timers.pendingCount(), 0u);
  }
}

TEST_F(Animation, StopFreezesAndRestartBeginsAgain) {
  KitAnimation a(clock, timers);
  a.start(100ms, CubicBezier::linear());
  timers.advance(48ms);
  a.stop();
  timers.advance(500ms);
  EXPECT_NEAR(a.value(), 0.48, 1e-9);
  // A restart takes the full 100 ms from 0 again; it does not resume the 52 ms left when it was
  // stopped.
  a.start(100ms, CubicBezier::linear());
  EXPECT_EQ(a.value(), 0);
  timers.advance(100ms);
  EXPECT_EQ(a.value(), 1);
}

TEST_F(Animation, RunningAnimationsShareOneFrameTimer) {
  KitAnimation fast(clock, timers);
  KitAnimation slow(clock, timers);
  std::vector<std::string> order;
  fast.setOnDone([&] { order.push_back("fast"); });
  slow.setOnDone([&] { order.push_back("slow"); });
  fast.start(40ms, CubicBezier::linear());
  slow.start(100ms, CubicBezier::linear());
  EXPECT_EQ(timers.pendingCount(), 1u);
  // One frame serves both at their own pace: 32 / 40 = 0.8 and 32 / 100 = 0.32. When the fast one
  // ends at 40 ms, the shared timer must stay for the slow one.
  timers.advance(32ms);
  EXPECT_NEAR(fast.linearValue(), 0.8, 1e-9);
  EXPECT_NEAR(slow.linearValue(), 0.32, 1e-9);
  timers.advance(8ms);  // the fast one's last frame lands on its end
  EXPECT_FALSE(fast.isRunning());
  EXPECT_TRUE(slow.isRunning());
  EXPECT_EQ(timers.pendingCount(), 1u);
  timers.advance(60ms);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(Animation, DestroyedWhileRunningCancelsItsFrames) {
  auto a = std::make_unique<KitAnimation>(clock, timers);
  a->start(100ms, CubicBezier::linear());
  a.reset();
  EXPECT_EQ(timers.pendingCount(), 0u);
  // A frame left behind would call into the destroyed animation here, so running past its planned
  // end is part of the test.
  timers.advance(200ms);
}

TEST_F(Animation, PostFrameCallbacksRunOnceInOrderAfterTheCurrentEvent) {
  FrameScheduler frames(timers);
  std::vector<int> order;
  frames.addPostFrameCallback([&] {
    order.push_back(1);
    frames.addPostFrameCallback([&] { order.push_back(3); });
  });
  frames.addPostFrameCallback([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  timers.advance(0ms);
  // The one added while flushing ran in a later batch, after the first two.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(frames.pendingCount(), 0u);
}

TEST(RovingFocus, SkipsDisabledItemsAndStopsOrWrapsAtTheEnds) {
  RovingFocus stop;
  // Only 1 and 3 are enabled, so the first of them becomes current. Moving on from 1 passes over 2
  // to reach 3, and a further move stays there.
  stop.setItems({false, true, false, true});
  EXPECT_EQ(stop.current(), 1);
  EXPECT_EQ(stop.move(1), 3);
  EXPECT_EQ(stop.move(1), 3);
  EXPECT_EQ(stop.move(-1), 1);
  EXPECT_EQ(stop.move(-1), 1);
  RovingFocus wrap(true);
  wrap.setItems({true, false, true});
  EXPECT_EQ(wrap.move(1), 2);
  EXPECT_EQ(wrap.move(1), 0);
  EXPECT_EQ(wrap.move(-1), 2);
  // The current index 2 no longer exists in the shorter list, so the choice falls back to the
  // first enabled item.
  wrap.setItems({true, false});  // the current item went away
  EXPECT_EQ(wrap.current(), 0);
  RovingFocus none;
  none.setItems({false, false});
  // With nothing enabled there is no current item at all, which an empty optional keeps apart from
  // index 0.
  EXPECT_EQ(none.current(), std::nullopt);
  EXPECT_EQ(none.move(1), std::nullopt);
}

TEST(KeyboardMode, ListenersHearRealChangesOnly) {
  QObject owner;
  // The mode is shared by the whole process, so it is set to a known value before watching. Of the
  // three calls that follow, the repeated `true` changes nothing and is not reported.
  KeyboardMode::set(false);
  std::vector<bool> heard;
  KeyboardMode::watch(&owner, [&](bool on) { heard.push_back(on); });
  KeyboardMode::set(true);
  KeyboardMode::set(true);
  KeyboardMode::set(false);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

}  // namespace
