// The persisted telemetry settings and the usage snapshot.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"

namespace vellumo {

enum class UsageChoice { granted, denied };
// Which platform this build reports as: "linux" here, "macos" on macOS.
// (The Linux value is not spelt "linux": compilers and moc predefine that.)
enum class TelemetryPlatform { macos, linuxDesktop };

// "UsageChoice." / "TelemetryPlatform." + the value name.
std::string toString(UsageChoice choice);
std::string toString(TelemetryPlatform platform);
// The stored or tag form: "granted", "denied"; "macos", "linux".
const char* valueName(UsageChoice choice);
const char* valueName(TelemetryPlatform platform);
TelemetryPlatform currentTelemetryPlatform();

struct TelemetrySettings {
  // On unless the stored text is exactly "false".
  bool diagnosticsEnabled = true;
  std::optional<UsageChoice> usageChoice;
  std::optional<Clock::TimePoint> usageChoiceAt;
  std::optional<int> consentTextVersion;
  int noticeSeen = 0;

  bool operator==(const TelemetrySettings&) const = default;
};

struct UsageSnapshot {
  bool signedIn = false;
  int pages = 0;        // plain pages, not in the trash, not templates
  int collections = 0;  // collections, not in the trash, not templates

  bool operator==(const UsageSnapshot&) const = default;
};

}  // namespace vellumo
