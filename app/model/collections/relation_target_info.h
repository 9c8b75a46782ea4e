// RelationTargetInfo: what the relation editor shows about a relation
// property: the title of its target collection and the name of its paired
// property, each none when there is none (or it no longer exists).
#pragma once

#include <optional>
#include <string>

namespace vellumo {

struct RelationTargetInfo {
  std::optional<std::string> targetTitle;
  std::optional<std::string> pairName;

  friend bool operator==(const RelationTargetInfo&, const RelationTargetInfo&) = default;
};

}  // namespace vellumo
