#include "pages/cover_color_choice.h"

#include "editor/annotation_color.h"
#include "pages/cover_values.h"

namespace vellumo {

std::optional<ColorPick> CoverColorChoice::initial(std::string_view cover, bool dark) {
  if (const std::optional<AnnotationColor> named = ColorRef::annotationColor(cover)) {
    if (const std::optional<QColor> color = ColorRef::resolve(cover, dark)) {
      return ColorPick{*color, std::string(named->name())};
    }
  }
  if (const std::optional<QColor> hex = ColorRef::parseHex(cover)) return ColorPick{*hex, std::nullopt};
  return std::nullopt;
}

CoverColorOutcome CoverColorChoice::chosen(const ColorPick& pick, const std::vector<std::string>& recentColors) {
  if (pick.name) {
    if (const std::optional<AnnotationColor> named = AnnotationColor::parse(*pick.name)) {
      return {ColorRef::ofName(*named), std::nullopt};
    }
  }
  return {ColorRef::ofColor(pick.color), RecentColors::push(recentColors, pick.color)};
}

}  // namespace vellumo
