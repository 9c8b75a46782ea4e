// The app root's settings state over a real window: a setting changed by
// settings sync, or the hour of the theme schedule, restyles the open window
// and its kits' texts without a restart.
#include "startup/ui/app_root_appearance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/reduced_motion_source.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "l10n/localization_scope.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/settings_store.h"
#include "startup/kit_catalogues.h"
#include "startup/ui/migration_failure_screen.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// A fixed offset of 3600 seconds east of UTC, so the schedule's hours depend neither on the
// computer's own zone nor on daylight saving.
const QTimeZone kRootZone(3600);

// Gives the UTC milliseconds of a wall-clock time in the root's zone: 12:00 here is 11:00 UTC.
std::int64_t localMs(int hour, int minute) {
  return QDateTime(QDate(2026, 1, 15), QTime(hour, minute), kRootZone).toMSecsSinceEpoch();
}

class AppRootAppearanceTest : public ::testing::Test {
 protected:
  // The translations and kit texts are installed on the window before its children are made, so
  // the children can find them from the start.
  AppRootAppearanceTest() {
    window.resize(640, 480);
    window.setAutoFillBackground(true);
    LocalizationScope::install(&window, Locale{"en"});
    provideKitTexts(&window, Locale{"en"});
    kitRoot = new kits::FwKitRoot(&window, clock, timers, motion);
    text = new kits::FwTextBlock("Aa", std::nullopt, &window);
    screen = new MigrationFailureScreen(DatabaseOpenFailure::newerVersion, {}, &window);
    // Leaves the top 100 pixels of the window to the text block, so the screen does not cover it.
    screen->setGeometry(0, 100, 640, 380);
    window.show();
  }

  // Stored values a test needs at start must be in the store before this call. The clock is set
  // before the appearance is built, because the scheduled theme depends on the hour.
  void startAt(std::int64_t ms, AppSeeds seeds = {}) {
    clock.setMs(ms);
    appearance.emplace(AppRootAppearance::Parts{model, synced, &clock, &timers, kRootZone}, *kitRoot, window);
    appearance->start(seeds);
    settle();
  }
  // What settings sync does when a setting arrives from another computer.
  void arriveFromSync(const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values) {
      // The value is written before the change is announced: the announcement carries just the
      // key, so a listener has to read the new value from the store.
      store.values[key] = value;
      synced->announceChange(key);
    }
    settle();
  }
  // Lets the started loads end and the theme fade finish.
  void settle() {
    QCoreApplication::processEvents();
    // Manual time, so nothing really waits. The fade's own timer has to be gone before a test
    // counts pending timers or reads a colour.
    timers.advance(300ms);
  }
  // Reads one rendered pixel near the corner of the screen, so the check covers what is painted
  // and not just the theme data. name() gives the "#rrggbb" form used in the tables.
  QString background() { return screen->grab().toImage().pixelColor(4, 4).name(); }
  QString title() { return screen->panel()->titleLabel()->text(); }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  kits::FixedReducedMotionSource motion{false};
  testing::FakePreferenceStore store;
  std::shared_ptr<SettingsStore> synced = std::make_shared<SettingsStore>(store);
  AppPreferences preferences{store};
  std::shared_ptr<AppSettingsModel> model = std::make_shared<AppSettingsModel>(preferences, clock, *synced, kRootZone);
  QWidget window;
  // The window is the parent of these three widgets and deletes them.
  kits::FwKitRoot* kitRoot;
  kits::FwTextBlock* text;
  MigrationFailureScreen* screen;
  // Declared last and so destroyed first, while the window, kit root, timers and model it was
  // given still exist. It is optional because startAt builds it and one test removes it early.
  std::optional<AppRootAppearance> appearance;
};

TEST_F(AppRootAppearanceTest, TheStartLoadUsesTheSeedsWhereNothingIsStored) {
  // The store is empty here, so both seeds take effect: the dark background and the German texts.
  startAt(localMs(12, 0), {.themeMode = kits::FwThemeMode::dark, .language = AppLanguages::deutsch});
  EXPECT_EQ(background(), "#0d0d0d");
  EXPECT_EQ(title(), "Ihre Daten konnten nicht geöffnet werden.");
  EXPECT_EQ(kits::TessaryTexts::of(screen).cancel(), "Abbrechen");
}

