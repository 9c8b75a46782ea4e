// ColorSettings: the recent and saved colours of the app-wide settings as
// the colour popovers and the colour dialog read and replace them.
//
// Reads give the stored colour texts as they are; each reader parses them
// its own way. A replacement goes to the settings model as its change event
// (the model shows the new list at once and then writes it) and runs on in
// this object's group, so it completes after the popover that asked is gone.
// Listeners hear a change of either list, not of other settings.
//
// UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/fenwyk/fw_color.h"
#include <QCoroTask>

#include "platform/subscription.h"
#include "platform/task_group.h"

namespace vellumo {

class AppSettingsModel;

class ColorSettings {
 public:
  static constexpr std::size_t kMaxSaved = 50;

  explicit ColorSettings(std::shared_ptr<AppSettingsModel> model);

  std::vector<std::string> recentTexts() const;
  std::vector<std::string> savedTexts() const;
  // Puts `color` first among the recent colours (RecentColors::push over
  // the readable stored ones) and sends the new list.
  void remember(const kits::FwColor& color);
  void replaceSaved(const std::vector<kits::FwColor>& colors);

  [[nodiscard]] Subscription subscribe(std::function<void()> changed);
  // Completes once every replacement sent so far is written.
  QCoro::Task<void> settled() const { return sending_.settled(); }

 private:
  std::shared_ptr<AppSettingsModel> model_;
  TaskGroup sending_;
};

}  // namespace vellumo
