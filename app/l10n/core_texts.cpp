/*
 * Loads the core catalogue in the stored app language, falling back to the system's choice.
 */
#include "l10n/core_texts.h"

#include "log/diagnostic_log.h"
#include "platform/preference_store.h"

namespace vellumo {

QCoro::Task<VellumoCoreLocalizations> CoreTexts::forStoredLanguage(PreferenceStore& store, SystemLanguages system) {
  std::optional<AppLanguages> language;
  try {
    std::optional<std::string> stored = co_await store.read(kAppLanguageKey);
    // An unknown name leaves `language` empty, just as a missing preference or a failed read does.
    if (stored) language = tryParseAppLanguage(*stored);
  } catch (const std::exception& error) {
    DiagnosticLog::warn("l10n", "app_language_unreadable", &error);
  }
  co_return VellumoCoreLocalizations::load(appLanguageLocale(language.value_or(appLanguageFromSystem(system))));
}

}  // namespace vellumo
