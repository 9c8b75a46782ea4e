/*
 * Gives the telemetry enums their text forms and picks the platform when compiling.
 */
#include "diagnostics/telemetry_settings.h"

#include <QtGlobal>

namespace vellumo {

// The same two words that TelemetryPrefs::loadSettings() compares the stored choice with; change
// them together.
const char* valueName(UsageChoice choice) { return choice == UsageChoice::granted ? "granted" : "denied"; }
const char* valueName(TelemetryPlatform platform) {
  return platform == TelemetryPlatform::macos ? "macos" : "linux";
}
std::string toString(UsageChoice choice) { return std::string("UsageChoice.") + valueName(choice); }
std::string toString(TelemetryPlatform platform) {
  return std::string("TelemetryPlatform.") + valueName(platform);
}

TelemetryPlatform currentTelemetryPlatform() {
#ifdef Q_OS_MACOS
  return TelemetryPlatform::macos;
#else
  return TelemetryPlatform::linuxDesktop;
#endif
}

}  // namespace vellumo
