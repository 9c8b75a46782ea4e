// PageTree: finding the parent cycles that sync can leave behind (two
// devices each moving one page under the other).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

class SqlSession;

struct PageTree {
  // One page per parent cycle, the smallest uid of the cycle, in the order
  // the cycles are found; pages that only lead into a cycle are not
  // returned. Entries directly under their collection are left out.
  static std::vector<std::string> cycleBreakers(SqlSession& session);
  // The same over (uid, parent uid) pairs; pure.
  static std::vector<std::string> cycleBreakers(const std::vector<std::pair<std::string, std::optional<std::string>>>& parents);
};

}  // namespace vellumo
