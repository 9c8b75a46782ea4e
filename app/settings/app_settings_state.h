// AppSettingsState: the one immutable record of the user's settings that
// every screen reads. Its initial value is the state before the first load.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"
#include "l10n/app_languages.h"
#include "settings/editor_settings.h"
#include "settings/home_settings.h"
#include "settings/scrolling_settings.h"
#include "settings/theme_schedule.h"

namespace vellumo {

enum class AppStateStatus { initial, loaded };

// The bars that keep a menu order of their own, in load order.
enum class BarMenu { page, collection, map, account };

// The colours offered before the user has saved any.
inline std::vector<std::string> defaultSavedColors() { return {"#CDE3FF", "#FFD0DF", "#D4F5C6"}; }

struct AppSettingsState {
  AppStateStatus status = AppStateStatus::initial;
  // Derived from themeMode at each load.
  std::optional<ToolkitThemeMode> toolkitThemeMode;
  std::optional<kits::FwThemeMode> themeMode;
  std::optional<kits::FwThemeVariant> lightVariant;
  std::optional<kits::FwThemeVariant> darkVariant;
  std::optional<AppLanguages> language;
  std::optional<kits::FwFontFamily> fontFamily;
  EditorSettings editor;
  ScrollingSettings scrolling;
  HomeSettings home;
  std::vector<std::string> pageBarActions;
  std::vector<std::string> collectionBarItems = {"search"};
  bool pageBarKeepInMenu = false;
  bool collectionBarKeepInMenu = false;
  std::vector<std::string> pageBarHidden;
  std::vector<std::string> mapBarActions = {"filters"};
  std::vector<std::string> mapBarHidden;
  bool mapBarKeepInMenu = false;
  std::vector<std::string> accountBarActions = {"sync"};
  std::vector<std::string> accountBarHidden;
  bool accountBarKeepInMenu = false;
  std::vector<std::string> collectionBarHidden;
  std::map<BarMenu, std::vector<std::string>> menuOrder;
  // Colour texts: "#" and six upper-case hexadecimal digits.
  std::vector<std::string> savedColors = defaultSavedColors();
  std::vector<std::string> recentColors;

  bool operator==(const AppSettingsState&) const = default;
};

}  // namespace vellumo
