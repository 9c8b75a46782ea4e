// CoreTexts: the core catalogue for code outside the screen tree (the sync
// engine's conflict-copy label, ...), in the app language of the settings.
#pragma once

#include <QCoroTask>

#include "l10n/app_languages.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

class PreferenceStore;

class CoreTexts {
 public:
  // The preference that holds the chosen AppLanguages value.
  static constexpr const char* kAppLanguageKey = "app_language";

  // The core catalogue of the stored app language; when none is stored, or
  // the stored text names no language, or reading fails (logged under
  // "l10n"), of the language chosen from `system`. Never fails. `store` must
  // outlive the task.
  static QCoro::Task<VellumoCoreLocalizations> forStoredLanguage(
      PreferenceStore& store, SystemLanguages system = SystemLanguages::current());
};

}  // namespace vellumo
