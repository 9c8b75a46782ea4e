// stableJsonOfMap: one JSON text for equal maps, whatever their key order.
//
// Block props are stored this way, and two drafts compare their props by it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

// The compact JSON text of `map` with its top-level keys in ascending order
// of UTF-16 code units; nested objects keep their own order. A value that is
// not an object is encoded as it is.
std::string stableJsonOfMap(const nlohmann::ordered_json& map);

}  // namespace vellumo
