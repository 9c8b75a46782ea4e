/*
 * Tests how a settings field keeps a stored value beside an edited one, and how a save carries the
 * edit into the stores. A source state comes in through adoptSource, apply changes the value, and
 * save writes it and publishes the outcome once the manual timers have moved 300 ms. The fixture
 * runs the appearance field over a memory store; later tests drive the editor, privacy and
 * reminder fields through the same steps. No test waits in real time for that delay, so each has
 * to start the save first and advance the timers afterwards.
 */
#include "settings/fields/settings_field.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "settings/app_preferences.h"
#include "settings/fields/appearance_model.h"
#include "settings/fields/backup_reminder_model.h"
#include "settings/fields/privacy_model.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/reminder/backup_reminder_store.h"
#include "settings/settings_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;
using testing::awaitTask;
using Status = SettingsSaveStatus;

// Only the mode and the font differ from a default state, so a test sees no other setting change
// when a field adopts this.
AppSettingsState sourceWith(FwThemeMode mode, FwFontFamily font = FwFontFamily::notoSans) {
  AppSettingsState state;
  state.status = AppStateStatus::loaded;
  state.themeMode = mode;
  state.fontFamily = font;
  return state;
}

class SettingsFieldTest : public ::testing::Test {
 protected:
  // Starts a save without waiting for it.
  void startSave(SettingsField<AppearanceSettings>& field) { running.emplace(field.save()); }

  // The order of these members matters: the timers take the clock, and the field takes the timers
  // and both layers over prefs.
  testing::LogCapture log;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::FakePreferenceStore prefs;
  SettingsStore store{prefs};
  AppPreferences preferences{prefs};
  AppearanceModel appearance{timers, store, preferences};
  // Holds the task of the latest startSave; a further call replaces it. Being declared last, it
  // goes before the field and the timers it works with.
  std::optional<QCoro::Task<void>> running;
};

TEST_F(SettingsFieldTest, ANewStateReplacesWhatIsShownOnlyWhileTheValueIsNotDirty) {
  // Until a source has been adopted the field equals a default state, with no value to show or
  // edit.
  EXPECT_EQ(appearance.state(), SettingsFieldState<AppearanceSettings>{});
  appearance.adoptSource(AppSettingsState{});
  AppearanceSettings defaults;
  EXPECT_EQ(appearance.state().stored, defaults);
  EXPECT_FALSE(appearance.state().isDirty());

  appearance.adoptSource(sourceWith(FwThemeMode::dark));
  EXPECT_EQ(appearance.state().value->themeMode, FwThemeMode::dark);

  appearance.apply([](AppearanceSettings f) {
    f.fontFamily = FwFontFamily::manrope;
    return f;
  });
  EXPECT_TRUE(appearance.state().isDirty());
  // Only the font was edited, yet the new mode is dropped too: a field is refreshed as a whole or
  // not at all.
  appearance.adoptSource(sourceWith(FwThemeMode::light, FwFontFamily::ibmPlexSans));
  // Neither the edit nor its stored value is refreshed.
  EXPECT_EQ(appearance.state().value->fontFamily, FwFontFamily::manrope);
  EXPECT_EQ(appearance.state().stored->themeMode, FwThemeMode::dark);

  // Changed back: equal to stored, nothing pending.
  appearance.apply([](AppearanceSettings f) {
    f.fontFamily = FwFontFamily::notoSans;
    return f;
  });
  EXPECT_FALSE(appearance.state().isDirty());
  // The same kind of source that was ignored above gets through now, because value and stored
  // agree again.
  appearance.adoptSource(sourceWith(FwThemeMode::light));
  EXPECT_EQ(appearance.state().value->themeMode, FwThemeMode::light);
}

TEST_F(SettingsFieldTest, ApplyAndRevertNeedAValue) {
  // There is no value yet, so this edit is dropped and not kept for later: the state below is
  // still the default one.
  appearance.apply([](AppearanceSettings f) {
    f.showRecentPages = false;
    return f;
  });
  appearance.revert();
  EXPECT_EQ(appearance.state(), SettingsFieldState<AppearanceSettings>{});
  appearance.adoptSource(sourceWith(FwThemeMode::dark));
  appearance.apply([](AppearanceSettings f) {
    f.showRecentPages = false;
    return f;
  });
  // Puts the stored value back, where showRecentPages is true, and leaves the field ready, not
  // saved.
  appearance.revert();
  EXPECT_TRUE(appearance.state().value->showRecentPages);
  EXPECT_EQ(appearance.state().status, Status::ready);
}

