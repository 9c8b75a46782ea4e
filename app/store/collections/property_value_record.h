// PropertyValueRecord: one stored value row of one entry and one property.
//
// value is the JSON text under the property's current type, or "null" when
// the row only keeps a legacy value; legacyValue is the JSON text of a value
// kept from an earlier type. The projection columns and the derived uid are
// not carried: they follow from the value and the two uids.
#pragma once

#include <chrono>
#include <cstdint>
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

// Where a value row lies in the file and the indexed projection columns it
// carries, as read inside the running transaction: a rewrite of many rows
// goes to them directly and in file order, instead of looking each one up
// by its two uids, and leaves the indexes of unchanged projections alone.
struct StoredValueRow {
  std::int64_t rowId = 0;
  std::optional<std::string> textValue;
  std::optional<double> numValue;
};

// A value row as read for a rewrite: the record and where it lies. A
// rewrite replaces the record's update time and clock stamp, so a read for
// one may leave them out.
struct StoredValue {
  StoredValueRow row;
  PropertyValueRecord record;
};

}  // namespace vellumo
