// AppSeeds: the appearance and language the UI needs before its first frame,
// read once at start-up.
//
// Reading never fails: each failing read is logged under "app_seeds" and its
// default is used.
#pragma once

#include <QCoroTask>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"
#include "l10n/app_languages.h"

namespace vellumo {

class AppPreferences;

struct AppSeeds {
  kits::FwThemeMode themeMode = kits::FwThemeMode::system;
  kits::FwThemeVariant lightVariant = kits::FwThemeVariant::standard;
  kits::FwThemeVariant darkVariant = kits::FwThemeVariant::standard;
  kits::FwFontFamily fontFamily = kits::FwFontFamily::notoSans;
  AppLanguages language = AppLanguages::english;

  bool operator==(const AppSeeds&) const = default;

  // `systemLanguage` is the language chosen from the system's locales; it is
  // used when none is stored or the stored one cannot be read.
  static QCoro::Task<AppSeeds> read(AppPreferences& preferences, AppLanguages systemLanguage);
};

}  // namespace vellumo