TEST_F(SettingsFieldTest, UpdateWritesOnceAndShowsSavingForAtLeast300Ms) {
  appearance.adoptSource(sourceWith(FwThemeMode::system));
  appearance.apply([](AppearanceSettings f) {
    f.themeMode = FwThemeMode::dark;
    return f;
  });
  EXPECT_TRUE(prefs.values.empty()) << "an edit writes nothing";
  startSave(appearance);
  // A second click while saving changes nothing.
  auto second = appearance.save();
  // The write has already landed although the clock has not moved. What the 300 ms hold back is
  // the change of status, not the write.
  EXPECT_EQ(prefs.values["theme_mode"], "dark");
  EXPECT_EQ(prefs.writeCount, 1);
  EXPECT_EQ(appearance.state().status, Status::saving);
  // While saving every edit is refused.
  appearance.apply([](AppearanceSettings f) {
    f.themeMode = FwThemeMode::light;
    return f;
  });
  appearance.revert();
  appearance.adoptSource(sourceWith(FwThemeMode::light));
  EXPECT_EQ(appearance.state().value->themeMode, FwThemeMode::dark);
  // 299 ms is one short of the minimum and still shows saving; the 1 ms after it makes 300 and
  // ends the save.
  timers.advance(299ms);
  EXPECT_EQ(appearance.state().status, Status::saving);
  timers.advance(1ms);
  EXPECT_EQ(appearance.state().status, Status::saved);
  // The revision rises with each finished save, whatever its outcome; the failed save in the next
  // test counts as well. The refused second click adds nothing, hence 1.
  EXPECT_EQ(appearance.state().revision, 1);
  // The saved value has become the stored one, which is why the field is no longer dirty.
  EXPECT_EQ(appearance.state().stored->themeMode, FwThemeMode::dark);
  EXPECT_FALSE(appearance.state().isDirty());
  EXPECT_EQ(prefs.writeCount, 1);
}

TEST_F(SettingsFieldTest, AFailedWriteIsLoggedAndKeepsTheEditDirtyForAnotherTry) {
  appearance.adoptSource(sourceWith(FwThemeMode::system));
  appearance.apply([](AppearanceSettings f) {
    f.fontFamily = FwFontFamily::manrope;
    return f;
  });
  // Failure is set per key. Only the font was edited, so this is the key the save has to write.
  prefs.failingWrites.insert("font_family");
  startSave(appearance);
  timers.advance(300ms);
  EXPECT_EQ(appearance.state().status, Status::failed);
  EXPECT_EQ(appearance.state().revision, 1);
  EXPECT_TRUE(appearance.state().isDirty());
  ASSERT_EQ(log.entries().size(), 1u);
  // Searching backwards from position 0 can match at the very start only, so this is a starts-with
  // check. The whole entry is printed if it fails.
  EXPECT_EQ(log.entries()[0].rfind("settings/", 0), 0u) << log.entries()[0];

  // The second try needs no new apply, since the edit was still in the value after the failure.
  prefs.failingWrites.clear();
  startSave(appearance);
  timers.advance(300ms);
  EXPECT_EQ(appearance.state().status, Status::saved);
  EXPECT_EQ(appearance.state().revision, 2);
  EXPECT_EQ(prefs.values["font_family"], "manrope");
}

TEST_F(SettingsFieldTest, AFieldClosedWhileSavingPublishesNothingMore) {
  appearance.adoptSource(sourceWith(FwThemeMode::system));
  appearance.apply([](AppearanceSettings f) {
    f.themeMode = FwThemeMode::light;
    return f;
  });
  int told = 0;
  // The count is 1 once the save has begun, for the change to saving. Subscribing therefore
  // reports nothing by itself.
  Subscription listening = appearance.subscribe([&](const auto&) { ++told; });
  startSave(appearance);
  EXPECT_EQ(told, 1);
  appearance.close();
  // One second is well past the 300 ms at which the save would have shown its result; after close
  // neither the listener nor the state sees it.
  timers.advance(1s);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(appearance.state().status, Status::saving);
}

TEST_F(SettingsFieldTest, TheEditorSaveWritesAllFourKeys) {
  EditorPrefsModel editor{timers, store};
  editor.adoptSource(AppSettingsState{});
  editor.apply([](EditorSettings e) {
    // One setting changes, yet four keys are expected below: unlike the appearance save, this one
    // does not pick out what differs.
    e.textSize = EditorTextSize::large;
    return e;
  });
  auto saving = editor.save();
  timers.advance(300ms);
  EXPECT_EQ(editor.state().status, Status::saved);
  EXPECT_EQ(prefs.values.size(), 4u);
  // Reads the value back through the other layer over the same store, so the text that was written
  // must also be one that the reader understands.
  EXPECT_EQ(awaitTask(preferences.readEditorSettings()).textSize, EditorTextSize::large);
}

// Answers a prompt as the test has set it: yes completes the task, and each other answer throws
// its own kind of error, which the privacy save turns into a different status. The prompt and its
// reason are recorded before the throw, so refused prompts are counted too.
class ScriptedAuthenticator final : public LockAuthenticator {
 public:
  enum Answer { yes, cancel, noPassword, broken } answer = yes;
  int prompts = 0;
  QString lastReason;
  bool available() const override { return true; }
  QCoro::Task<void> authenticate(QString reason) override {
    ++prompts;
    lastReason = reason;
    if (answer == cancel) throw LockCancelled();
    if (answer == noPassword) throw LockUnavailable("noCredentialsSet", "none");
    if (answer == broken) throw std::runtime_error("broken");
    co_return;
  }
};

