// Reading the typed fields of an untrusted JSON object without surprises:
// an integer is an integer literal (10.0 and 1e1 are not), and one too large
// for 64 bits reads as the largest, so every range check still refuses it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vellumo::json_fields {

inline std::optional<std::int64_t> integerAt(const nlohmann::ordered_json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
    return value > static_cast<std::uint64_t>(kLargest) ? kLargest : static_cast<std::int64_t>(value);
  }
  return it->get<std::int64_t>();
}

inline const std::string* stringAt(const nlohmann::ordered_json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace vellumo::json_fields
