// The platform the composed program's container is filled over, with its
// data folder and preference file in a test's temporary folder.
#pragma once

#include <memory>

#include "log/app_folders.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/timer_source.h"
#include "startup/service_registry.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

// The system's clock and timers unless others are given; `messenger` must
// outlive the platform's services.
inline ServiceRegistry::Platform tempPlatform(const TempFolder& temp, ChannelMessenger& messenger,
                                              Clock* clock = &SystemClock::instance(),
                                              TimerSource* timers = &QtTimerSource::instance()) {
  return ServiceRegistry::Platform{
      std::make_shared<AppFolders>(temp / "data"),
      std::make_shared<QSettingsPreferences>(QString::fromStdString((temp / "prefs.ini").string())),
      clock,
      timers,
      &messenger,
      &DeepLinkSource::instance(),
      SystemLanguages{}};
}

}  // namespace vellumo::testing
