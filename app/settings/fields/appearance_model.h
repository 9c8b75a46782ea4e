// AppearanceModel and EditorPrefsModel: the settings fields of the dialog's
// appearance and editor sections, over the app settings state. The
// appearance save writes only what changed; the editor save writes all four
// editor keys.
#pragma once

#include "settings/editor_settings.h"
#include "settings/fields/settings_field.h"
#include "settings/settings_form_saves.h"

namespace vellumo {

class AppPreferences;
class SettingsStore;

class AppearanceModel final : public SettingsField<AppearanceSettings> {
 public:
  // All three are borrowed and must outlive the field.
  AppearanceModel(TimerSource& timers, SettingsStore& store, AppPreferences& preferences);
  AppearanceModel(const AppearanceModel&) = delete;
  AppearanceModel& operator=(const AppearanceModel&) = delete;

  // What the app settings state gives the form, each unset value replaced by
  // its default.
  static AppearanceSettings formOf(const AppSettingsState& source);

 protected:
  AppearanceSettings fromSource(const AppSettingsState& source) override { return formOf(source); }
  QCoro::Task<SettingsSaveStatus> persist(AppearanceSettings stored, AppearanceSettings edited) override;

 private:
  SettingsStore& store_;
  AppPreferences& preferences_;
};

class EditorPrefsModel final : public SettingsField<EditorSettings> {
 public:
  EditorPrefsModel(TimerSource& timers, SettingsStore& store);
  EditorPrefsModel(const EditorPrefsModel&) = delete;
  EditorPrefsModel& operator=(const EditorPrefsModel&) = delete;

 protected:
  EditorSettings fromSource(const AppSettingsState& source) override { return source.editor; }
  QCoro::Task<SettingsSaveStatus> persist(EditorSettings stored, EditorSettings edited) override;

 private:
  SettingsStore& store_;
};

}  // namespace vellumo
