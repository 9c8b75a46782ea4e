/*
 * Checks how the start-up seeds (theme mode, the two theme variants, font and language) are read
 * from stored preferences, and what replaces a value that is absent, unknown or unreadable. The
 * fixture puts a fake store behind the preferences and a real log file behind the diagnostic log,
 * so a test can compare both the seeds and the number of failures logged. The sink must be
 * attached before a read and detached afterwards, because the log's attachment is global. A last
 * test reads the editor and app lock settings straight from the preferences, without the log.
 */
#include "startup/app_seeds.h"

#include <gtest/gtest.h>

#include <fstream>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "settings/app_preferences.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;
using testing::awaitTask;

class AppSeedsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = std::make_shared<FileLogSink>(std::make_shared<AppFolders>(temp.path()));
    DiagnosticLog::attachSink(sink);
  }
  void TearDown() override { DiagnosticLog::attachSink(nullptr); }
  AppSeeds read(AppLanguages system = AppLanguages::deutsch) {
    AppPreferences preferences(store);
    return awaitTask(AppSeeds::read(preferences, system));
  }
  int seedFailuresLogged() {
    // Flushing first brings queued entries into the file before it is read. The count covers the
    // whole file, so it adds up over all reads of one test; a file that cannot be opened counts as
    // 0.
    sink->flush();
    std::ifstream in(sink->file());
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(R"("area":"app_seeds")") != std::string::npos;
    return count;
  }

  testing::TempFolder temp;
  std::shared_ptr<FileLogSink> sink;
  testing::FakePreferenceStore store;
};

TEST_F(AppSeedsTest, NothingStoredGivesTheDefaultsAndTheSystemLanguage) {
  const AppSeeds seeds = read(AppLanguages::japanese);
  EXPECT_EQ(seeds, (AppSeeds{FwThemeMode::system, FwThemeVariant::standard, FwThemeVariant::standard,
                             FwFontFamily::notoSans, AppLanguages::japanese}));
  EXPECT_EQ(seedFailuresLogged(), 0);
}

TEST_F(AppSeedsTest, StoredValuesAreReadByTheirNames) {
  store.values = {{"theme_mode", "FwThemeMode.dark"}, {"light_theme_variant", "midnight"},
                  {"dark_theme_variant", "moss"},     {"font_family", "manrope"},
                  {"app_language", "brazillianPortuguese"}};
  EXPECT_EQ(read(), (AppSeeds{FwThemeMode::dark, FwThemeVariant::midnight, FwThemeVariant::moss,
                              FwFontFamily::manrope, AppLanguages::brazillianPortuguese}));
  // Assigning replaces the whole map, so the dark variant and the font from above are gone too.
  // Unknown names act like absent ones: the default, or the system language for "klingon".
  store.values = {{"theme_mode", "purple"}, {"light_theme_variant", "neon"}, {"app_language", "klingon"}};
  const AppSeeds odd = read(AppLanguages::french);
  EXPECT_EQ(odd.themeMode, FwThemeMode::system);
  EXPECT_EQ(odd.lightVariant, FwThemeVariant::standard);
  EXPECT_EQ(odd.language, AppLanguages::french);
}

TEST_F(AppSeedsTest, EachFailingReadIsLoggedOnceAndFallsBack) {
  store.values = {{"light_theme_variant", "ocean"}, {"font_family", "ibmPlexSans"}};
  store.failingReads = {"dark_theme_variant"};
  AppSeeds seeds = read();
  EXPECT_EQ(seeds.lightVariant, FwThemeVariant::ocean);  // a failing dark read keeps the light value
  EXPECT_EQ(seeds.darkVariant, FwThemeVariant::standard);
  EXPECT_EQ(seeds.fontFamily, FwFontFamily::ibmPlexSans);
  EXPECT_EQ(seedFailuresLogged(), 1);

  // Four reads fail here. The dark variant itself is readable as "moss", yet it is dropped because
  // the light read before it failed.
  store.failingReads = {"light_theme_variant", "theme_mode", "font_family", "app_language"};
  store.values["dark_theme_variant"] = "moss";
  seeds = read(AppLanguages::polish);
  EXPECT_EQ(seeds.darkVariant, FwThemeVariant::standard);  // a failing light read leaves both standard
  EXPECT_EQ(seeds, (AppSeeds{FwThemeMode::system, FwThemeVariant::standard, FwThemeVariant::standard,
                             FwFontFamily::notoSans, AppLanguages::polish}));
  // One failure from the first read plus four from the second, as the log file is not emptied in
  // between.
  EXPECT_EQ(seedFailuresLogged(), 1 + 4);
}

TEST(AppPreferencesTest, EditorAndLockSettingsReadOnlyExactTexts) {
  testing::FakePreferenceStore store;
  AppPreferences preferences(store);
  EXPECT_EQ(awaitTask(preferences.readEditorSettings()), EditorSettings{});
  // "Large" and "TRUE" fail on their case alone, and "no" is not "false", so those settings keep
  // their defaults. The exact "false" and "medium" are taken.
  store.values = {{"editor_text_scale", "Large"}, {"editor_markdown_shortcuts", "no"},
                  {"editor_restore_position", "false"}, {"editor_todo_box_size", "medium"},
                  {"app_lock_enabled", "TRUE"}};
  EXPECT_EQ(awaitTask(preferences.readEditorSettings()),
            (EditorSettings{EditorTextSize::normal, true, false, TodoBoxSize::medium}));
  EXPECT_FALSE(awaitTask(preferences.readAppLockEnabled()));
  store.values = {{"editor_text_scale", "large"}, {"app_lock_enabled", "true"}};
  EXPECT_EQ(awaitTask(preferences.readEditorSettings()).textSize, EditorTextSize::large);
  EXPECT_TRUE(awaitTask(preferences.readAppLockEnabled()));
  EXPECT_EQ(awaitTask(preferences.readStoredAppLanguage()), std::nullopt);
  // No language is stored, so the system's locale name decides: "es_ES.UTF-8" gives Spanish.
  EXPECT_EQ(awaitTask(preferences.readAppLanguage({"es_ES.UTF-8", {}})), AppLanguages::spanish);
}

}  // namespace
}  // namespace vellumo
