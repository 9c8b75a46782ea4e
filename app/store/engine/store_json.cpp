#include "store/engine/store_json.h"

#include "json/stored_json.h"

namespace vellumo {

nlohmann::ordered_json Json::decodeText(std::string_view text) {
  // Too deep a text is refused before parsing, like a malformed one.
  if (!StoredJson::nestingWithin(text)) {
    throw nlohmann::json::parse_error::create(101, 0, "nested too deeply", nullptr);
  }
  return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json Json::decodeObjectOrEmpty(std::optional<std::string_view> text) {
  if (!text) return nlohmann::ordered_json::object();
  auto decoded = StoredJson::read(*text);
  if (decoded.is_object()) return decoded;
  return nlohmann::ordered_json::object();
}

}  // namespace vellumo
