/*
 * Maps stored texts to typed telemetry settings and back. Each field starts at its default and is
 * replaced only by a text that parses, so one damaged value does not affect the others.
 */
#include "diagnostics/telemetry_prefs.h"

#include <charconv>
#include <limits>

namespace vellumo {

std::optional<std::int64_t> TelemetryPrefs::parseInteger(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  // from_chars takes no leading blank or "+", and the end test refuses trailing text: "-5" gives
  // -5, while "12a", "+5" and a number beyond 64 bits give none.
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

QCoro::Task<TelemetrySettings> TelemetryPrefs::loadSettings(PreferenceStore& prefs) {
  TelemetrySettings settings;
  const auto diagnostics = co_await prefs.read(kDiagnosticsEnabled);
  // An absent key also compares unequal to "false" and so means on, as does "False".
  settings.diagnosticsEnabled = diagnostics != std::optional<std::string>("false");

  const auto choice = co_await prefs.read(kUsageChoice);
  // An absent or unknown text matches neither line and leaves the choice unset.
  if (choice == "granted") settings.usageChoice = UsageChoice::granted;
  if (choice == "denied") settings.usageChoice = UsageChoice::denied;

  if (const auto ms = parseInteger(co_await prefs.read(kUsageChoiceAt))) {
    settings.usageChoiceAt = Clock::TimePoint(std::chrono::milliseconds(*ms));
  }
  // Guards the narrowing casts below: with a 32-bit int, "3000000000" parses but does not fit, so
  // the field keeps its default.
  const auto fitsInt = [](std::optional<std::int64_t> v) {
    return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
  };
  if (const auto version = parseInteger(co_await prefs.read(kConsentTextVersion)); fitsInt(version)) {
    settings.consentTextVersion = static_cast<int>(*version);
  }
  if (const auto seen = parseInteger(co_await prefs.read(kNoticeSeen)); fitsInt(seen)) {
    settings.noticeSeen = static_cast<int>(*seen);
  }
  co_return settings;
}

QCoro::Task<std::optional<std::string>> TelemetryPrefs::readDailyCount(PreferenceStore& prefs) {
  co_return co_await prefs.read(kDailyCount);
}

QCoro::Task<void> TelemetryPrefs::saveDailyCount(PreferenceStore& prefs, DailyCount count) {
  co_await prefs.write(kDailyCount, DailyCount::encode(count));
}

QCoro::Task<void> TelemetryPrefs::writeDiagnosticsEnabled(PreferenceStore& prefs, bool enabled) {
  co_await prefs.write(kDiagnosticsEnabled, enabled ? "true" : "false");
}

}  // namespace vellumo
