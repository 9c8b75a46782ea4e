/*
 * Maps the relative day ranges to their stored names and back through one table, which the lookups
 * in both directions share.
 */
#include "model/collections/relative_range.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

// Where a row has two texts, the first is the value's name and the second the stored one: byName()
// finds "this_week" but not "thisWeek".
constexpr StoredEnum<RelativeRange::Value, 5> kRelativeRanges{{{
    {RelativeRange::today, "today"},
    {RelativeRange::thisWeek, "thisWeek", "this_week"},
    {RelativeRange::thisMonth, "thisMonth", "this_month"},
    {RelativeRange::nextDays, "nextDays", "next_days"},
    {RelativeRange::lastDays, "lastDays", "last_days"},
}}};
static_assert(kRelativeRanges.inOrder());

}  // namespace

std::optional<RelativeRange> RelativeRange::byName(std::optional<std::string_view> name) {
  return kRelativeRanges.fromStored(name);
}

std::string_view RelativeRange::key() const { return kRelativeRanges.stored(value_); }

std::string_view RelativeRange::name() const { return kRelativeRanges.name(value_); }

std::string RelativeRange::toString() const { return "RelativeRange." + std::string(name()); }

}  // namespace vellumo
