// BoardGroupConfig: how a view groups its entries, the "group" of a view
// config: {"property": uid, "order": [keys], "hidden": [keys], "hideEmpty":
// bool}.
//
// Group keys are an option uid, "true", "false", or the empty text for the
// entries without a value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo {

struct BoardGroupConfig {
  std::string property;             // uid of a select, status or checkbox property
  std::vector<std::string> order;   // group keys in the order the user arranged them
  std::vector<std::string> hidden;  // group keys not shown
  bool hideEmpty = false;           // groups without entries are not shown

  // Reads a stored group: none unless `json` is an object whose "property"
  // is a text. "order" and "hidden" keep their text elements in order
  // (absent or null read as empty); hideEmpty is true only for the JSON
  // true. An "order" or "hidden" that is neither a list nor null raises
  // json_reading::UnreadableJson, which makes the whole view config
  // unreadable.
  static std::optional<BoardGroupConfig> fromJson(const nlohmann::ordered_json& json);
  // The stored object, keys in the order property, order, hidden, hideEmpty.
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const BoardGroupConfig&, const BoardGroupConfig&) = default;
};

}  // namespace vellumo
