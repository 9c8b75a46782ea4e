// The filter vocabulary the filter popover, its value editor and the
// collection screen share: the operators each property type offers (the
// first is the one a new filter starts with) and which of them take a
// value.
#pragma once

#include <optional>
#include <vector>

#include "model/collections/filter_op.h"
#include "model/properties/property_type.h"

namespace vellumo {

struct FilterVocabulary {
  // none: the entry title. An unsupported type offers nothing.
  static std::vector<FilterOp> forPropertyType(std::optional<PropertyType> type);
  // False for the empty and the checkbox tests.
  static bool needsValue(FilterOp op);
  // A date, created time or edited time property.
  static bool isDateType(std::optional<PropertyType> type);
};

}  // namespace vellumo
