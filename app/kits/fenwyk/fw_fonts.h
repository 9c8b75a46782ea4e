// FwFonts: the kit's bundled font families and their licences.
//
// The faces of Noto Sans, IBM Plex Sans, Manrope and Noto Sans Mono are
// compiled in under ":/assets/fonts/" and registered with the font database
// on first use (never fetched from the network). Needs a QGuiApplication.
#pragma once
#include <optional>

#include "kits/appearance/fw_font_family.h"
#include "kits/fenwyk/fw_text_style.h"

namespace vellumo::kits {

class FwFonts {
 public:
  // "NotoSans", "IBMPlexSans", "Manrope": the names the loader is asked for.
  static QString loaderName(FwFontFamily family);
  // The family name under which the bundled faces are registered.
  static QString familyName(FwFontFamily family);
  // The monospaced family for code; registers its faces first.
  static QString monoFamilyName();

  // Registers every bundled face once; returns how many were registered.
  static int ensureLoaded();
  // Registers the faces of `family` found in `folder` (each file once) and
  // checks that its normal faces for the weights 400, 500, 600 and 700 are
  // there; start-up calls it for the chosen family only. Throws
  // std::runtime_error naming a face that is missing or unreadable.
  static void preload(FwFontFamily family, const QString& folder = QStringLiteral(":/assets/fonts"));

  // The base style of `family`, with `fontWeight` when given, else 400;
  // registers the family's faces first (a failure is logged).
  static FwTextStyle styleFor(FwFontFamily family, std::optional<int> fontWeight = std::nullopt);

  // Adds the three font licences ("Noto Sans", "IBM Plex Sans", "Manrope",
  // in that order) to the licence registry; texts load on first read.
  static void registerLicenses();
};

}  // namespace vellumo::kits
