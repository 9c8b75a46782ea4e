/*
 * Maps property types to their stored keys and names through one table. The enumeration value is
 * the index into kEntries, so both must keep the same order.
 */
#include "collections/property_type.h"

#include <array>

namespace vellumo {
namespace {

struct Entry {
  std::string_view name;
  std::string_view key;  // empty: never stored
};

// By enumeration index: the value's name beside its stored key.
constexpr std::array<Entry, 12> kEntries = {{
    {"text", "text"},
    {"number", "number"},
    {"select", "select"},
    {"multiSelect", "multi_select"},
    {"status", "status"},
    {"date", "date"},
    {"checkbox", "checkbox"},
    {"url", "url"},
    {"relation", "relation"},
    {"createdTime", "created_time"},
    {"editedTime", "edited_time"},
    {"unsupported", ""},
}};

}  // namespace

// Only stored keys match: "multi_select" is found at index 3 and gives multiSelect, while the name
// "multiSelect" gives unsupported.
PropertyType PropertyType::fromName(std::optional<std::string_view> key) {
  if (!key || key->empty()) return unsupported;
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    if (kEntries[i].key == *key) return static_cast<Value>(i);
  }
  return unsupported;
}

std::optional<std::string_view> PropertyType::key() const {
  // An unsupported type has no key to store, so callers must handle the empty result.
  if (value_ == unsupported) return std::nullopt;
  return kEntries[value_].key;
}

std::string_view PropertyType::name() const { return kEntries[value_].name; }

std::string PropertyType::toString() const { return "PropertyType." + std::string(name()); }

}  // namespace vellumo
