// DiagnosticsContext: the coarse facts about this installation that crash
// reports carry as tags, collected fresh at every context refresh.
#pragma once

#include <optional>
#include <string>

#include <QCoroTask>

#include "diagnostics/perf_trace.h"
#include "diagnostics/telemetry_settings.h"

namespace vellumo {

// The appearance and lock settings, as the settings subsystem reads them.
// Values are the settings enums' value names ("brazillianPortuguese",
// "ibmPlexSans", "dark").
struct DiagnosticsSettings {
  std::string appLanguage = "english";  // the stored language, else the system's
  std::string fontFamily = "notoSans";
  std::optional<std::string> themeMode;  // none when unset
  bool lockOn = false;                   // "app_lock_enabled" is "true"
};

// What the context needs of the settings subsystem. A read fails when any
// setting it takes (theme variants and editor settings included) cannot be
// read.
class DiagnosticsSettingsSource {
 public:
  virtual ~DiagnosticsSettingsSource() = default;
  virtual QCoro::Task<DiagnosticsSettings> read() = 0;
};

struct DiagnosticsContext {
  static constexpr int kSchemaVersion = 4;

  TelemetryPlatform platform = currentTelemetryPlatform();
  std::string appLanguage = "english";
  std::string fontFamily = "notoSans";
  std::string themeMode = "system";
  bool syncOn = false;
  bool lockOn = false;
  int schemaVersion = kSchemaVersion;
  CountBucket pagesBucket = CountBucket::zero;

  // Reads the settings (their failure propagates) and takes sync and pages
  // from the usage snapshot.
  static QCoro::Task<DiagnosticsContext> collect(DiagnosticsSettingsSource& source, UsageSnapshot usage);
};

}  // namespace vellumo
