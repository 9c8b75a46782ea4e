/*
 * Copies a property definition with selected changes and converts its config to and from JSON
 * text.
 */
#include "collections/property_def.h"

#include "editor/stable_json.h"

namespace vellumo {

PropertyDef PropertyDef::copyWith(Changes changes) const {
  PropertyDef copy = *this;
  // A change left unset keeps the copied value.
  if (changes.name) copy.name = std::move(*changes.name);
  if (changes.type) copy.type = std::move(*changes.type);
  if (changes.config) copy.config = std::move(*changes.config);
  if (changes.sortKey) copy.sortKey = std::move(*changes.sortKey);
  if (changes.deletedAt) copy.deletedAt = *changes.deletedAt;
  return copy;
}

std::string PropertyDef::configJson() const { return stableJsonOfMap(config); }

nlohmann::ordered_json PropertyDef::parseConfig(std::string_view stored) {
  auto json = nlohmann::ordered_json::parse(stored, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse, or parses to something else such as [1], becomes an empty object, so
  // the caller can rely on getting an object.
  if (json.is_discarded() || !json.is_object()) return nlohmann::ordered_json::object();
  return json;
}

}  // namespace vellumo
