// FwIcons: the kit's 412 named icons and where their drawings live.
//
// Each value names a single-colour SVG under ":/assets/icons/" (the regular
// drawing) and, for most, a drawing for small sizes under ":/assets/icons16/"
// used at 16 points and below when the configuration allows adaptive icons.
// Value names are stored in user data ("fw:" + name) and never change; two
// spellings are part of that contract (`elpasedTime`, file "seach_close.svg").
#pragma once
#include <QtCore/QHash>
#include <QtCore/QString>
#include <array>
#include <optional>
#include <span>

namespace vellumo::kits {

enum class FwIcons {
#define X(id, name) id,
#include "kits/fenwyk/fw_icon_names.inc"
#undef X
};

class FwIconSet {
 public:
  static constexpr int kCount = 412;
  // The small drawing serves sizes up to and including this many points.
  static constexpr double kSmallDrawingMaxSize = 16.0;

  static std::span<const FwIcons> all();
  // The value name ("calendarSchedule31").
  static QString name(FwIcons icon);
  // "FwIcons." followed by the name.
  static QString textForm(FwIcons icon);
  static std::optional<FwIcons> fromName(const QString& name);
  // The SVG file name: the name in snake case (a digit group after a letter
  // starts a word) plus ".svg", except the six values that differ.
  static QString file(FwIcons icon);
  // "assets/icons/" + file above 16 points (or for a NaN size), else
  // "assets/icons16/" + file.
  static QString assetPath(FwIcons icon, double size);
  // True when the small drawing exists among the bundled assets.
  static bool hasSmallDrawing(FwIcons icon);
  // Asset path (both kinds) to value, built once; a later value wins a
  // shared file.
  static const QHash<QString, FwIcons>& byAsset();
  // The resource path of an asset path (":/" + path).
  static QString resourcePath(const QString& assetPath) { return QStringLiteral(":/") + assetPath; }
};

}  // namespace vellumo::kits
