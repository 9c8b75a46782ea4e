/*
 * Checks how AppSettingsModel turns stored texts into an AppSettingsState, and how ThemeSchedule
 * picks light or dark from the local hour. The model tests put raw texts or failures into a fake
 * store, send a started, reloaded or colour event, wait for it, and then compare the state, the
 * emissions, the store and the log. Two outcomes are kept apart throughout: a text that is absent
 * or unknown is replaced silently, while a read that fails is logged under "app_bloc/" and falls
 * back to a seed or to the current state. The schedule tests need no fixture, as they pass the
 * time and zone in directly.
 */
#include "settings/app_settings_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDateTime>

#include "settings/app_preferences.h"
#include "settings/settings_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;
using testing::awaitTask;
using Texts = std::vector<std::string>;

// 2026-01-15 in Berlin (UTC+1): the local hour is the UTC hour + 1.
std::int64_t berlinMs(int hour, int minute) {
  // The constant is midnight UTC of that day, so berlinMs(8, 0) adds 7 * 60 minutes and gives
  // 07:00 UTC. Hour 0 goes negative on purpose: berlinMs(0, 30) subtracts 30 minutes and lands on
  // 23:30 UTC of the day before, which is still 00:30 in Berlin.
  return 1768435200000 + (std::int64_t(hour - 1) * 60 + minute) * 60000;
}

// Members are built in the order they are declared, and the model holds on to the ones above it,
// so the store, preferences, clock and synced store must stay ahead of it. The subscription comes
// last and is therefore destroyed first, before the vector its callback writes to.
class AppSettingsModelTest : public ::testing::Test {
 protected:
  AppSettingsModelTest() {
    // Subscribing in the constructor body means that all members exist by then and that no
    // emission of a test is missed.
    subscription = model.subscribe([this](const AppSettingsState& state) { emitted.push_back(state); });
  }

  // Waits for the event to be handled, so a test can read model.state() on the next line. Without
  // an argument the seeds are the defaults of Fallbacks.
  void start(AppSettingsModel::Fallbacks seeds = {}) { awaitTask(model.send(AppSettingsStarted{seeds})); }
  int appBlocEntries() {
    const auto entries = log.entries();
    // rfind with position 0 can match only at the start of the entry, which makes this a prefix
    // test. Entries from other sources are not counted.
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const std::string& entry) { return entry.rfind("app_bloc/", 0) == 0; }));
  }

  testing::LogCapture log;
  testing::FakePreferenceStore store;
  AppPreferences preferences{store};
  testing::ManualClock clock;
  SettingsStore synced{store};
  AppSettingsModel model{preferences, clock, synced, QTimeZone("Europe/Berlin")};
  std::vector<AppSettingsState> emitted;
  Subscription subscription;
};

// With an empty store the theme mode and language come from the seeds, while both variants and the
// font ignore theirs. The seeds differ from those defaults, so a mix-up of the two rules would
// show.
TEST_F(AppSettingsModelTest, AFirstStartLoadsTheSeedsAndEveryDefaultInOneState) {
  const AppSettingsModel::Fallbacks seeds{FwThemeMode::dark, FwThemeVariant::ocean, FwThemeVariant::midnight,
                                          AppLanguages::deutsch, FwFontFamily::manrope};
  start(seeds);

  // One load gives one state: listeners see no half-filled state in between.
  ASSERT_EQ(emitted.size(), 1u);
  AppSettingsState expected;
  expected.status = AppStateStatus::loaded;
  expected.toolkitThemeMode = ToolkitThemeMode::dark;
  expected.themeMode = FwThemeMode::dark;
  // The variant and font readers give their own defaults when nothing is
  // stored; only a failing read falls back to the seed.
  expected.lightVariant = FwThemeVariant::standard;
  expected.darkVariant = FwThemeVariant::standard;
  expected.language = AppLanguages::deutsch;
  expected.fontFamily = FwFontFamily::notoSans;
  // Each of the four menus has an entry even when its order is empty, so menuOrder.at() finds them
  // after a load.
  expected.menuOrder = {{BarMenu::page, {}}, {BarMenu::collection, {}}, {BarMenu::map, {}}, {BarMenu::account, {}}};
  EXPECT_EQ(emitted.front(), expected);
  EXPECT_EQ(model.state(), expected);
  // An absent key is an ordinary case and must not be logged as a failure.
  EXPECT_EQ(appBlocEntries(), 0);
}

