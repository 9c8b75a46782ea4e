// A real app settings model over an in-memory preference store, with the
// colour lists that the colour popovers and the colour dialog read and
// replace through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "colors/color_settings.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/settings_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"

namespace vellumo::testing {

struct ColorSettingsWorld {
  ColorSettingsWorld(const std::vector<std::string>& recent, const std::vector<std::string>& saved) {
    store.values = {{"recent_colors", nlohmann::json(recent).dump()}, {"saved_colors", nlohmann::json(saved).dump()}};
    awaitTask(model->send(AppSettingsStart{}));
  }
  // The writes under way end before the store they write to.
  ~ColorSettingsWorld() { awaitTask(colors->settled()); }

  std::vector<std::string> recent() const { return model->state().recentColors; }
  std::vector<std::string> saved() const { return model->state().savedColors; }
  std::vector<std::string> storedList(const std::string& key) const {
    const auto it = store.values.find(key);
    return it == store.values.end() ? std::vector<std::string>{}
                                    : nlohmann::json::parse(it->second).get<std::vector<std::string>>();
  }

  FakePreferenceStore store;
  AppPreferences preferences{store};
  ManualClock clock;
  SettingsStore synced{store};
  std::shared_ptr<AppSettingsModel> model = std::make_shared<AppSettingsModel>(preferences, clock, synced);
  std::shared_ptr<ColorSettings> colors = std::make_shared<ColorSettings>(model);
};

}  // namespace vellumo::testing