TEST_F(AppRootAppearanceTest, SettingsArrivingFromSyncRestyleTheOpenWindow) {
  store.values = {{"theme_mode", "light"}};
  startAt(localMs(12, 0));
  ASSERT_EQ(background(), "#ffffff");

  // The steps build on one another: a row sends only the settings that change, and its expected
  // values include what earlier rows left. The midnight background, for instance, stays through
  // the font and language steps.
  const struct {
    const char* name;
    std::map<std::string, std::string> arrived;
    const char* background;
    const char* family;
    const char* title;
    const char* kitCancel;  // the desktop kit's catalogue
    const char* kitToday;   // the component kit's catalogue
  } steps[] = {
      {"dark mode", {{"theme_mode", "dark"}}, "#0d0d0d", "Noto Sans", "Couldn't open your data.", "Cancel", "Today"},
      {"dark variant", {{"dark_theme_variant", "midnight"}}, "#0a1220", "Noto Sans", "Couldn't open your data.",
       "Cancel", "Today"},
      {"font", {{"font_family", "ibmPlexSans"}}, "#0a1220", "IBM Plex Sans", "Couldn't open your data.", "Cancel",
       "Today"},
      {"language", {{"app_language", "deutsch"}}, "#0a1220", "IBM Plex Sans",
       "Ihre Daten konnten nicht geöffnet werden.", "Abbrechen", "Heute"},
      {"light mode and language back", {{"theme_mode", "light"}, {"app_language", "english"}}, "#ffffff",
       "IBM Plex Sans", "Couldn't open your data.", "Cancel", "Today"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    arriveFromSync(step.arrived);
    EXPECT_EQ(background(), step.background);
    EXPECT_EQ(text->font().family(), step.family);
    EXPECT_EQ(title(), step.title);
    EXPECT_EQ(kits::TessaryTexts::of(screen).cancel(), step.kitCancel);
    EXPECT_EQ(kits::FenwykTexts::of(screen).today(), step.kitToday);
  }
}

TEST_F(AppRootAppearanceTest, TheScheduledThemeSwitchesAtEightAndEighteen) {
  store.values = {{"theme_mode", "scheduled"}};
  startAt(localMs(7, 59));
  ASSERT_TRUE(appearance->reloads().scheduleArmed());

  // The minutes are counted from the row before: 08:00 plus 599 minutes is 17:59, and 18:00 plus
  // 839 is 07:59 the next day. Each settle adds 300 ms, about two seconds over the whole test, too
  // little to reach the next switch early.
  const struct {
    const char* name;
    std::chrono::minutes forward;
    const char* background;
  } steps[] = {
      {"07:59", 0min, "#0d0d0d"}, {"08:00", 1min, "#ffffff"},  {"17:59", 599min, "#ffffff"},
      {"18:00", 1min, "#0d0d0d"}, {"07:59 next day", 839min, "#0d0d0d"}, {"08:00 next day", 1min, "#ffffff"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    timers.advance(step.forward);
    settle();
    EXPECT_EQ(background(), step.background);
    EXPECT_TRUE(appearance->reloads().scheduleArmed());
    // One pending timer means that the switch armed its successor after firing, and that no second
    // one piled up beside it.
    EXPECT_EQ(timers.pendingCount(), 1u);
  }
}

TEST_F(AppRootAppearanceTest, LeavingTheScheduleCancelsItsTimerAndComingBackArmsItOnce) {
  store.values = {{"theme_mode", "scheduled"}};
  startAt(localMs(12, 0));
  // The system row has no expected colour, since that one depends on the computer running the
  // test.
  const struct {
    const char* mode;
    bool armed;
    const char* background;
  } steps[] = {{"dark", false, "#0d0d0d"},
               {"scheduled", true, "#ffffff"},
               {"scheduled", true, "#ffffff"},  // the same state again
               {"system", false, nullptr}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.mode);
    arriveFromSync({{"theme_mode", step.mode}});
    EXPECT_EQ(appearance->reloads().scheduleArmed(), step.armed);
    // The repeated scheduled row would show 2 here if a reload armed a new timer without
    // cancelling the old one.
    EXPECT_EQ(timers.pendingCount(), step.armed ? 1u : 0u);
    if (step.background) {
      EXPECT_EQ(background(), step.background);
    }
  }
  // No switch fires while the mode is not scheduled.
  timers.advance(24h);
  settle();
  EXPECT_FALSE(appearance->reloads().scheduleArmed());
}

TEST_F(AppRootAppearanceTest, NothingIsSentOnceTheRootIsGone) {
  store.values = {{"theme_mode", "scheduled"}};
  startAt(localMs(17, 0));
  appearance.reset();
  EXPECT_EQ(timers.pendingCount(), 0u);
  store.values["theme_mode"] = "dark";
  synced->announceChange("theme_mode");
  settle();
  // The fixture still holds the model, the store and the settings, and the store now says dark.
  // The model keeps its old mode because the removed root was what passed announced changes on to
  // it.
  EXPECT_EQ(model->state().themeMode, kits::FwThemeMode::scheduled);
}

}  // namespace
}  // namespace vellumo
