// Lenient readers of stored JSON objects, shared by the value, property
// config and view config codecs.
//
// Stored JSON comes from this device, other devices and restored archives,
// so every reader checks each kind before it takes a value. A missing member
// and a member of the wrong kind read alike as "none" unless the caller asks
// for the strict list reading below.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo::json_reading {

// Raised by listMember when a member that must be a list holds another kind
// of value; the view config reader turns it into its default configuration.
class UnreadableJson : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The member `key` of `json` when json is an object holding it, else null.
// The pointer borrows from `json`.
inline const nlohmann::ordered_json* member(const nlohmann::ordered_json& json, const char* key) {
  if (!json.is_object()) return nullptr;
  const auto found = json.find(key);
  return found == json.end() ? nullptr : &*found;
}

// The text member `key`, or none when it is absent or not a text.
inline std::optional<std::string> textMember(const nlohmann::ordered_json& json, const char* key) {
  const auto* value = member(json, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// True only when the member `key` is the JSON true.
inline bool isTrue(const nlohmann::ordered_json& json, const char* key) {
  const auto* value = member(json, key);
  return value && value->is_boolean() && value->get<bool>();
}

// The list member `key` of an object: null when it is absent or JSON null,
// the list when it is one; any other kind raises UnreadableJson.
inline const nlohmann::ordered_json* listMember(const nlohmann::ordered_json& json, const char* key) {
  const auto* value = member(json, key);
  if (!value || value->is_null()) return nullptr;
  if (!value->is_array()) throw UnreadableJson(std::string("not a list: ") + key);
  return value;
}

}  // namespace vellumo::json_reading
