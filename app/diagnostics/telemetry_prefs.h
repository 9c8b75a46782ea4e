// TelemetryPrefs: the telemetry preference keys, read and written through the
// PreferenceStore. Reads and writes propagate the store's failures; callers
// log them and choose the default.
#pragma once

#include <optional>

#include <QCoroTask>

#include "diagnostics/daily_count.h"
#include "diagnostics/telemetry_settings.h"
#include "platform/preference_store.h"

namespace vellumo {

class TelemetryPrefs {
 public:
  static constexpr const char* kDiagnosticsEnabled = "telemetry_diagnostics_enabled";
  static constexpr const char* kUsageChoice = "telemetry_usage_choice";
  static constexpr const char* kUsageChoiceAt = "telemetry_usage_choice_at";
  static constexpr const char* kConsentTextVersion = "telemetry_consent_text_version";
  static constexpr const char* kNoticeSeen = "telemetry_notice_seen";
  static constexpr const char* kDailyCount = "telemetry_daily_count";

  // Reads the five settings keys in the order above. Unreadable texts give
  // the field's default; a failing store throws.
  static QCoro::Task<TelemetrySettings> loadSettings(PreferenceStore& prefs);
  // The stored counter text (none when absent).
  static QCoro::Task<std::optional<std::string>> readDailyCount(PreferenceStore& prefs);
  static QCoro::Task<void> saveDailyCount(PreferenceStore& prefs, DailyCount count);
  static QCoro::Task<void> writeDiagnosticsEnabled(PreferenceStore& prefs, bool enabled);

  // Strict decimal integers, an optional leading "-"; none otherwise.
  static std::optional<std::int64_t> parseInteger(const std::optional<std::string>& text);
};

}  // namespace vellumo
