/*
 * Makes changed copies of a property and turns its config into stored text and back. Both parsing
 * methods share one reader: the strict one reports unreadable text as none, and the lenient one
 * puts an empty object in its place.
 */
#include "model/collections/property_def.h"

#include "model/blocks/stable_json.h"
#include "json/stored_json.h"

namespace vellumo {

PropertyDef PropertyDef::copyWith(Changes changes) const {
  PropertyDef copy = *this;
  if (changes.name) copy.name = std::move(*changes.name);
  if (changes.type) copy.type = std::move(*changes.type);
  if (changes.config) copy.config = std::move(*changes.config);
  if (changes.sortKey) copy.sortKey = std::move(*changes.sortKey);
  // Two optionals are nested here: the outer one says whether to change the time, and an inner
  // none clears it.
  if (changes.deletedAt) copy.deletedAt = *changes.deletedAt;
  return copy;
}

std::string PropertyDef::configJson() const { return stableJsonOfMap(config); }

nlohmann::ordered_json PropertyDef::parseConfig(std::string_view stored) {
  return tryParseConfig(stored).value_or(nlohmann::ordered_json::object());
}

std::optional<nlohmann::ordered_json> PropertyDef::tryParseConfig(std::string_view stored) {
  auto json = StoredJson::read(stored);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

}  // namespace vellumo