// Counts calls apart from the value, so a write that leaves the switch as it was would still show
// up.
class FakeDiagnostics final : public DiagnosticsSwitch {
 public:
  bool on = true;
  int writes = 0;
  bool enabled() const override { return on; }
  QCoro::Task<void> setEnabled(bool enabled) override {
    ++writes;
    on = enabled;
    co_return;
  }
};

TEST_F(SettingsFieldTest, ThePrivacySaveSwitchesTheLockFirstAndWritesTheRestOnlyWhenThatIsDone) {
  // Each row starts with the lock off and asks for three changes: lock on, five minutes,
  // diagnostics off. A cancelled or broken prompt writes none of them and keeps the edit for
  // another try. With no password the field ends clean although nothing was written, as the other
  // two edits are dropped along with the lock.
  struct Case {
    ScriptedAuthenticator::Answer answer;
    Status status;
    bool lockAfter;
    bool timeoutWritten;
    bool dirtyAfter;
    // What the switch shows after the save.
    bool shownLock;
  } cases[] = {
      {ScriptedAuthenticator::yes, Status::saved, true, true, false, true},
      {ScriptedAuthenticator::cancel, Status::cancelled, false, false, true, true},
      {ScriptedAuthenticator::broken, Status::failed, false, false, true, true},
      // No password on this computer: the switch flips back, the rest goes.
      {ScriptedAuthenticator::noPassword, Status::notConfigured, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Every row gets its own lock store and controller, because the first row leaves the lock
    // switched on.
    testing::FakePreferenceStore lockPrefs;
    ScriptedAuthenticator authenticator;
    AppLockController lock{clock, authenticator, lockPrefs};
    awaitTask(lock.loadAtStart());
    FakeDiagnostics diagnostics;
    PrivacyModel privacy{timers, lock, diagnostics};
    privacy.setReasons("To turn on Vellumo's lock", "To turn off Vellumo's lock");
    privacy.adoptSource(AppSettingsState{});
    EXPECT_EQ(privacy.state().value, (PrivacySettings{false, AppLockTimeout::immediately, true}));
    privacy.apply([](PrivacySettings p) {
      p.lockEnabled = true;
      p.timeout = AppLockTimeout::fiveMinutes;
      p.diagnosticsEnabled = false;
      return p;
    });
    authenticator.answer = c.answer;
    auto saving = privacy.save();
    timers.advance(300ms);
    EXPECT_EQ(privacy.state().status, c.status);
    EXPECT_EQ(authenticator.lastReason, "To turn on Vellumo's lock");
    EXPECT_EQ(lock.state().enabled, c.lockAfter);
    EXPECT_EQ(lockPrefs.values.contains("app_lock_timeout"), c.timeoutWritten);
    // The timeout and the diagnostics switch share one expectation, since both wait for the lock
    // to be switched.
    EXPECT_EQ(diagnostics.writes, c.timeoutWritten ? 1 : 0);
    EXPECT_EQ(privacy.state().isDirty(), c.dirtyAfter);
    EXPECT_EQ(privacy.state().value->lockEnabled, c.shownLock);
    EXPECT_EQ(privacy.state().revision, 1);
  }
}

TEST_F(SettingsFieldTest, APrivacySaveWithoutALockChangeAsksNothing) {
  testing::FakePreferenceStore lockPrefs;
  ScriptedAuthenticator authenticator;
  AppLockController lock{clock, authenticator, lockPrefs};
  FakeDiagnostics diagnostics;
  PrivacyModel privacy{timers, lock, diagnostics};
  privacy.adoptSource(AppSettingsState{});
  privacy.apply([](PrivacySettings p) {
    // The lock stays as the source gave it, so the save goes straight to the diagnostics switch
    // and the prompt count remains 0.
    p.diagnosticsEnabled = false;
    return p;
  });
  auto saving = privacy.save();
  timers.advance(300ms);
  EXPECT_EQ(privacy.state().status, Status::saved);
  EXPECT_EQ(authenticator.prompts, 0);
  EXPECT_FALSE(diagnostics.on);
}

TEST_F(SettingsFieldTest, TheReminderFieldLoadsOnceAndSavesTheSwitch) {
  BackupReminderStore reminders{prefs, clock};
  BackupReminderModel field{timers, reminders};
  // Set after the store and the field were built, and still seen: the value is read at the load,
  // not at construction.
  prefs.values["backup_reminder_enabled"] = "false";
  awaitTask(field.loadOnce());
  // An empty optional does not equal false, so this also proves that something was loaded.
  EXPECT_EQ(field.state().stored, false);
  prefs.values["backup_reminder_enabled"] = "true";
  awaitTask(field.loadOnce());
  EXPECT_EQ(field.state().value, false) << "loaded once only";
  field.apply([](bool) { return true; });
  auto saving = field.save();
  timers.advance(300ms);
  EXPECT_EQ(field.state().status, Status::saved);
  EXPECT_EQ(prefs.values["backup_reminder_enabled"], "true");
}

}  // namespace
}  // namespace vellumo
