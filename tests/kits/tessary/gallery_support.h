// What the kit galleries share: where the PNGs go, the two default themes,
// and a window painted in a theme's background.
#pragma once
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include <array>

#include "kits/fenwyk/app_theme.h"

namespace vellumo::kits::gallery {

// $VELLUMO_GALLERY_DIR when set, else a folder removed at exit.
inline QString outDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (!env.isEmpty()) {
    QDir().mkpath(env);
    return env;
  }
  return temp.path();
}

struct Themed {
  const char* name;
  FwBrightness brightness;
  const FwTheme& theme;
};

inline std::array<Themed, 2> bothThemes() {
  return {Themed{"light", FwBrightness::light, FwTheme::defaultLight()},
          Themed{"dark", FwBrightness::dark, FwTheme::defaultDark()}};
}

inline void prepareWindow(QWidget& window, const Themed& th, QSize size) {
  window.resize(size);
  AppTheme::provide(&window, AppTheme::data(th.brightness, th.theme));
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, th.theme.background.toQColor());
  window.setPalette(pal);
}

}  // namespace vellumo::kits::gallery
