#include "kits/fenwyk/fw_text.h"

#include <map>

#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

FwTextStyle preset(const QObject* context, double size, int weight, bool secondary) {
  const FwTheme theme = FwTheme::of(context);
  FwTextStyle s = FwText::baseTextStyle(context);
  s.size = size;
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

FwTextStyle FwText::title(const QObject* c) { return preset(c, 16, 400, false); }
FwTextStyle FwText::titleSecondary(const QObject* c) { return preset(c, 16, 400, true); }
FwTextStyle FwText::caption(const QObject* c) { return preset(c, 12, 400, false); }
FwTextStyle FwText::body(const QObject* c) { return preset(c, 14, 400, false); }
FwTextStyle FwText::headline(const QObject* c) { return preset(c, 18, 600, false); }

}  // namespace vellumo::kits
