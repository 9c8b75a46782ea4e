// SearchHit: one matching index row, as the search queries answer it.
#pragma once

#include <string>

namespace vellumo {

struct SearchHit {
  std::string ref;   // "t:" / "b:" / "p:" reference of the row
  std::string kind;  // "t", "b" or "p"
  std::string pageUid;
};

}  // namespace vellumo
