/*
 * Builds an application theme from a kit theme, derives the Qt palette from it and names the host
 * platform.
 */
#include "kits/fenwyk/app_theme.h"

namespace vellumo::kits {

FwTargetPlatform hostTargetPlatform() {
#if defined(Q_OS_MACOS)
  return FwTargetPlatform::macOS;
#elif defined(Q_OS_WIN)
  return FwTargetPlatform::windows;
#else
  // Every target other than macOS and Windows is reported as linux.
  return FwTargetPlatform::linux;
#endif
}

// platform and tintElevation are not set here and keep their defaults.
AppTheme AppTheme::data(FwBrightness brightness, const FwTheme& theme, FwFontFamily fontFamily) {
  AppTheme app;
  app.brightness = brightness;
  app.kitTheme = theme;
  app.fontFamily = fontFamily;
  app.cursorColor = theme.cursor;
  app.selectionColor = theme.accent.withAlpha(0.25);
  app.selectionHandleColor = theme.accent;
  app.scaffoldBackground = theme.background;
  return app;
}

QPalette AppTheme::palette() const {
  // brightness matters only when there is no kit theme; otherwise the kit theme's own colours
  // decide.
  const FwTheme t = kitTheme.value_or(brightness == FwBrightness::dark ? FwTheme::currentDark() : FwTheme::currentLight());
  QPalette p;
  // Without a colour group, setColor covers the active, inactive and disabled states alike.
  p.setColor(QPalette::Window, t.background.toQColor());
  p.setColor(QPalette::Base, t.fieldFill.toQColor());
  p.setColor(QPalette::WindowText, t.text.toQColor());
  p.setColor(QPalette::Text, t.text.toQColor());
  p.setColor(QPalette::PlaceholderText, t.placeholder.toQColor());
  p.setColor(QPalette::Button, t.buttonBackground.toQColor());
  p.setColor(QPalette::ButtonText, t.text.toQColor());
  p.setColor(QPalette::Highlight, selectionColor.toQColor());
  // The highlight that data() sets is only a quarter opaque, so selected text keeps the normal
  // text colour.
  p.setColor(QPalette::HighlightedText, t.text.toQColor());
  p.setColor(QPalette::ToolTipBase, t.tooltipBackground.toQColor());
  p.setColor(QPalette::ToolTipText, t.text.toQColor());
  return p;
}

}  // namespace vellumo::kits
