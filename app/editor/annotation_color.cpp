/*
 * Turns annotation colours into names and back through one table; parse matches exactly and gives
 * nullopt for other names.
 */
#include "editor/annotation_color.h"

namespace vellumo {
namespace {

// Indexed by colour value: keep the order of the enumeration.
constexpr std::array<std::string_view, 7> kNames = {"yellow", "orange", "pink", "lilac", "blue", "green", "gray"};

}  // namespace

std::optional<AnnotationColor> AnnotationColor::parse(std::string_view name) {
  for (auto color : kAll) {
    if (kNames[color] == name) return AnnotationColor(color);
  }
  return std::nullopt;
}

std::string_view AnnotationColor::name() const { return kNames[value_]; }

std::string AnnotationColor::toString() const { return "AnnotationColor." + std::string(name()); }

}  // namespace vellumo
