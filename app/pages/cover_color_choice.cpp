/*
 * Translates between a stored cover text and the colour picker's value. initial puts an annotation
 * name into the pick's source, and chosen looks there first, so an unchanged name is stored as a
 * name and can still follow the theme.
 */
#include "pages/cover_color_choice.h"

#include "model/blocks/annotation_color.h"
#include "pages/cover_values.h"

namespace vellumo {

std::optional<kits::FwPickedColor> CoverColorChoice::initial(std::string_view cover, bool dark) {
  if (const std::optional<AnnotationColor> named = ColorRef::annotationColor(cover)) {
    if (const std::optional<QColor> color = ColorRef::resolve(cover, dark)) {
      return kits::FwPickedColor{kits::FwColor::fromArgb32(color->rgba()),
                                 QVariant(QString::fromUtf8(named->name().data(), qsizetype(named->name().size())))};
    }
  }
  if (const std::optional<QColor> hex = ColorRef::parseHex(cover)) {
    return kits::FwPickedColor{kits::FwColor::fromArgb32(hex->rgba()), {}};
  }
  return std::nullopt;
}

CoverColorOutcome CoverColorChoice::chosen(const kits::FwPickedColor& pick) {
  if (pick.source.isValid()) {
    // A source that does not parse as a name falls through, and the colour itself is stored.
    if (const std::optional<AnnotationColor> named = AnnotationColor::parse(pick.source.toString().toStdString())) {
      return {ColorRef::ofName(*named), std::nullopt};
    }
  }
  return {ColorRef::ofColor(pick.color.toQColor()), pick.color};
}

}  // namespace vellumo
