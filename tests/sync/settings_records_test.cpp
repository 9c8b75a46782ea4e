// Synced settings as records: remote values applied and marked seen, local
// values stamped and queued once, and the adoption after signing in.
#include <gtest/gtest.h>

#include "settings/synced_settings.h"
#include "store/engine/hlc_text.h"
#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::Records;
using testing::stampAt;
using Json = nlohmann::ordered_json;

class SettingsRecordsTest : public testing::ApplyTest {
 protected:
  // The result of find is cast and dereferenced without a check, so the fixture must have
  // registered a SettingsRecordAdapter under "settings".
  SettingsRecordAdapter& settings() { return *static_cast<SettingsRecordAdapter*>(adapters.find("settings")); }
  std::optional<std::string> meta(const std::string& key) {
    return run([=, this](SqlSession& s) { return store.getMeta(s, key); });
  }
  void setMeta(const std::string& key, const std::string& value) {
    run([=, this](SqlSession& s) { store.setMeta(s, key, value); });
  }
  // The key goes in twice, hashed or mapped into the record's uid by settingId and in plain form
  // in the payload next to the JSON value.
  SyncChange setting(const std::string& key, const std::string& stamp, Json value) {
    return Records::live("settings", settingId(key), stamp, Json{{"key", key}, {"value", std::move(value)}});
  }
};

// Once a remote value is stored as seen, recordLocalChange finds nothing new in it and returns
// false. Without that mark an applied value would be sent back to the account.
TEST_F(SettingsRecordsTest, ARemoteValueIsAppliedMarkedSeenAndNotQueuedBack) {
  const std::string stamp = stampAt(testing::kNowMs, 0, kDeviceA);
  const PageApplyResult result = apply({setting("theme_mode", stamp, "dark"), setting("editor_text_scale", stamp, 1.2)});
  EXPECT_EQ(result.outcomes, std::vector<ApplyOutcome>(2, ApplyOutcome::applied));
  EXPECT_FALSE(result.effects.dataChanged);
  using Write = std::pair<std::string, std::optional<std::string>>;
  // Effects carry plain text: the string loses its JSON quotes and the number 1.2 becomes "1.2".
  // The seen entry below keeps the JSON form, quotes included.
  EXPECT_EQ(result.effects.settings, (std::vector<Write>{{"theme_mode", "dark"}, {"editor_text_scale", "1.2"}}));
  EXPECT_EQ(meta("settings_hlc:theme_mode"), stamp);
  EXPECT_EQ(meta("settings_seen:theme_mode"), "\"dark\"");
  EXPECT_FALSE(run([this](SqlSession& s) { return settings().recordLocalChange(s, "theme_mode", true); }));
  EXPECT_FALSE(inOutbox("settings", settingId("theme_mode")));

  // A remote deletion removes the value.
  const PageApplyResult removed =
      apply({Records::deletion("settings", settingId("theme_mode"), stampAt(testing::kNowMs, 1, kDeviceA))});
  // The deletion has the same millisecond as the value but counter 1 instead of 0, which makes it
  // the newer one.
  EXPECT_EQ(removed.effects.settings, (std::vector<Write>{{"theme_mode", std::nullopt}}));
  EXPECT_EQ(meta("settings_seen:theme_mode"), "null");
  // A uid that names no synced key is ignored.
  EXPECT_EQ(applyOne(Records::live("settings", std::string(32, 'e'), stamp, Json{{"key", "x"}, {"value", 1}})),
            ApplyOutcome::skippedUnreadable);
}

TEST_F(SettingsRecordsTest, ALocalValueIsStampedOnceAndWinsAgainstAnOlderRemoteOne) {
  // Setting a value does not stamp it; the first recordLocalChange does that and queues it, and
  // the second finds the value unchanged.
  settings().setValues({{"font_family", "serif"}});
  EXPECT_TRUE(run([this](SqlSession& s) { return settings().recordLocalChange(s, "font_family", true); }));
  EXPECT_FALSE(run([this](SqlSession& s) { return settings().recordLocalChange(s, "font_family", true); }));
  EXPECT_TRUE(inOutbox("settings", settingId("font_family")));
  // A stamp one second after the epoch is older than the one the local change just received, so
  // "mono" is dropped.
  EXPECT_EQ(applyOne(setting("font_family", stampAt(1000, 0, kDeviceA), "mono")), ApplyOutcome::skippedOlder);
  EXPECT_EQ(settings().value("font_family"), "serif");
}

TEST_F(SettingsRecordsTest, AdoptionAfterSigningIn) {
  struct Case {
    const char* name;
    bool leftByOwner;
    bool remoteArrives;
    bool localQueued;  // the local value gets a fresh stamp and goes to the account
  };
  // The local value is queued only if neither condition holds; either one alone is enough to keep
  // it off the account.
  const std::vector<Case> cases = {
      {"settings arrived from the account", false, true, false},
      {"left by the previous owner", true, false, false},
      {"nothing arrived and no previous owner", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls this pair once around the whole test, so the loop renews the fixture
    // itself. The calls stay balanced: the first TearDown ends GoogleTest's SetUp, and its final
    // TearDown ends the last SetUp made here.
    TearDown();
    SetUp();
    settings().setValues({{"app_language", "english"}, {"font_family", "serif"}});
    setMeta("settings_adopt", "1");
    if (c.leftByOwner) setMeta("settings_left_by_owner", "1");
    // While adoption is pending an unstamped local value has no record, so
    // the account's value is applied.
    if (c.remoteArrives) {
      // Even a stamp of 10 ms is applied here, while the test above refuses one of 1000 ms,
      // because there the local value was already stamped.
      EXPECT_EQ(applyOne(setting("app_language", stampAt(10, 0, kDeviceA), "deutsch")), ApplyOutcome::applied);
      EXPECT_EQ(meta("settings_adopt_received"), "1");
    }
    // Cleared so that the code checked at the end comes from the adoption and not from the steps
    // before it.
    log->clear();
    EXPECT_TRUE(run([this](SqlSession& s) { return settings().adoptSettings(s); }));
    // Adoption leaves a stamp for font_family in each case, though only app_language ever arrives:
    // zero in the first two, a fresh one in the third.
    const std::string stamp = *meta("settings_hlc:font_family");
    EXPECT_EQ(stamp == HlcText::kZero, !c.localQueued);
    EXPECT_EQ(inOutbox("settings", settingId("font_family")), c.localQueued);
    EXPECT_EQ(meta("settings_adopt"), std::nullopt);
    EXPECT_EQ(meta("settings_adopt_received"), std::nullopt);
    EXPECT_EQ(syncCodes().back(), std::string("info settings_adopted {left_by_owner: ") +
                                      (c.leftByOwner ? "true" : "false") + "}");
  }
}

TEST_F(SettingsRecordsTest, BeforeTheEngineAttachesAStoredValueCarriesTheZeroStamp) {
  SettingsRecordAdapter detached(store);
  detached.setValues({{"theme_mode", "light"}});
  const auto record = run([&](SqlSession& s) { return detached.localRecord(s, settingId("theme_mode")); });
  ASSERT_TRUE(record);
  EXPECT_EQ(record->hlc, HlcText::kZero);
  // The zero stamp is only reported in the record; reading it stores nothing.
  EXPECT_EQ(meta("settings_hlc:theme_mode"), std::nullopt);
}

}  // namespace
}  // namespace vellumo
