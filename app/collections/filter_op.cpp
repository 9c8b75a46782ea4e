/*
 * Translates filter operators to and from their names through one table indexed by the operator's
 * value. byName() turns a table position into an operator, and the other methods use the operator
 * as a position, so the rows must stay in the order of the enumeration.
 */
#include "collections/filter_op.h"

#include "collections/stored_names.h"

namespace vellumo {
namespace {

// By enumeration index: the value's name beside its stored name.
constexpr std::array<StoredName, FilterOp::kCount> kEntries = {{
    {"contains", "contains"},
    {"notContains", "not_contains"},
    {"equals", "is"},
    {"notEquals", "is_not"},
    {"startsWith", "starts_with"},
    {"isEmpty", "empty"},
    {"isNotEmpty", "not_empty"},
    {"greaterThan", "gt"},
    {"greaterOrEqual", "gte"},
    {"lessThan", "lt"},
    {"lessOrEqual", "lte"},
    {"groupIs", "group_is"},
    {"before", "before"},
    {"after", "after"},
    {"onOrBefore", "on_or_before"},
    {"onOrAfter", "on_or_after"},
    {"within", "within"},
    {"checked", "checked"},
    {"unchecked", "unchecked"},
}};

}  // namespace

// A name that is absent or not found gives none, so the caller decides what an unknown operator
// means.
std::optional<FilterOp> FilterOp::byName(std::optional<std::string_view> name) {
  const auto index = indexOfStoredName(kEntries, name);
  if (!index) return std::nullopt;
  return FilterOp(static_cast<Value>(*index));
}

std::string_view FilterOp::key() const { return kEntries[value_].key; }

std::string_view FilterOp::name() const { return kEntries[value_].name; }

std::string FilterOp::toString() const { return "FilterOp." + std::string(name()); }

}  // namespace vellumo
