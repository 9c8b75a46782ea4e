// Text forms of the appearance choices: "Type.value".
#include <array>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"

namespace vellumo::kits {
namespace {

template <std::size_t N>
QString appearanceForm(const char* type, const std::array<const char*, N>& names, int index) {
  // The enum value is the index into names, so a list must keep its enum's order:
  // FwThemeMode::system is 2 and gives "FwThemeMode.system". at() throws std::out_of_range for a
  // number outside the list.
  return QString::fromLatin1(type) + QLatin1Char('.') + QString::fromLatin1(names.at(std::size_t(index)));
}

}  // namespace

QString textForm(FwFontFamily v) {
  static constexpr std::array<const char*, 3> n{"notoSans", "ibmPlexSans", "manrope"};
  return appearanceForm("FwFontFamily", n, int(v));
}

QString textForm(FwThemeMode v) {
  static constexpr std::array<const char*, 4> n{"light", "dark", "system", "scheduled"};
  return appearanceForm("FwThemeMode", n, int(v));
}

QString textForm(FwThemeVariant v) {
  // The array takes its size from kFwThemeVariantCount. Too many names fail to compile, but too
  // few leave null entries at the end, so change the enum, the count and this list together.
  static constexpr std::array<const char*, kFwThemeVariantCount> n{
      "standard", "ocean",  "sage",   "lavender", "peach",    "rose",  "mint",
      "sand",     "sky",    "terracotta", "mist", "midnight", "abyss", "forest",
      "wine",     "amethyst", "amber", "petrol",  "chocolate", "slate", "moss"};
  return appearanceForm("FwThemeVariant", n, int(v));
}

}  // namespace vellumo::kits
