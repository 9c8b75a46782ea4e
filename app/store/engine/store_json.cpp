#include "store/engine/store_json.h"

namespace vellumo {

nlohmann::ordered_json Json::decodeText(std::string_view text) { return nlohmann::ordered_json::parse(text); }

nlohmann::ordered_json Json::decodeObjectOrEmpty(std::optional<std::string_view> text) {
  if (!text) return nlohmann::ordered_json::object();
  try {
    auto decoded = decodeText(*text);
    if (decoded.is_object()) return decoded;
  } catch (const nlohmann::json::parse_error&) {
  }
  return nlohmann::ordered_json::object();
}

}  // namespace vellumo
