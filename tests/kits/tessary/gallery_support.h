// What the kit galleries share: where the PNGs go ($VELLUMO_GALLERY_DIR when
// set, else a temporary folder), the two default themes, and a window
// painted in a theme's background.
#pragma once
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include <array>

#include "kits/fenwyk/app_theme.h"

namespace vellumo::kits::gallery {

inline QString outDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (!env.isEmpty()) {
    QDir().mkpath(env);
    return env;
  }
  return temp.path();
}

inline void settle() {
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

struct Themed {
  const char* name;
  FwBrightness brightness;
  const FwTheme& theme;
};

inline std::array<Themed, 2> themes() {
  return {Themed{"light", FwBrightness::light, FwTheme::defaultLight()},
          Themed{"dark", FwBrightness::dark, FwTheme::defaultDark()}};
}

// Gives `window` the theme and fills it with the theme's background.
inline void paintIn(QWidget& window, const Themed& th) {
  AppTheme::provide(&window, AppTheme::data(th.brightness, th.theme));
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, th.theme.background.toQColor());
  window.setPalette(pal);
}

}  // namespace vellumo::kits::gallery
