// AppTheme: the application theme that carries the kit theme down the tree.
//
// The app root provides one on its window (AppTheme::provide) and a subtree
// that must look different (the dark image gallery) provides its own. Kit
// controls read FwTheme::of(context), which finds the nearest AppTheme. A
// replaced AppTheme notifies watchers when any field differs.
#pragma once
#include <QtGui/QPalette>
#include <optional>

#include "kits/appearance/fw_font_family.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {

enum class FwBrightness { light, dark };

// The platform the app presents itself as; decides modifier symbols and the
// primary modifier. Tests override it to run the Apple branches on Linux.
enum class FwTargetPlatform { android, fuchsia, iOS, linux, macOS, windows };
FwTargetPlatform hostTargetPlatform();

struct AppTheme {
  FwBrightness brightness = FwBrightness::light;
  // Absent only in app themes built without the kit (the fallback of
  // FwTheme::of then picks by brightness).
  std::optional<FwTheme> kitTheme;
  FwFontFamily fontFamily = FwFontFamily::notoSans;
  FwTargetPlatform platform = hostTargetPlatform();
  // Text selection, from the kit theme: cursor, accent at 0.25, accent.
  FwColor cursorColor, selectionColor, selectionHandleColor;
  // Screen frames' background and the component tint strength.
  FwColor scaffoldBackground;
  double tintElevation = 4.0;

  // The app theme of `theme` (the second value of the toolkit's form is not
  // read, so it is not taken). Never fails.
  static AppTheme data(FwBrightness brightness, const FwTheme& theme, FwFontFamily fontFamily = FwFontFamily::notoSans);

  // The palette of plain Qt widgets inside a scope of this theme.
  QPalette palette() const;

  static void provide(QObject* host, const AppTheme& theme) { KitScope<AppTheme>::provide(host, theme); }
  static const AppTheme* maybeOf(const QObject* context) { return KitScope<AppTheme>::maybeOf(context); }

  friend bool operator==(const AppTheme&, const AppTheme&) = default;
};

}  // namespace vellumo::kits
