/*
 * Maps relative date ranges to their stored names and back through one table, indexed by the
 * enumeration value.
 */
#include "collections/relative_range.h"

#include "collections/stored_names.h"

namespace vellumo {
namespace {

// By enumeration index: the value's name beside its stored name.
constexpr std::array<StoredName, 5> kRelativeRanges = {{
    {"today", "today"},
    {"thisWeek", "this_week"},
    {"thisMonth", "this_month"},
    {"nextDays", "next_days"},
    {"lastDays", "last_days"},
}};

}  // namespace

std::optional<RelativeRange> RelativeRange::byName(std::optional<std::string_view> name) {
  const auto index = indexOfStoredName(kRelativeRanges, name);
  if (!index) return std::nullopt;
  // The table index is the value itself, so the table must follow the enumeration: index 1 gives
  // thisWeek, whose key() is "this_week".
  return RelativeRange(static_cast<Value>(*index));
}

std::string_view RelativeRange::key() const { return kRelativeRanges[value_].key; }

std::string_view RelativeRange::name() const { return kRelativeRanges[value_].name; }

std::string RelativeRange::toString() const { return "RelativeRange." + std::string(name()); }

}  // namespace vellumo
