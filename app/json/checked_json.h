// CheckedJson: StoredJson's reading for texts whose refusal someone should
// hear of: preferences and the row texts a feature reads on its own.
//
// A text nested deeper than StoredJson::kMaxDepth reads as a discarded
// value, exactly like a malformed one, so each caller falls back to its
// default; it also leaves one warning (area, "json_too_deep") in the
// diagnostic log, since such a text is no typing slip but damage or an
// attack on the program's stack. Safe on any thread; nothing throws.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace vellumo {

struct CheckedJson {
  static nlohmann::ordered_json read(std::string_view text, std::string_view area);
  static nlohmann::json readUnordered(std::string_view text, std::string_view area);
};

}  // namespace vellumo
