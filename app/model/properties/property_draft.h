// PropertyDraft: a property as the property dialog edits it, and the input
// of saving it: its name, type, config and the options with what became of
// each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/properties/property_type.h"
#include "model/properties/status_group.h"

namespace vellumo {

struct OptionDraft {
  std::optional<std::string> uid;  // none for an option not stored yet
  std::string name;
  std::optional<std::string> color;
  std::optional<StatusGroup> statusGroup;
  bool removed = false;

  friend bool operator==(const OptionDraft&, const OptionDraft&) = default;
};

struct PropertyDraft {
  std::string uid;
  std::string name;
  PropertyType type = PropertyType::text;
  nlohmann::ordered_json config = nlohmann::ordered_json::object();
  std::vector<OptionDraft> options;  // in the order wanted

  // Configs compare by their text with every key sorted, so the order in
  // which keys were set does not count.
  static bool sameConfig(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    return nlohmann::json(a).dump() == nlohmann::json(b).dump();
  }

  friend bool operator==(const PropertyDraft& a, const PropertyDraft& b) {
    return a.uid == b.uid && a.name == b.name && a.type == b.type && sameConfig(a.config, b.config) &&
           a.options == b.options;
  }
};

}  // namespace vellumo
