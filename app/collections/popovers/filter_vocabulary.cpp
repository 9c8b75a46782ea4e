/*
 * Answers three questions about filters from fixed rules, without state: which operators a
 * property type offers, whether an operator takes a value, and whether a type holds dates. The
 * order of each list matters, because startNew takes the front entry for a new filter.
 */
#include "collections/popovers/filter_vocabulary.h"

namespace vellumo {

std::vector<FilterOp> FilterVocabulary::forPropertyType(std::optional<PropertyType> type) {
  using F = FilterOp;
  // A missing type takes the text list, so a filter on the title starts with contains.
  if (!type) type = PropertyType::text;
  switch (type->value()) {
    case PropertyType::text:
    case PropertyType::url:
      return {F::contains, F::notContains, F::equals, F::notEquals, F::startsWith, F::isEmpty, F::isNotEmpty};
    case PropertyType::number:
      return {F::equals,   F::notEquals,   F::greaterThan, F::greaterOrEqual,
              F::lessThan, F::lessOrEqual, F::isEmpty,     F::isNotEmpty};
    case PropertyType::select: return {F::equals, F::notEquals, F::isEmpty, F::isNotEmpty};
    case PropertyType::status: return {F::equals, F::notEquals, F::groupIs};
    case PropertyType::multiSelect: return {F::contains, F::notContains, F::isEmpty, F::isNotEmpty};
    case PropertyType::date:
      return {F::equals, F::before, F::after, F::onOrBefore, F::onOrAfter, F::within, F::isEmpty, F::isNotEmpty};
    case PropertyType::createdTime:
    case PropertyType::editedTime: return {F::equals, F::before, F::after, F::onOrBefore, F::onOrAfter, F::within};
    case PropertyType::checkbox: return {F::checked, F::unchecked};
    case PropertyType::relation: return {F::contains, F::isEmpty, F::isNotEmpty};
    // Leaves the switch for the empty list, which addMenu uses to skip the property and startNew
    // to stop.
    case PropertyType::unsupported: break;
  }
  return {};
}

bool FilterVocabulary::needsValue(FilterOp op) {
  switch (op.value()) {
    case FilterOp::isEmpty:
    case FilterOp::isNotEmpty:
    case FilterOp::checked:
    case FilterOp::unchecked: return false;
    // An operator not listed above counts as needing a value, so a new valueless one must be added
    // to the cases.
    default: return true;
  }
}

bool FilterVocabulary::isDateType(std::optional<PropertyType> type) {
  return type && (*type == PropertyType::date || *type == PropertyType::createdTime ||
                  *type == PropertyType::editedTime);
}

}  // namespace vellumo
