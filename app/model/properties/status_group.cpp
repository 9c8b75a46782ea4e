/*
 * Reads and writes status groups through one compile-time table whose key doubles as the name;
 * unlike with property types, an unknown key gives no group instead of a fallback value.
 */
#include "model/properties/status_group.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

constexpr StoredEnum<StatusGroup::Value, 3> kStatusGroups{{{
    {StatusGroup::todo, "todo"},
    {StatusGroup::doing, "doing"},
    {StatusGroup::done, "done"},
}}};
static_assert(kStatusGroups.inOrder());

}  // namespace

std::optional<StatusGroup> StatusGroup::parse(std::optional<std::string_view> key) {
  return kStatusGroups.fromStored(key);
}

std::string_view StatusGroup::key() const { return kStatusGroups.stored(value_); }

std::string StatusGroup::toString() const { return "StatusGroup." + std::string(key()); }

}  // namespace vellumo
