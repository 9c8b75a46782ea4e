// ThemeSchedule: the brightness the UI toolkit is told for a theme mode.
//
// The scheduled mode is light from 08:00 to 17:59 local time and dark
// otherwise; the other modes pass through. The schedule switches at 08:00
// and 18:00.
#pragma once

#include <cstdint>

#include <QTimeZone>

#include "kits/appearance/fw_theme_variant.h"

namespace vellumo {

// The toolkit's own theme modes: scheduled is resolved before it gets there.
enum class ToolkitThemeMode { light, dark, system };

struct ThemeSchedule {
  static constexpr int kLightFromHour = 8;
  static constexpr int kDarkFromHour = 18;

  // `nowMs` is read in `zone` (the computer's zone unless a test gives one).
  static ToolkitThemeMode modeFor(kits::FwThemeMode mode, std::int64_t nowMs,
                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

  // The instant (milliseconds since the epoch) of the schedule's next switch
  // after `nowMs`: today at 18:00 during the light hours, today at 08:00
  // before them, tomorrow at 08:00 after them.
  static std::int64_t nextSwitch(std::int64_t nowMs, const QTimeZone& zone = QTimeZone::systemTimeZone());
};

}  // namespace vellumo
