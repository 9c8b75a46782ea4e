/*
 * Maps the starter kinds to their stored keys and back through one table.
 */
#include "model/collections/starter_kind.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

// One text per row serves as both key and name, which is why toString() can use key(): tasks gives
// "StarterKind.tasks".
constexpr StoredEnum<StarterKind::Value, StarterKind::kCount> kStarterKinds{{{
    {StarterKind::tasks, "tasks"},
    {StarterKind::projects, "projects"},
    {StarterKind::readings, "readings"},
    {StarterKind::meetings, "meetings"},
}}};
static_assert(kStarterKinds.inOrder());

}  // namespace

std::optional<StarterKind> StarterKind::byKey(std::string_view key) {
  return kStarterKinds.fromStored(key);
}

std::string_view StarterKind::key() const { return kStarterKinds.stored(value_); }

std::string StarterKind::toString() const { return "StarterKind." + std::string(key()); }

}  // namespace vellumo
