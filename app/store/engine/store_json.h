// Json: how the stores read stored JSON texts.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellumo {

struct Json {
  // Standard decoding; a malformed text, or one nested deeper than
  // StoredJson::kMaxDepth, throws nlohmann::json::parse_error.
  static nlohmann::ordered_json decodeText(std::string_view text);
  // The decoded object, or an empty object for an absent text, a malformed
  // text or JSON that is not an object: one damaged row must never keep a
  // page from loading. Other failures propagate.
  static nlohmann::ordered_json decodeObjectOrEmpty(std::optional<std::string_view> text);
};

}  // namespace vellumo
