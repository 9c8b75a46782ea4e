/*
 * Resolves the kit's text presets for a context. Each preset copies the cached base style of the
 * configured family, then sets the scaled size, weight and theme colour on that copy. Nothing
 * resolved is cached, so callers resolve again when follow reports a change.
 */
#include "kits/fenwyk/fw_text.h"

#include <map>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

FwTextStyle preset(const QObject* context, double size, int weight, bool secondary) {
  const FwTheme theme = FwTheme::of(context);
  // This is a copy, so the changes below do not reach the cached style.
  FwTextStyle s = FwText::baseTextStyle(context);
  s.size = FwText::scaled(context, size);
  s.weight = weight;
  s.color = secondary ? theme.textSecondary : theme.text;
  s.ellipsis = true;
  return s;
}

}  // namespace

FwTextStyle FwText::baseTextStyle(FwFontFamily family) {
  // Filled once per family and never cleared: the UI thread only.
  static std::map<FwFontFamily, FwTextStyle> cache;
  auto it = cache.find(family);
  if (it == cache.end()) it = cache.emplace(family, FwFonts::styleFor(family)).first;
  return it->second;
}

FwTextStyle FwText::baseTextStyle(const QObject* context) { return baseTextStyle(FwConfig::of(context).fontFamily); }

// At a text scale of 1.5, a 16-point title becomes 24.
double FwText::scaled(const QObject* context, double size) { return size * FwMediaInfo::textScaleOf(context); }

void FwText::follow(const QObject* context, QObject* owner, std::function<void()> changed) {
  // This lambda must copy the callback, because the next line moves it away; in the opposite order
  // it would hold an empty function.
  KitScope<AppTheme>::watch(context, owner, [changed](const AppTheme&) { changed(); });
  FwMediaInfo::watchTextScale(context, owner, [changed = std::move(changed)](double) { changed(); });
}

FwTextStyle FwText::title(const QObject* c) { return preset(c, 16, 400, false); }
FwTextStyle FwText::titleSecondary(const QObject* c) { return preset(c, 16, 400, true); }
FwTextStyle FwText::caption(const QObject* c) { return preset(c, 12, 400, false); }
FwTextStyle FwText::body(const QObject* c) { return preset(c, 14, 400, false); }
FwTextStyle FwText::headline(const QObject* c) { return preset(c, 18, 600, false); }

}  // namespace vellumo::kits
