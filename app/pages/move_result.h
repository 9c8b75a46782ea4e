// MoveResult: where the move dialog was confirmed to move a page.
#pragma once

#include <optional>
#include <string>

namespace vellumo {

struct MoveResult {
  std::optional<std::string> destinationUid;  // none: the top level
  friend bool operator==(const MoveResult&, const MoveResult&) = default;
};

}  // namespace vellumo
