// TyPlatform: the platform the app theme presents, not the one the process
// runs on. It decides modifier symbols, the primary modifier and whether a
// Control-click opens a context menu.
#pragma once
#include <QtCore/QObject>

#include "kits/fenwyk/app_theme.h"

namespace vellumo::kits {

struct TyPlatform {
  // The app theme's platform at `context`; the host's without an app theme.
  static FwTargetPlatform of(const QObject* context) {
    const AppTheme* app = AppTheme::maybeOf(context);
    return app ? app->platform : hostTargetPlatform();
  }
  static bool isApple(FwTargetPlatform p) { return p == FwTargetPlatform::macOS || p == FwTargetPlatform::iOS; }
  static bool isApple(const QObject* context) { return isApple(of(context)); }
};

}  // namespace vellumo::kits
