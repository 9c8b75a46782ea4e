// What the kit galleries share: where the PNGs go, the two default themes,
// and a window painted in a theme's background.
#pragma once
#include <QtCore/QCoreApplication>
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

// Lets posted layout and paint requests run.
inline void settle() {
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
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

// Gives `window` the theme and fills it with the theme's background.
inline void paintIn(QWidget& window, const Themed& th) {
  AppTheme::provide(&window, AppTheme::data(th.brightness, th.theme));
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, th.theme.background.toQColor());
  window.setPalette(pal);
}

inline void prepareWindow(QWidget& window, const Themed& th, QSize size) {
  window.resize(size);
  paintIn(window, th);
}

}  // namespace vellumo::kits::gallery
