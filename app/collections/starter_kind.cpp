/*
 * Converts starter kinds to and from their text keys through one table whose positions are the
 * enum values.
 */
#include "collections/starter_kind.h"

#include <array>

namespace vellumo {
namespace {

// The order must match the values of StarterKind. Keys compare exactly, so "Tasks" finds nothing.
constexpr std::array<std::string_view, StarterKind::kCount> kStarterKeys = {"tasks", "projects", "readings",
                                                                            "meetings"};

}  // namespace

std::optional<StarterKind> StarterKind::byKey(std::string_view key) {
  for (std::size_t i = 0; i < kStarterKeys.size(); ++i) {
    if (kStarterKeys[i] == key) return StarterKind(static_cast<Value>(i));
  }
  return std::nullopt;
}

std::string_view StarterKind::key() const { return kStarterKeys[value_]; }

std::string StarterKind::toString() const { return "StarterKind." + std::string(key()); }

}  // namespace vellumo
