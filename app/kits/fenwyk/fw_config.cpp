/*
 * Supplies the shared fallback configuration, the one for the app root, and the field comparison
 * that decides whether replacing a scope wakes its watchers.
 */
#include "kits/fenwyk/fw_config.h"

namespace vellumo::kits {

const FwConfig& FwConfig::builtInDefault() {
  // Built on first use and kept until the program ends, so the returned reference stays valid.
  static const FwConfig config;
  return config;
}

FwConfig FwConfig::appRoot(FwFontFamily fontFamily, const void* appState) {
  FwConfig c;
  c.logo = QStringLiteral(":/assets/icons/app_logo_glyph.svg");
  c.scale = 0.74;
  c.fontFamily = fontFamily;
  c.appState = appState;
  c.iconRendering = FwIconRendering::vector;
  c.adaptiveIcons = true;
  return c;
}

bool FwConfig::notifies(const FwConfig& a, const FwConfig& b) {
  return a.logo != b.logo || a.scale != b.scale || a.fontFamily != b.fontFamily || a.appState != b.appState ||
         a.iconRendering != b.iconRendering || a.adaptiveIcons != b.adaptiveIcons;
}

}  // namespace vellumo::kits
