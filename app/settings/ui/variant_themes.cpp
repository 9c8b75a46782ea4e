/*
 * Turns two tables of base colours into one map from variant to finished theme, built on the first
 * lookup and reused by later ones. A lookup goes by the variant alone; when the map has no entry,
 * as for standard, the kit's default theme of the asked brightness is given. The ordered lists and
 * the label switch name the variants separately from the tables, so a new variant needs a table
 * row, a list entry and a label case to be offered, coloured and named.
 */
#include "settings/ui/variant_themes.h"

#include <map>

#include "l10n/app_localizations.h"

namespace vellumo {
namespace {

using kits::FwColor;
using kits::FwTheme;
using kits::FwThemeVariant;
using V = FwThemeVariant;

// The numbered fields are named for their position among the arguments of FwTheme::light. The
// fourth argument is the accent again, so there is no fourth field.
struct LightBase {
  V variant;
  std::uint32_t accent, background, third, fifth, sixth, text;
};
// Numbered by position in FwTheme::dark, like the light rows. Here the fourth argument repeats the
// background and the fifth the accent, so the fields go from third to sixth.
struct DarkBase {
  V variant;
  std::uint32_t accent, background, third, sixth, seventh, text;
};

// The values fill the fields by position, so the columns must keep the order of the struct. The
// row order has no effect on what the user sees: the chooser order comes from lightList.
constexpr LightBase kLight[] = {
    {V::ocean, 0x1D6FB8, 0xF6FAFD, 0x2C4A63, 0xEEF5FA, 0xE2EDF5, 0x13293D},
    {V::sage, 0x4F7942, 0xF7FAF6, 0x3A4D36, 0xEFF5EC, 0xE4EDDF, 0x1E2B1C},
    {V::lavender, 0x6A4FB8, 0xFAF8FD, 0x453563, 0xF3F0FA, 0xEAE4F5, 0x241B38},
    {V::peach, 0xA85B1D, 0xFDF9F5, 0x5C4326, 0xFAF1E9, 0xF4E5D7, 0x33220F},
    {V::rose, 0xB84A6E, 0xFDF8F9, 0x5F3242, 0xF9EFF2, 0xF3E2E8, 0x351721},
    {V::mint, 0x177863, 0xF5FBF9, 0x2A5348, 0xEBF6F2, 0xDEEEE8, 0x10322A},
    {V::sand, 0x866B3A, 0xFBF8F2, 0x55492E, 0xF6F1E6, 0xEEE6D4, 0x2E2718},
    {V::sky, 0x1D74B3, 0xF4FAFE, 0x2A4E6E, 0xE9F4FC, 0xDBEBF8, 0x0F2A40},
    {V::terracotta, 0xB25438, 0xFCF8F6, 0x5E3B2C, 0xF8EFEA, 0xF1E1D9, 0x351F16},
    {V::mist, 0x3B4754, 0xF8F9FA, 0x343A42, 0xF1F3F5, 0xE7EAEE, 0x1B1F24},
};

// A variant must have one row across both tables. The light rows go into the map first and emplace
// keeps an existing entry, so a second row for the same variant would be dropped silently.
constexpr DarkBase kDark[] = {
    {V::midnight, 0x6FA8E8, 0x0A1220, 0xB7C7DD, 0x101A2B, 0x16233A, 0xD6E1F0},
    {V::abyss, 0x4FC3D9, 0x071417, 0xAECDD2, 0x0C1B1F, 0x122529, 0xD2E6E9},
    {V::forest, 0x6FBF73, 0x0B140D, 0xB4CBB7, 0x101B12, 0x162419, 0xD8E5D9},
    {V::wine, 0xD96A8B, 0x170B10, 0xD4B6C0, 0x1F1016, 0x2A161E, 0xEBD9DF},
    {V::amethyst, 0xA17FE0, 0x120D1C, 0xC5B8DA, 0x191226, 0x221933, 0xE2DAEE},
    {V::amber, 0xE0A458, 0x121110, 0xC8C2B8, 0x181715, 0x201E1B, 0xE0DCD5},
    {V::petrol, 0x3FB8AF, 0x0A1416, 0xAFC9CC, 0x101D20, 0x15272B, 0xD4E4E6},
    {V::chocolate, 0xC88A5E, 0x150F0B, 0xD0BFB1, 0x1D1510, 0x271C15, 0xE8DDD4},
    {V::slate, 0x8FA6C2, 0x10141A, 0xB9C1CC, 0x161B23, 0x1E252F, 0xD9DEE6},
    {V::moss, 0x9CB868, 0x10130C, 0xBEC7AD, 0x161A11, 0x1D2317, 0xDCE2D2},
};

// Built on first use and kept for the life of the process; standard is not
// in it.
const std::map<V, FwTheme>& variantMap() {
  // A function-local static is initialized once even when threads race for it, and if building
  // throws, the next call tries again. The map is const afterwards, so references into it stay
  // valid.
  static const std::map<V, FwTheme> themes = [] {
    std::map<V, FwTheme> all;
    for (const LightBase& b : kLight) {
      const FwColor accent = FwColor::rgb(b.accent);
      // For ocean, 0x1D6FB8 goes in as first and fourth argument, 0xF6FAFD as second and 0x2C4A63
      // as third.
      all.emplace(b.variant, FwTheme::light(accent, FwColor::rgb(b.background), FwColor::rgb(b.third), accent,
                                            FwColor::rgb(b.fifth), FwColor::rgb(b.sixth), FwColor::rgb(b.text)));
    }
    for (const DarkBase& b : kDark) {
      const FwColor accent = FwColor::rgb(b.accent);
      const FwColor background = FwColor::rgb(b.background);
      // For midnight, 0x6FA8E8 goes in as first and fifth argument, 0x0A1220 as second and fourth.
      all.emplace(b.variant, FwTheme::dark(accent, background, FwColor::rgb(b.third), background, accent,
                                           FwColor::rgb(b.sixth), FwColor::rgb(b.seventh), FwColor::rgb(b.text)));
    }
    return all;
  }();
  return themes;
}

}  // namespace

// Standard leads, followed by the ten variants of kLight. The array size is fixed: a twelfth entry
// fails to compile, but a removed one leaves a value-initialized variant at the end unless the
// size is changed here and in the header.
const std::array<FwThemeVariant, 11>& VariantThemes::lightList() {
  static constexpr std::array<V, 11> list{V::standard, V::ocean, V::sage, V::lavender, V::peach,     V::rose,
                                          V::mint,     V::sand,  V::sky,  V::terracotta, V::mist};
  return list;
}

// Standard leads here too. As the one variant in both lists, it is the reason themeFor needs the
// brightness.
const std::array<FwThemeVariant, 11>& VariantThemes::darkList() {
  static constexpr std::array<V, 11> list{V::standard, V::midnight, V::abyss, V::forest,    V::wine, V::amethyst,
                                          V::amber,    V::petrol,   V::chocolate, V::slate, V::moss};
  return list;
}

const FwTheme& VariantThemes::themeFor(kits::FwBrightness brightness, FwThemeVariant variant) {
  // The first call builds all twenty themes here, whichever variant is asked for.
  const auto& themes = variantMap();
  const auto found = themes.find(variant);
  if (found != themes.end()) return found->second;
  return brightness == kits::FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
}

QString VariantThemes::label(FwThemeVariant variant, const QObject* context) {
  const AppLocalizations texts = AppLocalizations::of(context);
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // variant without a label.
  switch (variant) {
    case V::standard: return texts.themeVariantDefault();
    case V::ocean: return texts.themeVariantOcean();
    case V::sage: return texts.themeVariantSage();
    case V::lavender: return texts.themeVariantLavender();
    case V::peach: return texts.themeVariantPeach();
    case V::rose: return texts.themeVariantRose();
    case V::mint: return texts.themeVariantMint();
    case V::sand: return texts.themeVariantSand();
    case V::sky: return texts.themeVariantSky();
    case V::terracotta: return texts.themeVariantTerracotta();
    case V::mist: return texts.themeVariantMist();
    case V::midnight: return texts.themeVariantMidnight();
    case V::abyss: return texts.themeVariantAbyss();
    case V::forest: return texts.themeVariantForest();
    case V::wine: return texts.themeVariantWine();
    case V::amethyst: return texts.themeVariantAmethyst();
    case V::amber: return texts.themeVariantAmber();
    case V::petrol: return texts.themeVariantPetrol();
    case V::chocolate: return texts.themeVariantChocolate();
    case V::slate: return texts.themeVariantSlate();
    case V::moss: return texts.themeVariantMoss();
  }
  // A value that matches no case gets the label of standard rather than an empty text.
  return texts.themeVariantDefault();
}

}  // namespace vellumo
