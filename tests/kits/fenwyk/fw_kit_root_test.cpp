// The kit root on a real window: scopes for every widget below it, theme
// fades (or not, under reduced motion) seen by a drawn icon, and the text
// scale resizing the kits' text at once.
#include <gtest/gtest.h>

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ty_text.h"
#include "support/manual_time.h"

using namespace vellumo::kits;
using namespace std::chrono_literals;

namespace {

// Puts an FwKitRoot on a window and checks what the widgets below it see: theme, font, reduced
// motion and text scale. Time is manual, so a theme fade moves when a test advances the timers,
// and its middle can be inspected without waiting. The root gets its clock, timers and motion
// source from the fixture. A changed motion source is followed by refreshMotion before the new
// setting is expected below.
class KitRoot : public ::testing::Test {
 protected:
  // Samples the centre pixel, where the two strokes of the plus icon cross, so the result is the
  // tint and not the background.
  QColor iconInk(FwIcon* icon) {
    const QImage img = icon->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
  }
  // The order matters: the timers take the clock, and the window, declared last, is destroyed
  // first, so its children go before the clock, timers and motion source they were given.
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers{clock};
  FixedReducedMotionSource motion{false};
  QWidget window;
};

TEST_F(KitRoot, ScopesReachEveryWidgetAndAThemeSwitchFades) {
  auto* root = new FwKitRoot(&window, clock, timers, motion);
  root->setConfig(FwConfig::appRoot(FwFontFamily::ibmPlexSans));
  root->setAppTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  // The icon and text sit below this plain widget, not directly on the window, so the scopes must
  // pass through a level that provides nothing.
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
  // Halfway, red lies strictly between the light value 0x32 and the dark value 0xCD, which proves
  // a fade and not a jump. The next 100 ms complete it.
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
  // No time was advanced, and no timer may be left waiting either, so the fade was skipped and not
  // merely hurried.
  EXPECT_EQ(timers.pendingCount(), 0u);
  motion.set(false);
  root->refreshMotion();
  EXPECT_FALSE(FwMotion::isReduced(icon));
}

// The app's text zoom arrives as the window's text scale: every preset of
// both kits scales, a text shown restyles and is measured again at once, the
// motion setting stays, and 1 brings the sizes back.
TEST_F(KitRoot, TheTextScaleResizesTheKitsTextLive) {
  motion.set(true);
  auto* root = new FwKitRoot(&window, clock, timers, motion);
  root->setAppTheme(AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  auto* column = new QVBoxLayout(&window);
  auto* panel = new QWidget;
  auto* text = new FwTextBlock("Zoomed words", std::nullopt);
  // Adding to the layout gives both widgets the window as parent, which is what brings them under
  // the root's scopes.
  column->addWidget(panel);
  column->addWidget(text);
  window.show();
  const int height = text->sizeHint().height();
  EXPECT_EQ(text->font().pixelSize(), 16);

  struct Case {
    double scale;
    double body, caption, display, title;
    int shown;  // the text's pixel size
  };
  // The sizes are the bases 14, 12, 20 and 16 times the scale. Pixel sizes are whole numbers, so
  // the shown text rounds: 16 x 0.8 = 12.8 gives 13, and 16 x 1.6 = 25.6 gives 26. A scale
  // replaces the one before and does not multiply it, so 1.0 after 1.6 restores the bases.
  const Case cases[] = {
      {1.5, 21, 18, 30, 24, 24},
      {0.8, 11.2, 9.6, 16, 12.8, 13},
      {1.6, 22.4, 19.2, 32, 25.6, 26},
      {1.0, 14, 12, 20, 16, 16},
  };
  for (const Case& c : cases) {
    root->setTextScale(c.scale);
    EXPECT_DOUBLE_EQ(root->textScale(), c.scale);
    EXPECT_DOUBLE_EQ(FwText::body(panel).size, c.body) << c.scale;
    EXPECT_DOUBLE_EQ(TyText::caption(panel).size, c.caption) << c.scale;
    EXPECT_DOUBLE_EQ(TyText::display(panel).size, c.display) << c.scale;
    EXPECT_EQ(text->font().pixelSize(), c.shown) << c.scale;
    EXPECT_TRUE(FwMotion::isReduced(panel));
  }
  EXPECT_EQ(text->sizeHint().height(), height);
  root->setTextScale(1.5);
  // Asks for more than 5/4 of the height, not exactly 1.5 times, because font metrics do not grow
  // in exact proportion.
  EXPECT_GT(text->sizeHint().height(), height * 5 / 4);
  motion.set(false);
  root->refreshMotion();
  EXPECT_FALSE(FwMotion::isReduced(panel));
  // Refreshing the motion setting must leave the text scale alone, as both reach the widgets
  // through the same root.
  EXPECT_DOUBLE_EQ(FwMediaInfo::textScaleOf(panel), 1.5);
}

}  // namespace
