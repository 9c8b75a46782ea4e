/*
 * Works out from an instant and a time zone which brightness applies and when it next changes.
 */
#include "settings/theme_schedule.h"

#include <QDateTime>

namespace vellumo {

ToolkitThemeMode ThemeSchedule::modeFor(kits::FwThemeMode mode, std::int64_t nowMs, const QTimeZone& zone) {
  switch (mode) {
    case kits::FwThemeMode::light: return ToolkitThemeMode::light;
    case kits::FwThemeMode::dark: return ToolkitThemeMode::dark;
    case kits::FwThemeMode::system: return ToolkitThemeMode::system;
    case kits::FwThemeMode::scheduled: break;
  }
  // Only whole hours count: 17:59 has hour 17 and is light, 18:00 is dark.
  const int hour = QDateTime::fromMSecsSinceEpoch(nowMs, zone).time().hour();
  return hour >= kLightFromHour && hour < kDarkFromHour ? ToolkitThemeMode::light : ToolkitThemeMode::dark;
}

std::int64_t ThemeSchedule::nextSwitch(std::int64_t nowMs, const QTimeZone& zone) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, zone);
  const int hour = now.time().hour();
  QDate day = now.date();
  int switchHour = kLightFromHour;
  // 07:30 gives today 08:00, exactly 08:00 gives today 18:00, and 18:00 gives tomorrow 08:00.
  // Adding a calendar day, not 24 hours, keeps the local hour when the clocks change.
  if (hour >= kDarkFromHour) day = day.addDays(1);
  else if (hour >= kLightFromHour) switchHour = kDarkFromHour;
  return QDateTime(day, QTime(switchHour, 0), zone).toMSecsSinceEpoch();
}

}  // namespace vellumo
