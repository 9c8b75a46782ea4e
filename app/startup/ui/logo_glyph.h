// LogoGlyph: the app's logo glyph, drawn in the kit theme's text colour and
// redrawn when the theme changes.
#pragma once

#include <QtWidgets/QWidget>

namespace vellumo {

class LogoGlyph final : public QWidget {
 public:
  static constexpr const char* kAsset = ":/assets/icons/app_logo_glyph.svg";
  explicit LogoGlyph(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace vellumo
