// What the settings dialog reads, as the program gives it, over stores in
// memory and a manual clock: a window to open it over and the deps it
// takes. Shared by the dialog's tests and its benchmark.
#pragma once

#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "l10n/localization_scope.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/fields/appearance_model.h"
#include "settings/fields/privacy_model.h"
#include "settings/lock/app_lock_controller.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/settings_store.h"
#include "settings/ui/dialog/settings_dialog.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo::testing {

// Keeps the switch in memory, so a test can set on directly or read it after a save.
class SwitchableDiagnostics final : public DiagnosticsSwitch {
 public:
  bool on = true;
  bool enabled() const override { return on; }
  QCoro::Task<void> setEnabled(bool enabled) override {
    on = enabled;
    co_return;
  }
};

// The members build on one another in declaration order: timers take the clock, both settings
// layers take prefs, and the model and the lock take those, so a reordering would hand out objects
// not yet built.
struct SettingsDialogWorld {
  SettingsDialogWorld() {
    window.resize(1100, 760);
    LocalizationScope::install(&window, Locale{"en"});
    awaitTask(model.send(AppSettingsStarted{}));
    window.show();
  }

  // The result borrows model and clock and its callbacks capture this, so the world must outlive
  // the deps and stay at its address.
  SettingsDialogDeps deps() {
    SettingsDialogDeps made;
    made.settings = &model;
    made.appearance = [this] { return std::make_unique<AppearanceModel>(timers, synced, preferences); };
    made.editor = [this] { return std::make_unique<EditorPrefsModel>(timers, synced); };
    made.privacy = [this] { return std::make_unique<PrivacyModel>(timers, lock, diagnostics); };
    made.saved = [this] { ++reloads; };
    made.notify = [this](QObject*, const QString& text, NoticeKind) { notices.push_back(text); };
    // Read once here, while the factories above run when they are called.
    made.lockAvailable = authenticator.available();
    made.data.loadOverview = [this]() -> QCoro::Task<DataOverview> { co_return overview; };
    made.data.clock = &clock;
    made.data.counts = [] { return std::make_pair(std::int64_t(3), std::int64_t(1)); };
    return made;
  }

  ManualClock clock;
  ManualTimerSource timers{clock};
  FakePreferenceStore prefs;
  AppPreferences preferences{prefs};
  SettingsStore synced{prefs};
  // A fixed offset of 3600 seconds, one hour east of UTC, keeps dates independent of the machine's
  // own zone.
  AppSettingsModel model{preferences, clock, synced, QTimeZone(3600)};
  NoLockAuthenticator authenticator;
  AppLockController lock{clock, authenticator, prefs};
  SwitchableDiagnostics diagnostics;
  DataOverview overview;
  std::vector<QString> notices;
  int reloads = 0;
  // Declared last and so destroyed first, while the objects its child widgets may refer to still
  // exist.
  QWidget window;
};

}  // namespace vellumo::testing
