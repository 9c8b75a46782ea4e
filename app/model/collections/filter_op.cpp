/*
 * Maps filter operators to and from text through one constant table, which both directions share,
 * so a stored name reads back as the operator that wrote it.
 */
#include "model/collections/filter_op.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

// Each row gives the value, its name and, where it differs, the stored name. Thus "is" reads as
// equals, while "equals" is no stored name and reads as none.
constexpr StoredEnum<FilterOp::Value, FilterOp::kCount> kFilterOps{{{
    {FilterOp::contains, "contains"},
    {FilterOp::notContains, "notContains", "not_contains"},
    {FilterOp::equals, "equals", "is"},
    {FilterOp::notEquals, "notEquals", "is_not"},
    {FilterOp::startsWith, "startsWith", "starts_with"},
    {FilterOp::isEmpty, "isEmpty", "empty"},
    {FilterOp::isNotEmpty, "isNotEmpty", "not_empty"},
    {FilterOp::greaterThan, "greaterThan", "gt"},
    {FilterOp::greaterOrEqual, "greaterOrEqual", "gte"},
    {FilterOp::lessThan, "lessThan", "lt"},
    {FilterOp::lessOrEqual, "lessOrEqual", "lte"},
    {FilterOp::groupIs, "groupIs", "group_is"},
    {FilterOp::before, "before"},
    {FilterOp::after, "after"},
    {FilterOp::onOrBefore, "onOrBefore", "on_or_before"},
    {FilterOp::onOrAfter, "onOrAfter", "on_or_after"},
    {FilterOp::within, "within"},
    {FilterOp::checked, "checked"},
    {FilterOp::unchecked, "unchecked"},
}}};
// Stops the build when the rows and the enum values fall out of step.
static_assert(kFilterOps.inOrder());

}  // namespace

std::optional<FilterOp> FilterOp::byName(std::optional<std::string_view> name) {
  return kFilterOps.fromStored(name);
}

std::string_view FilterOp::key() const { return kFilterOps.stored(value_); }

std::string_view FilterOp::name() const { return kFilterOps.name(value_); }

// Uses the value's name, not the stored one: equals gives "FilterOp.equals", not "FilterOp.is".
std::string FilterOp::toString() const { return "FilterOp." + std::string(name()); }

}  // namespace vellumo
