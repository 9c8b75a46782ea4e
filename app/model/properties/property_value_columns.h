// PropertyValueColumns: what a value projects onto the index columns of its
// row (text_value, num_value, num_value2) and onto the entry's search text.
//
// Filters and sorts run on these columns, so the projection decides what a
// value matches: texts are folded the way search folds them, dates are whole
// epoch milliseconds, and a relative "today" date projects to nothing.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "model/properties/property_option.h"
#include "model/properties/property_value.h"

namespace vellumo {

struct PropertyValueColumns {
  std::optional<std::string> textValue;
  std::optional<double> numValue;
  std::optional<double> numValue2;
  std::optional<std::string> searchText;  // unfolded

  // The projection of `value`. `optionsByUid` holds the property's live
  // options for select, multi-select and status properties (empty
  // otherwise); an option uid missing from it contributes nothing.
  static PropertyValueColumns of(const PropertyValue& value, const std::map<std::string, PropertyOption>& optionsByUid);

  friend bool operator==(const PropertyValueColumns&, const PropertyValueColumns&) = default;
};

}  // namespace vellumo
