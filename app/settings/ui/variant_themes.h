// VariantThemes: the kit theme of each colour variant the appearance
// settings offer. Light variants are built with FwTheme::light, dark ones
// with FwTheme::dark, from a handful of base colours each; standard is the
// kit's own default of the asked brightness.
#pragma once

#include <QString>

#include "kits/appearance/fw_theme_variant.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"

class QObject;

namespace vellumo {

struct VariantThemes {
  // The variants each chooser offers, in the order shown.
  static const std::array<kits::FwThemeVariant, 11>& lightList();
  static const std::array<kits::FwThemeVariant, 11>& darkList();

  // The brightness decides only for standard: a dark variant asked for as
  // the light theme gives its dark-built theme, and the other way round.
  static const kits::FwTheme& themeFor(kits::FwBrightness brightness, kits::FwThemeVariant variant);

  // The variant's localized label, in the language above `context`.
  static QString label(kits::FwThemeVariant variant, const QObject* context);
};

}  // namespace vellumo
