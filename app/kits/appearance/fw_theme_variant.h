// FwThemeMode and FwThemeVariant: the appearance choices the app stores.
//
// Declared apart from the kit's widgets, so that the settings can store
// them without linking any. The kit only declares them; the settings
// feature maps each variant to a palette built with FwTheme::light or
// FwTheme::dark. `ocean` to `mist` are
// light palettes, `midnight` to `moss` dark ones, `standard` either.
#pragma once
#include <QtCore/QString>
#include <array>

namespace vellumo::kits {

enum class FwThemeMode { light, dark, system, scheduled };

enum class FwThemeVariant {
  standard, ocean, sage, lavender, peach, rose, mint, sand, sky, terracotta, mist,
  midnight, abyss, forest, wine, amethyst, amber, petrol, chocolate, slate, moss
};

inline constexpr int kFwThemeVariantCount = 21;

// "FwThemeMode." / "FwThemeVariant." followed by the value name.
QString textForm(FwThemeMode mode);
QString textForm(FwThemeVariant variant);

}  // namespace vellumo::kits