// The stored texts also show the cleaning rules: a variant may carry its type name as a prefix,
// unknown and repeated entries are dropped from the home actions, and colours are put in upper
// case before repeats are removed.
TEST_F(AppSettingsModelTest, StoredValuesWinOverTheSeedsAndAnUnknownLanguageFallsBackSilently) {
  store.values = {{"theme_mode", "light"},
                  {"light_theme_variant", "sage"},
                  {"dark_theme_variant", "FwThemeVariant.abyss"},
                  {"app_language", "klingon"},
                  {"font_family", "ibmPlexSans"},
                  {"editor_text_scale", "large"},
                  {"scrolling_hide_app_bar", "true"},
                  {"scrolling_hide_floating_buttons", "TRUE"},
                  {"home_show_recent", "false"},
                  {"home_bar_actions", R"(["map","search","map","nope"])"},
                  {"page_bar_actions", R"(["pin","share"])"},
                  {"page_bar_keep_in_menu", "true"},
                  {"map_bar_actions", "[]"},
                  {"account_bar_hidden", R"(["sync"])"},
                  {"collection_bar_menu_order", R"(["b","a"])"},
                  {"saved_colors", R"(["#cde3ff","#CDE3FF","red","#12345"])"},
                  {"recent_colors", R"(["#00ff00"])"}};
  start({FwThemeMode::dark, FwThemeVariant::ocean, FwThemeVariant::ocean, AppLanguages::french,
         FwFontFamily::manrope});

  const AppSettingsState& state = model.state();
  EXPECT_EQ(state.themeMode, FwThemeMode::light);
  EXPECT_EQ(state.toolkitThemeMode, ToolkitThemeMode::light);
  EXPECT_EQ(state.lightVariant, FwThemeVariant::sage);
  EXPECT_EQ(state.darkVariant, FwThemeVariant::abyss);
  // "klingon" names no language, so the French seed is used, not the English default.
  EXPECT_EQ(state.language, AppLanguages::french);
  EXPECT_EQ(state.fontFamily, FwFontFamily::ibmPlexSans);
  EXPECT_EQ(state.editor.textSize, EditorTextSize::large);
  // The two stored texts differ only in letter case, yet one flag is on and the other off, so case
  // matters when they are read.
  EXPECT_EQ(state.scrolling, (ScrollingSettings{false, true}));
  // From map, search, map, nope the first map and search stay in their stored order.
  EXPECT_EQ(state.home, (HomeSettings{false, {HomeBarAction::map, HomeBarAction::search}}));
  EXPECT_EQ(state.pageBarActions, (Texts{"pin", "share"}));
  EXPECT_TRUE(state.pageBarKeepInMenu);
  EXPECT_EQ(state.mapBarActions, Texts{});
  // No account_bar_actions text is stored here. The actions still hold sync although it is hidden
  // too, so hiding an entry does not take it out of the actions.
  EXPECT_EQ(state.accountBarActions, Texts{"sync"});
  EXPECT_EQ(state.accountBarHidden, Texts{"sync"});
  EXPECT_EQ(state.menuOrder.at(BarMenu::collection), (Texts{"b", "a"}));
  // "#cde3ff" and "#CDE3FF" become the same colour and are kept once; "red" and the five-digit
  // "#12345" are dropped.
  EXPECT_EQ(state.savedColors, Texts{"#CDE3FF"});
  EXPECT_EQ(state.recentColors, Texts{"#00FF00"});
  EXPECT_EQ(appBlocEntries(), 0);
}

// A home action list that holds a number reads as the whole default without a log entry. A colour
// list with a number is treated differently: it counts as a failed read, as
// AListHoldingANonTextFailsThatReadAlone shows.
TEST_F(AppSettingsModelTest, MalformedStoredTextsReadAsTheirDefaultsWithoutAFailure) {
  using Check = std::function<bool(const AppSettingsState&)>;
  // 300,000 nested brackets: a reader that recursed once per level could run out of stack, so this
  // must end in the default instead of a crash. The string has to outlive the table, which keeps
  // only its c_str() pointer.
  const std::string deepList = std::string(300000, '[') + std::string(300000, ']');
  const struct {
    const char* key;
    const char* text;
    Check holds;
  } cases[] = {
      {"theme_mode", "purple", [](const auto& s) { return s.themeMode == FwThemeMode::system; }},
      {"theme_mode", "FwThemeMode.dark", [](const auto& s) { return s.themeMode == FwThemeMode::dark; }},
      {"light_theme_variant", "midnight", [](const auto& s) { return s.lightVariant == FwThemeVariant::midnight; }},
      {"dark_theme_variant", "ocean2", [](const auto& s) { return s.darkVariant == FwThemeVariant::standard; }},
      {"font_family", "Comic Sans", [](const auto& s) { return s.fontFamily == FwFontFamily::notoSans; }},
      {"app_language", "francais", [](const auto& s) { return s.language == AppLanguages::english; }},
      {"app_language", "AppLanguages.french", [](const auto& s) { return s.language == AppLanguages::french; }},
      {"editor_text_scale", "huge", [](const auto& s) { return s.editor.textSize == EditorTextSize::normal; }},
      {"editor_markdown_shortcuts", "no", [](const auto& s) { return s.editor.markdownShortcuts; }},
      {"home_bar_actions", "not json", [](const auto& s) { return s.home == HomeSettings{}; }},
      {"home_bar_actions", R"(["map",1])", [](const auto& s) { return s.home == HomeSettings{}; }},
      {"home_bar_actions", deepList.c_str(), [](const auto& s) { return s.home == HomeSettings{}; }},
      {"saved_colors", deepList.c_str(), [](const auto& s) { return s.savedColors.empty(); }},
      {"page_bar_actions", "{\"a\":1}", [](const auto& s) { return s.pageBarActions.empty(); }},
      {"map_bar_actions", "nope", [](const auto& s) { return s.mapBarActions.empty(); }},
      {"account_bar_keep_in_menu", "True", [](const auto& s) { return !s.accountBarKeepInMenu; }},
      {"saved_colors", "[]", [](const auto& s) { return s.savedColors.empty(); }},
      {"saved_colors", "\"#FFFFFF\"", [](const auto& s) { return s.savedColors.empty(); }},
      {"recent_colors", R"([" #123456","#1234567","#abcdef"])", [](const auto& s) {
         // Texts are not trimmed, so the leading space rules out the first colour and the seventh
         // digit the second. The third is kept in upper case.
         return s.recentColors == Texts{"#ABCDEF"};
       }},
  };
  for (const auto& c : cases) {
    // The cut to 40 characters keeps the nested list from flooding a failure message.
    SCOPED_TRACE(std::string(c.key) + " = " + std::string(c.text).substr(0, 40));
    // Replaces the whole map, so a row does not see the texts of the row before, although all rows
    // share one model.
    store.values = {{c.key, c.text}};
    start();
    EXPECT_TRUE(c.holds(model.state()));
  }
  EXPECT_EQ(appBlocEntries(), 0);
}

// The own key is collection_bar_items and the older one collection_bar_actions. From the older
// key, filters, search comes out with search in front. The own key is taken as it stands: sort
// alone gains no search.
TEST_F(AppSettingsModelTest, TheCollectionBarTakesTheOlderKeyOnlyWhenItsOwnIsAbsent) {
  struct Case {
    std::map<std::string, std::string> stored;
    Texts items;
  };
  const Case cases[] = {
      {{}, {"search"}},
      {{{"collection_bar_actions", R"(["filters","search"])"}}, {"search", "filters"}},
      {{{"collection_bar_actions", R"(["filters"])"}, {"collection_bar_items", R"(["sort"])"}}, {"sort"}},
  };
  for (const Case& c : cases) {
    store.values = c.stored;
    start();
    EXPECT_EQ(model.state().collectionBarItems, c.items);
  }
  // Reading the older key does not copy its value to the new one; loading leaves the store
  // untouched.
  EXPECT_EQ(store.writeCount, 0);
}

TEST_F(AppSettingsModelTest, EveryFailingReadIsLoggedOnceAndGivesItsFallback) {
  // A first load fills the current state that the second one keeps.
  store.values = {{"page_bar_actions", R"(["pin"])"},
                  {"map_bar_menu_order", R"(["x"])"},
                  {"recent_colors", R"(["#111111"])"},
                  {"editor_todo_box_size", "small"}};
  start();
  // A copy, because the second load replaces the state this is compared with.
  const AppSettingsState before = model.state();
  emitted.clear();

  // The five appearance values now come from the seeds and the rest stays as it was. The variants
  // become rose and wine here, whereas an absent text would have given standard.
  store.failAll = true;
  const AppSettingsModel::Fallbacks seeds{FwThemeMode::scheduled, FwThemeVariant::rose, FwThemeVariant::wine,
                                          AppLanguages::japanese, FwFontFamily::manrope};
  // One minute before eight, so the scheduled seed must resolve to dark.
  clock.setMs(berlinMs(7, 59));
  start(seeds);

  ASSERT_EQ(emitted.size(), 1u);
  AppSettingsState expected = before;
  expected.themeMode = FwThemeMode::scheduled;
  expected.toolkitThemeMode = ToolkitThemeMode::dark;
  expected.lightVariant = FwThemeVariant::rose;
  expected.darkVariant = FwThemeVariant::wine;
  expected.language = AppLanguages::japanese;
  expected.fontFamily = FwFontFamily::manrope;
  EXPECT_EQ(model.state(), expected);
  EXPECT_EQ(model.state().pageBarActions, Texts{"pin"});
  EXPECT_EQ(model.state().menuOrder.at(BarMenu::map), Texts{"x"});
  // Five appearance values, editor, scrolling, home, twelve bar values, four
  // menu orders, two colour lists.
  EXPECT_EQ(appBlocEntries(), 5 + 3 + 12 + 4 + 2);
}

// The valid "#654321" beside the number is not rescued: the whole list fails and the earlier
// colour stays. The hidden entries of the same load are still taken, and one log entry is written.
TEST_F(AppSettingsModelTest, AListHoldingANonTextFailsThatReadAlone) {
  store.values = {{"recent_colors", R"(["#123456"])"}};
  start();
  store.values = {{"recent_colors", R"(["#654321", 1])"}, {"page_bar_hidden", R"(["a"])"}};
  start();
  EXPECT_EQ(model.state().recentColors, Texts{"#123456"});
  EXPECT_EQ(model.state().pageBarHidden, Texts{"a"});
  EXPECT_EQ(appBlocEntries(), 1);
}

// A reload takes no seeds. Its fallback is the state the model holds, which before any load is the
// set of defaults.
TEST_F(AppSettingsModelTest, AReloadFallsBackToTheCurrentValuesOrTheDefaultsBeforeAnyLoad) {
  store.failingReads = {"theme_mode", "app_language", "font_family"};
  awaitTask(model.send(AppSettingsReloaded{}));
  EXPECT_EQ(model.state().themeMode, FwThemeMode::system);
  EXPECT_EQ(model.state().toolkitThemeMode, ToolkitThemeMode::system);
  EXPECT_EQ(model.state().language, AppLanguages::english);
  EXPECT_EQ(model.state().fontFamily, FwFontFamily::notoSans);

  store.failingReads.clear();
  store.values = {{"theme_mode", "dark"}, {"app_language", "italian"}, {"font_family", "manrope"}};
  start();
  store.failingReads = {"theme_mode", "app_language", "font_family"};
  awaitTask(model.send(AppSettingsReloaded{}));
  EXPECT_EQ(model.state().themeMode, FwThemeMode::dark);
  EXPECT_EQ(model.state().language, AppLanguages::italian);
  EXPECT_EQ(model.state().fontFamily, FwFontFamily::manrope);
  // Reload, start and reload: the last one is emitted even though its failing reads left these
  // values unchanged.
  EXPECT_EQ(emitted.size(), 3u);
}

TEST_F(AppSettingsModelTest, AColourChangeIsEmittedBeforeItsWriteAndKeptWhenTheWriteFails) {
  start();
  const struct {
    const char* key;
    bool saved;
    bool writeFails;
  } cases[] = {{"saved_colors", true, false}, {"recent_colors", false, false}, {"saved_colors", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.writeFails ? " failing" : ""));
    store.failingWrites.clear();
    // Fails the write of this key alone.
    if (c.writeFails) store.failingWrites = {c.key};
    // The third round sends another second colour because the first round already left "#0000FF"
    // in the saved colours. Otherwise the state check could pass without a new change.
    const Texts colors{"#00FF00", c.writeFails ? "#FF0000" : "#0000FF"};
    // Starts as a text that is neither absent nor a real value. Ending as nullopt therefore proves
    // both that the watcher ran and that the key was not yet stored at that moment.
    std::optional<std::string> storedWhenEmitted = std::string("-");
    Subscription watch = model.subscribe([&](const AppSettingsState&) {
      const auto it = store.values.find(c.key);
      storedWhenEmitted = it == store.values.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    store.values.erase(c.key);
    // The log grows over the rounds, so the failing round is measured against this count.
    const int logged = appBlocEntries();
    if (c.saved) {
      awaitTask(model.send(SavedColorsChanged{colors}));
    } else {
      awaitTask(model.send(RecentColorsChanged{colors}));
    }
    EXPECT_EQ(c.saved ? model.state().savedColors : model.state().recentColors, colors);
    EXPECT_EQ(storedWhenEmitted, std::nullopt);
    if (c.writeFails) {
      // The state keeps the new colours although nothing reached the store.
      EXPECT_EQ(store.values.count(c.key), 0u);
      EXPECT_EQ(appBlocEntries(), logged + 1);
    } else {
      EXPECT_EQ(store.values[c.key], R"(["#00FF00","#0000FF"])");
      EXPECT_EQ(synced.pendingKeys().count(c.key), 1u);
    }
  }
}

// Eight o'clock belongs to the light hours and eighteen o'clock to the dark ones. 00:30 falls on
// the previous day in UTC, so it also checks that the local hour is used.
TEST(ThemeScheduleTest, ScheduledIsLightFromEightToBeforeEighteenLocalTime) {
  const QTimeZone berlin("Europe/Berlin");
  const struct {
    int hour, minute;
    ToolkitThemeMode mode;
  } cases[] = {{7, 59, ToolkitThemeMode::dark},
               {8, 0, ToolkitThemeMode::light},
               {17, 59, ToolkitThemeMode::light},
               {18, 0, ToolkitThemeMode::dark},
               {0, 30, ToolkitThemeMode::dark}};
  for (const auto& c : cases) {
    EXPECT_EQ(ThemeSchedule::modeFor(FwThemeMode::scheduled, berlinMs(c.hour, c.minute), berlin), c.mode)
        << c.hour << ":" << c.minute;
  }
  // The fixed modes ignore the hour, and system is passed through for the toolkit to resolve.
  EXPECT_EQ(ThemeSchedule::modeFor(FwThemeMode::light, berlinMs(23, 0), berlin), ToolkitThemeMode::light);
  EXPECT_EQ(ThemeSchedule::modeFor(FwThemeMode::dark, berlinMs(12, 0), berlin), ToolkitThemeMode::dark);
  EXPECT_EQ(ThemeSchedule::modeFor(FwThemeMode::system, berlinMs(12, 0), berlin), ToolkitThemeMode::system);
}

// The result lies strictly after the given time: at exactly 08:00 it is 18:00, and at exactly
// 18:00 it is 08:00 of the next day.
TEST(ThemeScheduleTest, NextSwitchIsTheNextEightOrEighteenLocalTime) {
  const QTimeZone berlin("Europe/Berlin");
  // Adding a plain 24 hours is right here because Berlin's offset does not change in mid January.
  constexpr std::int64_t kDay = 24 * 3600 * 1000;
  const struct {
    int hour, minute;
    std::int64_t next;
  } cases[] = {{0, 30, berlinMs(8, 0)},         {7, 59, berlinMs(8, 0)},  {8, 0, berlinMs(18, 0)},
               {17, 59, berlinMs(18, 0)},       {18, 0, berlinMs(8, 0) + kDay},
               {23, 59, berlinMs(8, 0) + kDay}};
  for (const auto& c : cases) {
    EXPECT_EQ(ThemeSchedule::nextSwitch(berlinMs(c.hour, c.minute), berlin), c.next) << c.hour << ":" << c.minute;
  }
  // The wall clock decides: the night summer time ends (25 October 2026)
  // is an hour longer.
  const std::int64_t before = QDateTime(QDate(2026, 10, 24), QTime(7, 0), berlin).toMSecsSinceEpoch();
  // From 19:00 to 08:00 the wall clock shows 13 hours, but the hour from two to three runs twice
  // that night, which makes 14.
  const std::int64_t after = QDateTime(QDate(2026, 10, 24), QTime(19, 0), berlin).toMSecsSinceEpoch();
  EXPECT_EQ(ThemeSchedule::nextSwitch(before, berlin) - before, 3600 * 1000);
  EXPECT_EQ(ThemeSchedule::nextSwitch(after, berlin) - after, 14 * 3600 * 1000);
}

}  // namespace
}  // namespace vellumo
