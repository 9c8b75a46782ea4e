// ViewEntry: one row of a collection view, with its decoded values.
#pragma once

#include <chrono>
#include <string>

#include "model/collections/entry_values.h"

namespace vellumo {

struct ViewEntry {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;
  std::string title;
  std::string sortKey;
  Time createdAt{};
  Time editedAt{};
  EntryValues values;  // by property uid; relation values included

  friend bool operator==(const ViewEntry&, const ViewEntry&) = default;
};

}  // namespace vellumo
