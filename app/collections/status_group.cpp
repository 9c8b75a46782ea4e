/*
 * Converts status groups to and from their text keys through one table indexed by the enum value.
 */
#include "collections/status_group.h"

#include <array>

namespace vellumo {
namespace {

// Reordering these would change which group parse() and key() connect with a text.
constexpr std::array<std::string_view, 3> kKeys = {"todo", "doing", "done"};

}  // namespace

std::optional<StatusGroup> StatusGroup::parse(std::optional<std::string_view> key) {
  if (!key) return std::nullopt;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == *key) return StatusGroup(static_cast<Value>(i));
  }
  return std::nullopt;
}

std::string_view StatusGroup::key() const { return kKeys[value_]; }

std::string StatusGroup::toString() const { return "StatusGroup." + std::string(key()); }

}  // namespace vellumo
