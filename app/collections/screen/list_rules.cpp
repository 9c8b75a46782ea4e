/*
 * Decides what a list row previews, where a moved entry lands and how fast a drag scrolls. The
 * preview filter relies on the emptiness test, which checks option uids against the schema; the
 * move and scroll rules are independent calculations. Nothing here keeps state between calls.
 */
#include "collections/screen/list_rules.h"

#include <algorithm>

#include "collections/screen/number_input.h"
#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

constexpr double kScrollZone = 48;

bool knownOption(const CollectionSchema& schema, const std::string& uid) { return schema.optionByUid(uid) != nullptr; }

}  // namespace

bool isEmptyValueFor(const PropertyDef& property, const std::optional<PropertyValue>& value,
                     const CollectionSchema& schema) {
  const auto type = property.propertyType().value();
  // Tested before the missing-value check, which would otherwise report a time without a stored
  // value as empty.
  if (type == PropertyType::createdTime || type == PropertyType::editedTime) return false;
  if (!value) return true;
  if (const auto* relation = value->as<RelationValue>()) return relation->pages.empty();
  if (const auto* url = value->as<UrlValue>()) return isBlankText(url->url);
  if (const auto* select = value->as<SelectValue>()) return !knownOption(schema, select->optionUid);
  if (const auto* status = value->as<StatusValue>()) return !knownOption(schema, status->optionUid);
  if (const auto* multi = value->as<MultiSelectValue>()) {
    // One known option is enough to count as filled; an empty list has none and so is empty.
    return std::none_of(multi->optionUids().begin(), multi->optionUids().end(),
                        [&](const std::string& uid) { return knownOption(schema, uid); });
  }
  if (const auto* text = value->as<TextValue>()) return isBlankText(InlineContent::toPlainText(text->runs));
  return false;
}

std::vector<PropertyDef> previewProperties(const ViewEntry& entry, const std::vector<PropertyDef>& visible,
                                           const CollectionSchema& schema) {
  std::vector<PropertyDef> out;
  for (const auto& property : visible) {
    if (out.size() == 3) break;
    const auto type = property.propertyType().value();
    // A checkbox needs this exemption because without a value the emptiness test would drop it.
    const bool always = type == PropertyType::createdTime || type == PropertyType::editedTime ||
                        type == PropertyType::checkbox;
    const auto found = entry.values.find(property.uid);
    const std::optional<PropertyValue> value =
        found == entry.values.end() ? std::nullopt : std::optional<PropertyValue>(found->second);
    if (always || !isEmptyValueFor(property, value, schema)) out.push_back(property);
  }
  return out;
}

// With A, B, C, moving C before B gives A; moving A before B skips A itself and gives none, the
// first place. A target that is not listed gives the last entry other than the moved one.
std::optional<std::string> moveAnchor(const std::vector<ViewEntry>& entries, const std::string& moved,
                                      const std::string& target, bool before) {
  if (!before) return target;
  std::optional<std::string> previous;
  for (const auto& entry : entries) {
    if (entry.uid == moved) continue;
    if (entry.uid == target) return previous;
    previous = entry.uid;
  }
  return previous;
}

double autoScrollSpeed(double y, double top, double bottom) {
  // 24 points below the top gives -(2 + 12 * 0.5) = -8. The clamp holds the speed at 14 once the
  // pointer leaves the list, and the top edge wins where both zones overlap in a short list.
  if (y - top < kScrollZone) return -(2 + 12 * (1 - std::clamp(y - top, 0.0, kScrollZone) / kScrollZone));
  if (bottom - y < kScrollZone) return 2 + 12 * (1 - std::clamp(bottom - y, 0.0, kScrollZone) / kScrollZone);
  return 0;
}

}  // namespace vellumo
