// An open window follows the settings state without a restart: theme mode,
// variant, font and language each flipped in the stored settings, reloaded,
// and seen in what the window draws and says.
#include "settings/ui/settings_appearance.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kits/fenwyk/reduced_motion_source.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "l10n/localization_scope.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/settings_store.h"
#include "startup/ui/migration_failure_screen.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// The raw pointers belong to the window, which is declared after the clock, timers, motion source
// and model and so is destroyed before them.
class SettingsAppearanceTest : public ::testing::Test {
 protected:
  SettingsAppearanceTest() {
    window.resize(640, 480);
    // Without this the window would not paint its own background colour, which windowBackground()
    // samples.
    window.setAutoFillBackground(true);
    LocalizationScope::install(&window, Locale{"en"});
    root = new kits::FwKitRoot(&window, clock, timers, motion);
    text = new kits::FwTextBlock("Aa", std::nullopt, &window);
    screen = new MigrationFailureScreen(DatabaseOpenFailure::newerVersion, {}, &window);
    // Leaves the top 100 pixels free, so that the window and the screen can be sampled separately.
    screen->setGeometry(0, 100, 640, 380);
    window.show();
  }
  // Stores the values, reloads the state and lets the theme fade finish.
  void storeAndReload(std::map<std::string, std::string> values) {
    // Merges into the store instead of replacing it, so values from earlier steps stay in force.
    for (auto& [key, value] : values) store.values[key] = value;
    awaitTask(model.send(AppSettingsReloaded{}));
    timers.advance(300ms);
  }
  // A pixel of the failure screen's background, away from its panel.
  QString screenBackground() { return screen->grab().toImage().pixelColor(4, 4).name(); }
  // The grabbed square starts at (2, 2), so its pixel (1, 1) is the window's (3, 3).
  QString windowBackground() { return window.grab(QRect(2, 2, 4, 4)).toImage().pixelColor(1, 1).name(); }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  // Reduced motion is off, so a theme change fades and the timers have to be advanced before a
  // colour is read.
  kits::FixedReducedMotionSource motion{false};
  testing::FakePreferenceStore store;
  AppPreferences preferences{store};
  SettingsStore synced{store};
  // A fixed offset of one hour; the tests here use light and dark, which do not depend on the
  // hour.
  AppSettingsModel model{preferences, clock, synced, QTimeZone(3600)};
  QWidget window;
  kits::FwKitRoot* root;
  kits::FwTextBlock* text;
  MigrationFailureScreen* screen;
};

TEST_F(SettingsAppearanceTest, EachChangedAppearanceSettingRestylesTheOpenWindow) {
  store.values = {{"theme_mode", "light"}};
  awaitTask(model.send(AppSettingsStarted{}));
  // Created after the load, so it has to pick up the state that is already there. It must stay
  // alive through the steps to follow later states.
  SettingsAppearance appearance(model, *root, window);
  timers.advance(300ms);
  EXPECT_EQ(screenBackground(), "#ffffff");
  EXPECT_EQ(windowBackground(), "#ffffff");
  EXPECT_EQ(text->font().family(), "Noto Sans");
  EXPECT_EQ(screen->panel()->titleLabel()->text(), "Couldn't open your data.");

  // The steps build on each other. The midnight variant shows because the step before switched to
  // dark, and Manrope is still expected at the end because no later step stores another font.
  const struct {
    const char* name;
    std::map<std::string, std::string> stored;
    const char* background;  // drawn by the screen
    const char* family;
    const char* title;
  } steps[] = {
      {"dark mode", {{"theme_mode", "dark"}}, "#0d0d0d", "Noto Sans", "Couldn't open your data."},
      {"dark variant", {{"dark_theme_variant", "midnight"}}, "#0a1220", "Noto Sans", "Couldn't open your data."},
      {"light mode with its variant", {{"theme_mode", "light"}, {"light_theme_variant", "ocean"}}, "#f6fafd",
       "Noto Sans", "Couldn't open your data."},
      {"font", {{"font_family", "manrope"}}, "#f6fafd", "Manrope", "Couldn't open your data."},
      {"language", {{"app_language", "deutsch"}}, "#f6fafd", "Manrope", "Ihre Daten konnten nicht geöffnet werden."},
      {"back to standard", {{"light_theme_variant", "standard"}, {"app_language", "english"}}, "#ffffff", "Manrope",
       "Couldn't open your data."},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    storeAndReload(step.stored);
    EXPECT_EQ(screenBackground(), step.background);
    EXPECT_EQ(windowBackground(), step.background);
    EXPECT_EQ(text->font().family(), step.family);
    EXPECT_EQ(screen->panel()->titleLabel()->text(), step.title);
  }
}

// The dark theme is set on the root by hand. It has to survive, since the model holds nothing but
// its defaults until a load.
TEST_F(SettingsAppearanceTest, NothingIsAppliedBeforeTheFirstLoad) {
  root->setAppTheme(kits::AppTheme::data(kits::FwBrightness::dark, kits::FwTheme::defaultDark()));
  // Finishes the fade to dark first, so that the second wait would reveal a change caused by the
  // SettingsAppearance.
  timers.advance(300ms);
  SettingsAppearance appearance(model, *root, window);
  timers.advance(300ms);
  EXPECT_EQ(screenBackground(), "#0d0d0d");
}

}  // namespace
}  // namespace vellumo
