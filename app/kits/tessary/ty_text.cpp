/*
 * Builds text styles in two layers: a base style per family and weight, fetched once and kept, and
 * the ellipsis, colour, weight and size, which are set afresh on every call. The presets all go
 * through style(), so a change there reaches each of them.
 */
#include "kits/tessary/ty_text.h"

#include <map>

#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {
namespace {

// UI thread only, like every kit lookup.
std::map<std::pair<FwFontFamily, int>, FwTextStyle>& baseCache() {
  static std::map<std::pair<FwFontFamily, int>, FwTextStyle> cache;
  return cache;
}

FwColor secondary(const QObject* c) { return FwTheme::of(c).textSecondary; }

}  // namespace

FwTextStyle TyText::style(const QObject* context, double size, std::optional<FwColor> color, int weight) {
  const FwFontFamily family = FwConfig::of(context).fontFamily;
  auto& cache = baseCache();
  const auto key = std::make_pair(family, weight);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, FwFonts::styleFor(family, weight)).first;
  // A copy, so that this context's colour and size stay out of the cached entry, which serves
  // other contexts with the same family and weight.
  FwTextStyle s = it->second;
  s.ellipsis = true;
  s.color = color.value_or(FwTheme::of(context).text);
  s.weight = weight;
  // The scale is read now and not followed: at a scale of 1.5 a size of 14 becomes 21, and a style
  // that a caller keeps holds that value until it asks again.
  s.size = FwText::scaled(context, size);
  return s;
}

FwTextStyle TyText::caption(const QObject* c) { return style(c, 12); }
FwTextStyle TyText::captionSecondary(const QObject* c) { return style(c, 12, secondary(c)); }
FwTextStyle TyText::label(const QObject* c) { return style(c, 13, std::nullopt, 500); }
FwTextStyle TyText::body(const QObject* c) { return style(c, 14); }
FwTextStyle TyText::bodyStrong(const QObject* c) { return style(c, 14, std::nullopt, 600); }
FwTextStyle TyText::bodyStrongSecondary(const QObject* c) { return style(c, 14, secondary(c), 600); }
FwTextStyle TyText::titleStrong(const QObject* c) { return style(c, 15, std::nullopt, 600); }
FwTextStyle TyText::heading(const QObject* c) { return style(c, 17, std::nullopt, 600); }
FwTextStyle TyText::display(const QObject* c) { return style(c, 20, std::nullopt, 600); }

std::size_t TyText::cachedBaseStyles() { return baseCache().size(); }

}  // namespace vellumo::kits
