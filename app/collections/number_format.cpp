#include "collections/number_format.h"

#include "collections/stored_names.h"

namespace vellumo {
namespace {

// By enumeration index. plain is the absence of "format", so it is never
// stored; its empty key matches no stored text.
constexpr std::array<StoredName, 4> kNumberFormats = {{
    {"plain", ""},
    {"integer", "integer"},
    {"percent", "percent"},
    {"currency", "currency"},
}};

}  // namespace

NumberFormat NumberFormat::fromName(std::optional<std::string_view> key) {
  if (!key || key->empty()) return plain;
  const auto index = indexOfStoredName(kNumberFormats, key);
  return index ? static_cast<Value>(*index) : plain;
}

std::optional<std::string_view> NumberFormat::key() const {
  if (value_ == plain) return std::nullopt;
  return kNumberFormats[value_].key;
}

}  // namespace vellumo
