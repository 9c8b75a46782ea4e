/*
 * Starts from usable defaults and overwrites them one awaited read after another, so the caller
 * gets a complete value even when every read throws.
 */
#include "startup/app_seeds.h"

#include "log/diagnostic_log.h"
#include "settings/app_preferences.h"

namespace vellumo {
namespace {

constexpr const char* kArea = "app_seeds";

}  // namespace

QCoro::Task<AppSeeds> AppSeeds::read(AppPreferences& preferences, AppLanguages systemLanguage) {
  AppSeeds seeds;
  // Set before any read: a missing stored language and a throwing read both leave the system's
  // language in place.
  seeds.language = systemLanguage;
  try {
    auto reading = preferences.readThemeMode();
    seeds.themeMode = (co_await std::move(reading)).value_or(kits::FwThemeMode::system);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  // One step for both variants: a failure keeps what was read before it.
  try {
    // If the dark read throws, the light variant just read stays and dark remains standard; if the
    // light read throws, dark is not read at all.
    auto light = preferences.readLightThemeVariant();
    seeds.lightVariant = co_await std::move(light);
    auto dark = preferences.readDarkThemeVariant();
    seeds.darkVariant = co_await std::move(dark);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  try {
    auto reading = preferences.readFontFamily();
    seeds.fontFamily = co_await std::move(reading);
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  try {
    auto reading = preferences.readStoredAppLanguage();
    if (const auto stored = co_await std::move(reading)) seeds.language = *stored;
  } catch (...) {
    DiagnosticLog::record(kArea, std::current_exception());
  }
  co_return seeds;
}

}  // namespace vellumo
