/*
 * Tests how settings are written locally and then announced to sync, and which keys the forms
 * write. A write goes to the preference store first; if its key is in the synced set, it is pushed
 * to the attached binding, or remembered as pending until one attaches. RecordingBinding stands at
 * the far end and records the pushes, so the tests read the order and choice of keys from it. The
 * form tests at the end run whole saves through the same path.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "settings/app_preferences.h"
#include "settings/settings_form_saves.h"
#include "settings/synced_settings.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;
using testing::awaitTask;
using Texts = std::vector<std::string>;

// The digest as the coreutils tool prints it, for the bytes of `key` alone.
std::string sha256sumOf(std::string_view key) {
  QProcess process;
  process.start("sha256sum", {"-"});
  process.write(key.data(), qint64(key.size()));
  // The tool reads until its input ends, so without this the wait below would run to its full ten
  // seconds.
  process.closeWriteChannel();
  process.waitForFinished(10000);
  // The tool prints the digest, two spaces and a dash; the first 64 characters are the digest. If
  // it cannot run, the text is shorter, and the size check in the test stops there.
  return process.readAllStandardOutput().left(64).toStdString();
}

// Records every push settings sync is handed.
class RecordingBinding final : public SettingsSyncBinding {
 public:
  struct Push {
    std::string key;
    bool shared, skipUnchanged;
    bool operator==(const Push&) const = default;
  };
  std::vector<Push> pushes;
  bool fail = false;

  QCoro::Task<void> pushSetting(std::string key, bool shared, bool skipUnchanged) override {
    // Thrown before the push is recorded, so the list holds successful pushes only.
    if (fail) throw std::runtime_error("push failed");
    pushes.push_back({std::move(key), shared, skipUnchanged});
    co_return;
  }
};

// Drops the flags for tests in which just the keys and their order matter.
Texts pushedKeys(const RecordingBinding& binding) {
  Texts keys;
  for (const auto& push : binding.pushes) keys.push_back(push.key);
  return keys;
}

TEST(SyncedSettingIds, EveryKeysIdIsTheFirst32DigitsOfSha256sumAndFindsItsKeyBack) {
  // A fixed expected value, checked without running the outside tool.
  ASSERT_EQ(settingId("theme_mode"), "dac62bf4410148ecc9977c19510334cd");
  std::set<std::string> ids;
  for (std::string_view key : kSyncedSettingKeys) {
    SCOPED_TRACE(std::string(key));
    const std::string id = settingId(key);
    const std::string digest = sha256sumOf(key);
    ASSERT_EQ(digest.size(), 64u);
    EXPECT_EQ(id, digest.substr(0, 32));
    EXPECT_EQ(findSyncedSetting(id), key);
    ids.insert(id);
  }
  // Equal sizes mean that no two keys share an id, which the lookup from id to key depends on.
  EXPECT_EQ(ids.size(), kSyncedSettingKeys.size());
  // Kept in a variable because the loop below holds a view of it; a view of a temporary would
  // dangle by the first pass.
  const std::string unsyncedId = settingId("collection_bar_actions");
  // Near misses: the empty text, a key in place of its id, the right digits in upper case, one
  // digit too few, and a proper id whose key is not synced.
  for (std::string_view notAnId : {std::string_view(""), std::string_view("theme_mode"),
                                   std::string_view("DAC62BF4410148ECC9977C19510334CD"),
                                   std::string_view("dac62bf4410148ecc9977c19510334c"), std::string_view(unsyncedId)}) {
    EXPECT_EQ(findSyncedSetting(notAnId), std::nullopt) << notAnId;
  }
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  testing::FakePreferenceStore prefs;
  SettingsStore store{prefs};
  AppPreferences preferences{prefs};
  // Not attached here, so each test decides what happens before a binding exists.
  std::shared_ptr<RecordingBinding> binding = std::make_shared<RecordingBinding>();
};

TEST_F(SettingsStoreTest, KeysOutsideTheSetAreWrittenAndNeverPublished) {
  for (const char* key : {"collection_bar_actions", "desktop_sidebar_width"}) {
    awaitTask(store.writeSynced(key, "x"));
    EXPECT_EQ(prefs.values[key], "x");
  }
  EXPECT_TRUE(store.pendingKeys().empty());
  awaitTask(store.attach(binding));
  // Repeated with a binding attached, because a write takes another path then: it would be pushed
  // at once and not become pending.
  awaitTask(store.writeSynced("desktop_sidebar_width", "240"));
  EXPECT_TRUE(binding->pushes.empty());
}

TEST_F(SettingsStoreTest, KeysWrittenBeforeABindingArePendingAndPushedOnceWhenOneAttaches) {
  awaitTask(store.writeSynced("recent_colors", "[]"));
  awaitTask(store.writeSynced("theme_mode", "dark"));
  // The second write of this key adds nothing to the pending set. One push is enough, as a push
  // names the key and carries no value.
  awaitTask(store.writeSynced("theme_mode", "light"));
  awaitTask(store.writeSynced("font_family", "manrope"));
  EXPECT_EQ(store.pendingKeys(), (std::set<std::string>{"recent_colors", "theme_mode", "font_family"}));

  awaitTask(store.attach(binding));
  // In table order, each once, with both flags set.
  EXPECT_EQ(binding->pushes, (std::vector<RecordingBinding::Push>{
                                 {"theme_mode", true, true}, {"font_family", true, true}, {"recent_colors", true, true}}));
  EXPECT_TRUE(store.pendingKeys().empty());

  // With a binding attached the key is pushed as part of the write and never stays pending.
  awaitTask(store.writeSynced("app_language", "deutsch"));
  EXPECT_EQ(pushedKeys(*binding).back(), "app_language");
  EXPECT_TRUE(store.pendingKeys().empty());
}

TEST_F(SettingsStoreTest, AFailedWritePublishesNothingAndAFailedPushReachesTheCaller) {
  prefs.failingWrites = {"theme_mode"};
  EXPECT_THROW(awaitTask(store.writeSynced("theme_mode", "dark")), std::runtime_error);
  // The key is noted only after the local write has succeeded, so sync is not told of a value that
  // was never stored.
  EXPECT_TRUE(store.pendingKeys().empty());

  awaitTask(store.attach(binding));
  binding->fail = true;
  EXPECT_THROW(awaitTask(store.writeSynced("font_family", "manrope")), std::runtime_error);
  // The local write comes before the push and is not undone when the push fails, so the caller
  // sees an error although the value is stored.
  EXPECT_EQ(prefs.values["font_family"], "manrope");
}

TEST_F(SettingsStoreTest, PresentKeysGivesTheIdsOfStoredSyncedKeysInTableOrder) {
  EXPECT_TRUE(awaitTask(store.presentKeys()).empty());
  // The sidebar width is stored but not synced, so it is missing from the ids below.
  prefs.values = {{"recent_colors", "[]"}, {"desktop_sidebar_width", "240"}};
  EXPECT_EQ(awaitTask(store.presentKeys()), Texts{settingId("recent_colors")});
  prefs.values["theme_mode"] = "dark";
  EXPECT_EQ(awaitTask(store.presentKeys()), (Texts{settingId("theme_mode"), settingId("recent_colors")}));
}

TEST_F(SettingsStoreTest, EveryListenerHearsEachAnnouncedKeyUntilItsSubscriptionEnds) {
  Texts first, second;
  Subscription a = store.listenToChanges([&](const std::string& key) { first.push_back(key); });
  // Held by pointer so that the callback can end its own subscription. The store must be able to
  // go on telling the others while one listener leaves in the middle of an announcement.
  std::unique_ptr<Subscription> b;
  b = std::make_unique<Subscription>(store.listenToChanges([&](const std::string& key) {
    second.push_back(key);
    b.reset();  // ends itself while being told
  }));
  store.announceChange("theme_mode");
  store.announceChange("font_family");
  EXPECT_EQ(first, (Texts{"theme_mode", "font_family"}));
  EXPECT_EQ(second, Texts{"theme_mode"});
}

TEST_F(SettingsStoreTest, TheAppearanceSaveWritesOnlyWhatChangedInFormOrder) {
  struct Case {
    const char* name;
    AppearanceSettings edited;
    Texts written;
  };
  AppearanceSettings stored;
  // Each form is a copy of the stored one with one change made, so the difference between the two
  // is exactly what the row names.
  auto with = [&](auto change) {
    AppearanceSettings form = stored;
    change(form);
    return form;
  };
  const Case cases[] = {
      {"nothing", stored, {}},
      {"font", with([](auto& f) { f.fontFamily = FwFontFamily::manrope; }), {"font_family"}},
      {"all five",
       with([](auto& f) {
         f.themeMode = FwThemeMode::dark;
         f.lightVariant = FwThemeVariant::ocean;
         f.darkVariant = FwThemeVariant::moss;
         f.language = AppLanguages::brazillianPortuguese;
         f.fontFamily = FwFontFamily::ibmPlexSans;
       }),
       {"theme_mode", "light_theme_variant", "dark_theme_variant", "app_language", "font_family"}},
      {"recent pages", with([](auto& f) { f.showRecentPages = false; }), {"home_show_recent", "home_bar_actions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row from the same single value, so nothing written by an earlier row is left
    // over.
    prefs.values = {{"home_bar_actions", R"(["map"])"}};
    binding->pushes.clear();
    awaitTask(store.attach(binding));
    // What changed is found by comparing the two forms, not by looking into the store: the first
    // row writes nothing although the store holds none of these keys.
    EXPECT_EQ(awaitTask(saveAppearance(store, preferences, stored, c.edited)), SettingsSaveStatus::saved);
    EXPECT_EQ(pushedKeys(*binding), c.written);
  }
  // The store was reset for each row, so these two look at the last one. Hiding recent pages also
  // writes the bar actions, whose map entry stays in place.
  EXPECT_EQ(prefs.values["home_show_recent"], "false");
  EXPECT_EQ(prefs.values["home_bar_actions"], R"(["map"])");

  prefs.values.clear();
  // Index 2 is the row with all five changes. The store was emptied, so the comparison shows that
  // the two keys for recent pages are left out when that switch has not changed.
  awaitTask(saveAppearance(store, preferences, stored, cases[2].edited));
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"theme_mode", "dark"},
                                                              {"light_theme_variant", "ocean"},
                                                              {"dark_theme_variant", "moss"},
                                                              {"app_language", "brazillianPortuguese"},
                                                              {"font_family", "ibmPlexSans"}}));
}

TEST_F(SettingsStoreTest, TheEditorSaveWritesAllFourKeysAndStopsAtAFailedWrite) {
  awaitTask(store.attach(binding));
  // The save is given no stored form to compare with, so even untouched defaults are written, all
  // four.
  EXPECT_EQ(awaitTask(saveEditor(store, EditorSettings{})), SettingsSaveStatus::saved);
  EXPECT_EQ(pushedKeys(*binding),
            (Texts{"editor_text_scale", "editor_markdown_shortcuts", "editor_restore_position", "editor_todo_box_size"}));
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"editor_text_scale", "normal"},
                                                              {"editor_markdown_shortcuts", "true"},
                                                              {"editor_restore_position", "true"},
                                                              {"editor_todo_box_size", "large"}}));

  prefs.values.clear();
  // The third key in the order of writing. The two before it stay written and are not rolled back,
  // and the fourth, the box size, is never reached.
  prefs.failingWrites = {"editor_restore_position"};
  const EditorSettings edited{EditorTextSize::small, false, false, TodoBoxSize::medium};
  EXPECT_THROW(awaitTask(saveEditor(store, edited)), std::runtime_error);
  EXPECT_EQ(prefs.values, (std::map<std::string, std::string>{{"editor_text_scale", "small"},
                                                              {"editor_markdown_shortcuts", "false"}}));
}

}  // namespace
}  // namespace vellumo
