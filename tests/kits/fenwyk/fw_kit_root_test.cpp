// The kit root on a real window: scopes for every widget below it, theme
// fades (or not, under reduced motion) seen by a drawn icon.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/runtime/ui/overlay_host.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

class KitRoot : public ::testing::Test {
 protected:
  QColor iconInk(FwIcon* icon) {
    const QImage img = icon->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
  }
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  FixedReducedMotionSource motion{false};
  QWidget window;
};

TEST_F(KitRoot, ScopesReachEveryWidgetAndAThemeSwitchFades) {
  auto* root = new FwKitRoot(&window, clock, timers, motion);
  root->setConfig(FwConfig::appRoot(FwFontFamily::ibmPlexSans));
  root->setAppTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  auto* panel = new QWidget(&window);
  auto* icon = new FwIcon(FwIcons::plus, 24, panel);
  auto* text = new FwTextBlock("Hello", std::nullopt, panel);
  EXPECT_NE(OverlayHost::install(&window), nullptr);
  EXPECT_EQ(text->font().family(), "IBM Plex Sans");
  EXPECT_EQ(iconInk(icon).name(), "#323232");
  EXPECT_EQ(window.palette().color(QPalette::Window).name(), "#ffffff");
  EXPECT_FALSE(FwMotion::isReduced(icon));

  root->setAppTheme(AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  timers.advance(100ms);
  const QColor mid = iconInk(icon);
  EXPECT_GT(mid.red(), 0x32);
  EXPECT_LT(mid.red(), 0xCD);
  timers.advance(100ms);
  EXPECT_EQ(iconInk(icon).name(), "#cdcdcd");
  EXPECT_EQ(text->palette().color(QPalette::WindowText).name(), "#dddddd");
  EXPECT_EQ(window.palette().color(QPalette::Window).name(), "#0d0d0d");
}

TEST_F(KitRoot, UnderReducedMotionTheSwitchIsImmediate) {
  motion.set(true);
  auto* root = new FwKitRoot(&window, clock, timers, motion);
  root->setAppTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  auto* icon = new FwIcon(FwIcons::plus, 24, &window);
  EXPECT_TRUE(FwMotion::isReduced(icon));
  root->setAppTheme(AppTheme::data(FwBrightness::dark, FwTheme::defaultDark()));
  EXPECT_EQ(iconInk(icon).name(), "#cdcdcd");
  EXPECT_EQ(timers.pendingCount(), 0u);
  motion.set(false);
  root->refreshMotion();
  EXPECT_FALSE(FwMotion::isReduced(icon));
}

}  // namespace
