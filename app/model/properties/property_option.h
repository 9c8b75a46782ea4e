// PropertyOption: one option of a select, multi-select or status property
// (a property_options row).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/properties/status_group.h"

namespace vellumo {

struct PropertyOption {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;
  std::string propertyUid;
  std::string name;
  std::optional<std::string> color;  // an annotation colour name, or none
  std::optional<StatusGroup> statusGroup;  // status options only
  std::string sortKey;
  std::optional<Time> deletedAt;
  Time updatedAt{};
  std::string hlc;

  friend bool operator==(const PropertyOption&, const PropertyOption&) = default;
};

}  // namespace vellumo
