// PropertyDef: one property of a collection (a properties row).
//
// The type is kept as its stored key, so a property of a type this version
// does not know keeps that key when it is saved again; propertyType() reads
// it. The config is a JSON object (see property_config.h for its keys),
// stored with its top-level keys sorted so that equal configs give equal
// texts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/properties/property_type.h"

namespace vellumo {

struct PropertyDef {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  // The fields copyWith may replace; a field left none is kept. deletedAt
  // holds the new deletion time when set, which may itself be none (the
  // property is restored).
  struct Changes {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<nlohmann::ordered_json> config;
    std::optional<std::string> sortKey;
    std::optional<std::optional<Time>> deletedAt;
  };

  std::string uid;
  std::string collectionUid;
  std::string name;  // may be empty
  std::string type;  // the stored key ("multi_select", ...)
  nlohmann::ordered_json config = nlohmann::ordered_json::object();  // always an object
  std::string sortKey;  // order of the properties within the collection
  std::optional<Time> deletedAt;
  Time createdAt{};
  Time updatedAt{};
  std::string hlc;

  PropertyType propertyType() const { return PropertyType::fromName(type); }

  // A copy with the given fields replaced; a new config must be an object. uid, collectionUid, createdAt,
  // updatedAt and hlc are always kept; the store stamps the update time and
  // clock stamp when the copy is saved.
  PropertyDef copyWith(Changes changes) const;

  // The stored config text: compact JSON, top-level keys in ascending order
  // of UTF-16 code units, nested values as they are.
  std::string configJson() const;
  // Reads a stored config text. Text that is not JSON, or JSON that is not
  // an object, reads as the empty object; never fails.
  static nlohmann::ordered_json parseConfig(std::string_view stored);
  // The same, but none for a text that parseConfig() reads as the empty
  // object only because it cannot be read.
  static std::optional<nlohmann::ordered_json> tryParseConfig(std::string_view stored);

  friend bool operator==(const PropertyDef&, const PropertyDef&) = default;
};

}  // namespace vellumo
