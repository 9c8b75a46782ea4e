/*
 * Encodes a JSON object with its top-level keys sorted, so maps differing only in that order give
 * the same text.
 */
#include "model/blocks/stable_json.h"

#include <algorithm>
#include <vector>

#include "model/blocks/utf16.h"

namespace vellumo {

std::string stableJsonOfMap(const nlohmann::ordered_json& map) {
  using nlohmann::ordered_json;
  constexpr auto kReplaceBadUtf8 = ordered_json::error_handler_t::replace;
  if (!map.is_object()) return map.dump(-1, ' ', false, kReplaceBadUtf8);
  // Pointers avoid copying the keys and stay valid because `map` is not changed here.
  std::vector<const std::string*> keys;
  keys.reserve(map.size());
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(&it.key());
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return Utf16::less(*a, *b); });
  ordered_json sorted = ordered_json::object();
  // ordered_json keeps insertion order, so {"b":1,"a":2} is rebuilt as {"a":2,"b":1}.
  for (const auto* key : keys) sorted[*key] = map.at(*key);
  return sorted.dump(-1, ' ', false, kReplaceBadUtf8);
}

}  // namespace vellumo
