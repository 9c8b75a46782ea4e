// The indicator bar's settings: what comes from its scope, what falls back,
// and which change lays it out again, repaints it, or moves its animation.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <functional>
#include <map>

#include "kits/fenwyk/ui/fw_indicator_bar.h"
#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {
namespace {

// An animation that counts its listeners and ticks them on demand.
class TestAnimation {
 public:
  // Listening stores the callback under a fresh id and hands back a Subscription that erases it,
  // so the size of the map tells how many subscriptions are alive. The lambdas hold this, so the
  // object must stay in place and outlive its subscribers.
  TestAnimation() {
    animation.listen = [this](std::function<void()> onTick) {
      const int id = next++;
      listeners[id] = std::move(onTick);
      return Subscription([this, id] { listeners.erase(id); });
    };
  }
  void tick() {
    // A callback must not drop its own subscription here, since erasing the current entry would
    // invalidate the loop's iterator.
    for (auto& [id, fn] : listeners) fn();
  }
  FwIndicatorAnimation animation;
  std::map<int, std::function<void()>> listeners;
  int next = 0;
};

TEST(FwIndicatorRenderTest, UpdatesWriteOnlyWhatDiffers) {
  const FwColor red = FwColor::rgb(0xFF0000), blue = FwColor::rgb(0x0000FF);
  TestAnimation spin;
  const FwIndicatorScope coloured{red, blue, 0.5, nullptr};
  // Differs from the scope above in the animation alone, so swapping one for the other must leave
  // the repaint flag unset.
  const FwIndicatorScope animated{red, blue, 0.5, &spin.animation};
  struct Step {
    const char* name;
    std::optional<double> value;
    double second;
    const FwIndicatorScope* scope;
    bool relayout, repaint, animation;
  };
  const Step steps[] = {
      {"the same as created: nothing", std::nullopt, 0, nullptr, false, false, false},
      {"a value lays out", 0.3, 0, nullptr, true, false, false},
      {"a second number lays out", 0.3, 0.6, nullptr, true, false, false},
      {"a scope's colours and extra repaint", 0.3, 0.6, &coloured, false, true, false},
      {"the identical scope again: nothing", 0.3, 0.6, &coloured, false, false, false},
      {"an animation arrives", 0.3, 0.6, &animated, false, false, true},
      {"leaving the scope: fallbacks, no animation", 0.3, 0.6, nullptr, false, true, true},
  };
  // One render object goes through all the steps, so the expected flags describe the difference
  // from the step before, and reordering the rows would change them.
  FwIndicatorRender render;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const auto changes = render.update(s.value, s.second, s.scope);
    EXPECT_EQ(changes.relayout, s.relayout);
    EXPECT_EQ(changes.repaint, s.repaint);
    EXPECT_EQ(changes.animation, s.animation);
    EXPECT_EQ(render.thickness, 4);
  }
  // The last step left the scope, so its colours, extra value and animation must all be gone.
  EXPECT_EQ(render.firstColor, FwColor::rgb(0xE0E0E0));
  EXPECT_EQ(render.secondColor, FwColor::rgb(0xE0E0E0));
  EXPECT_EQ(render.extraValue, std::nullopt);
  EXPECT_EQ(render.animation, nullptr);
}

TEST(FwIndicatorBarTest, PaintsInTheScopesColoursAndRepaintsOnEveryTick) {
  QWidget outside;
  FwIndicatorBar bare(&outside);
  EXPECT_EQ(bare.render().firstColor.argb32(), 0xFFE0E0E0u);
  EXPECT_EQ(bare.height(), 4);

  // Declared before the panel, so they are destroyed after it and any subscription still held
  // below can be released.
  TestAnimation first, second;
  QWidget panel;
  KitScope<FwIndicatorScope>::provide(&panel, {FwColor::rgb(0x3366FF), std::nullopt, std::nullopt, &first.animation});
  auto* bar = new FwIndicatorBar(&panel);
  bar->resize(200, 4);
  // A value of 1.0 fills the whole width, so the middle pixel shows the first colour.
  bar->setValues(1.0);
  EXPECT_EQ(first.listeners.size(), 1u);
  const QImage shot = bar->grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 2).rgb(), QColor(0x33, 0x66, 0xFF).rgb());

  panel.show();
  QApplication::processEvents();
  // Read after the window has been shown and its events handled, so the first paints do not count
  // as a result of the tick.
  const int before = bar->repaints();
  first.tick();
  QApplication::processEvents();
  EXPECT_GT(bar->repaints(), before);

  // A new animation takes the listener over from the old one.
  KitScope<FwIndicatorScope>::provide(&panel, {FwColor::rgb(0x3366FF), std::nullopt, std::nullopt, &second.animation});
  EXPECT_TRUE(first.listeners.empty());
  EXPECT_EQ(second.listeners.size(), 1u);
  delete bar;
  EXPECT_TRUE(second.listeners.empty());
}

}  // namespace
}  // namespace vellumo::kits
