/*
 * Converts annotation colours to and from their names through one table, which parse and name
 * share so that the two directions agree.
 */
#include "model/blocks/annotation_color.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

// These texts are what stored runs hold; changing one would leave highlights saved under the old
// name unrecognised.
constexpr StoredEnum<AnnotationColor::Value, AnnotationColor::kAll.size()> kAnnotationColors{{{
    {AnnotationColor::yellow, "yellow"},
    {AnnotationColor::orange, "orange"},
    {AnnotationColor::pink, "pink"},
    {AnnotationColor::lilac, "lilac"},
    {AnnotationColor::blue, "blue"},
    {AnnotationColor::green, "green"},
    {AnnotationColor::gray, "gray"},
}}};
static_assert(kAnnotationColors.inOrder());

}  // namespace

std::optional<AnnotationColor> AnnotationColor::parse(std::string_view name) {
  return kAnnotationColors.fromStored(name);
}

std::string_view AnnotationColor::name() const { return kAnnotationColors.name(value_); }

std::string AnnotationColor::toString() const { return "AnnotationColor." + std::string(name()); }

}  // namespace vellumo
