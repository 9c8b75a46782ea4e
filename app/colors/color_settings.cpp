/*
 * Reads and writes the recent and saved colours in the app settings model, keeping no copy of its
 * own. Writes run as tasks started on sending_, so remember() and replaceSaved() return without
 * waiting for the result.
 */
#include "colors/color_settings.h"

#include "colors/color_functions.h"
#include "settings/app_settings_model.h"

namespace vellumo {
namespace {

// The model stays while its write runs, also when this object goes first.
template <typename Event>
QCoro::Task<void> sendKeeping(std::shared_ptr<AppSettingsModel> model, Event event) {
  auto sending = model->send(std::move(event));
  co_await std::move(sending);
}

}  // namespace

ColorSettings::ColorSettings(std::shared_ptr<AppSettingsModel> model) : model_(std::move(model)) {}

std::vector<std::string> ColorSettings::recentTexts() const { return model_->state().recentColors; }

std::vector<std::string> ColorSettings::savedTexts() const { return model_->state().savedColors; }

void ColorSettings::remember(const kits::FwColor& color) {
  // Parsing first drops unreadable stored texts, so the next write also leaves them out of the
  // settings.
  std::vector<std::string> next = Colors::texts(RecentColors::push(RecentColors::parse(recentTexts()), color));
  sending_.start(sendKeeping(model_, RecentColorsChanged{std::move(next)}), AppSettingsModel::kLogArea);
}

void ColorSettings::replaceSaved(const std::vector<kits::FwColor>& colors) {
  sending_.start(sendKeeping(model_, SavedColorsChanged{Colors::texts(colors)}), AppSettingsModel::kLogArea);
}

Subscription ColorSettings::subscribe(std::function<void()> changed) {
  // The state at subscription is the first baseline, and changes to other settings stay silent.
  // The callback holds this pair and not the object itself.
  auto last = std::make_shared<std::pair<std::vector<std::string>, std::vector<std::string>>>(recentTexts(),
                                                                                                savedTexts());
  return model_->subscribe([last, changed = std::move(changed)](const AppSettingsState& state) {
    if (state.recentColors == last->first && state.savedColors == last->second) return;
    *last = {state.recentColors, state.savedColors};
    // Runs after the baseline is updated, so a notification raised from inside it is compared with
    // the new lists.
    if (changed) changed();
  });
}

}  // namespace vellumo
