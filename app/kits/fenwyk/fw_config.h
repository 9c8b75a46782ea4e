// FwConfig: the kit configuration scope the app root places above all screens.
//
// It tells the kit which font family to draw text in and how to render icons.
// Without a scope above a context the built-in default applies (Noto Sans,
// raster icons, no adaptive icons). Replacing a scope notifies watchers only
// when logo, scale, fontFamily, appState, iconRendering or adaptiveIcons
// differ; the other fields are carried and compared for nobody.
#pragma once
#include <QtCore/QString>

#include "kits/appearance/fw_font_family.h"
#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {

enum class FwHandedness { rightHanded };
enum class FwIconRendering { raster, vector };
enum class FwCorner { bottomLeft };

QString textForm(FwHandedness handedness);
QString textForm(FwIconRendering rendering);

struct FwConfig {
  // A resource path of the app's logo picture; empty when absent.
  QString logo;
  double scale = 1.0;
  FwHandedness handedness = FwHandedness::rightHanded;
  FwCorner corner = FwCorner::bottomLeft;
  FwFontFamily fontFamily = FwFontFamily::notoSans;
  // Compared by identity; the kit never dereferences it.
  const void* appState = nullptr;
  FwIconRendering iconRendering = FwIconRendering::raster;
  bool adaptiveIcons = false;

  // The one built-in default, used where no scope is found.
  static const FwConfig& builtInDefault();
  // The configuration the app root passes (scale 0.74, vector icons,
  // adaptive icons, the logo glyph), with the user's font family.
  static FwConfig appRoot(FwFontFamily fontFamily, const void* appState = nullptr);

  static void provide(QObject* host, const FwConfig& config) { KitScope<FwConfig>::provide(host, config); }
  static const FwConfig* maybeOf(const QObject* context) { return KitScope<FwConfig>::maybeOf(context); }
  static FwConfig of(const QObject* context) { return KitScope<FwConfig>::of(context, builtInDefault()); }
  // `listener` runs each time the nearest scope changes by the rule above.
  static bool watch(const QObject* context, QObject* owner, std::function<void(const FwConfig&)> listener) {
    return KitScope<FwConfig>::watch(context, owner, std::move(listener));
  }

  // True when dependants must rebuild after `before` is replaced by `after`.
  static bool notifies(const FwConfig& before, const FwConfig& after);
};

inline bool kitScopeNotifies(const FwConfig& before, const FwConfig& after) { return FwConfig::notifies(before, after); }

}  // namespace vellumo::kits
