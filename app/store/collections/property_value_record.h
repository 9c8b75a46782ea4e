// PropertyValueRecord: one stored value row of one entry and one property.
//
// value is the JSON text under the property's current type, or "null" when
// the row only keeps a legacy value; legacyValue is the JSON text of a value
// kept from an earlier type. The projection columns and the derived uid are
// not carried: they follow from the value and the two uids.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vellumo {

struct PropertyValueRecord {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string pageUid;
  std::string propertyUid;
  std::string value;
  std::optional<std::string> legacyValue;
  Time updatedAt{};
  std::string hlc;

  friend bool operator==(const PropertyValueRecord&, const PropertyValueRecord&) = default;
};

}  // namespace vellumo
