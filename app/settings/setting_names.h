// The stored names of the settings' enumerations, in enum order, and the
// stored name of one value.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"
#include "settings/editor_settings.h"
#include "settings/home_settings.h"

namespace vellumo {

// settingName uses the enumerator's numeric value as the index, so a name inserted or moved here
// alone would make values already in use go out under another value's text.
inline constexpr std::array<std::string_view, 4> kThemeModeNames{"light", "dark", "system", "scheduled"};
// The length is spelled out, so an initializer with fewer than 21 names still compiles and leaves
// empty names at the end.
inline constexpr std::array<std::string_view, 21> kThemeVariantNames{
    "standard", "ocean", "sage", "lavender", "peach", "rose", "mint", "sand", "sky", "terracotta", "mist",
    "midnight", "abyss", "forest", "wine", "amethyst", "amber", "petrol", "chocolate", "slate", "moss"};
inline constexpr std::array<std::string_view, 3> kFontFamilyNames{"notoSans", "ibmPlexSans", "manrope"};
inline constexpr std::array<std::string_view, 3> kEditorTextSizeNames{"small", "normal", "large"};
inline constexpr std::array<std::string_view, 3> kTodoBoxSizeNames{"small", "medium", "large"};
inline constexpr std::array<std::string_view, 2> kHomeBarActionNames{"search", "map"};

// Ties the table's length to the enum's count: a new variant needs the count, the length and a
// name at its own position changed together.
static_assert(kThemeVariantNames.size() == kits::kFwThemeVariantCount);

// With "scheduled" as the fourth name, the enumerator of value 3 gives that text. at() throws
// std::out_of_range for a value beyond the table instead of reading past it.
inline std::string settingName(kits::FwThemeMode v) { return std::string(kThemeModeNames.at(std::size_t(v))); }
inline std::string settingName(kits::FwThemeVariant v) { return std::string(kThemeVariantNames.at(std::size_t(v))); }
inline std::string settingName(kits::FwFontFamily v) { return std::string(kFontFamilyNames.at(std::size_t(v))); }
inline std::string settingName(EditorTextSize v) { return std::string(kEditorTextSizeNames.at(std::size_t(v))); }
inline std::string settingName(TodoBoxSize v) { return std::string(kTodoBoxSizeNames.at(std::size_t(v))); }
inline std::string settingName(HomeBarAction v) { return std::string(kHomeBarActionNames.at(std::size_t(v))); }

}  // namespace vellumo
