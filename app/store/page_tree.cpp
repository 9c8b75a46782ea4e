/*
 * Finds one page per parent cycle whose parent link can be cut to make the chain end. The session
 * overload only loads the uid and parent pairs; the other works on those pairs alone and writes
 * nothing. A parent that has no pair of its own ends a chain just as a missing parent does.
 */
#include "store/page_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "store/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kParents =
    "SELECT uid, parent_uid FROM pages WHERE collection_uid IS NULL OR collection_uid <> parent_uid";

}  // namespace

std::vector<std::string> PageTree::cycleBreakers(SqlSession& session) {
  std::vector<std::pair<std::string, std::optional<std::string>>> parents;
  for (const SqlRow& row : session.select(kParents)) parents.emplace_back(row.text("uid"), row.optionalText("parent_uid"));
  return cycleBreakers(parents);
}

std::vector<std::string> PageTree::cycleBreakers(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& parents) {
  std::unordered_map<std::string, std::optional<std::string>> parentOf;
  parentOf.reserve(parents.size());
  for (const auto& [uid, parent] : parents) parentOf.emplace(uid, parent);

  std::unordered_set<std::string> done;
  std::unordered_set<std::string> chosen;
  std::vector<std::string> breakers;
  std::vector<std::string> walk;
  std::unordered_map<std::string, std::size_t> position;  // index in walk
  for (const auto& entry : parents) {
    if (done.contains(entry.first)) continue;
    walk.clear();
    position.clear();
    std::optional<std::string> current = entry.first;
    // The walk ends at a root, at a page finished by an earlier walk, or at a page already in this
    // walk, where emplace reports false.
    while (current && !done.contains(*current) && position.emplace(*current, walk.size()).second) {
      walk.push_back(*current);
      const auto it = parentOf.find(*current);
      current = it == parentOf.end() ? std::nullopt : it->second;
    }
    // Only the part of the walk from the repeated page on is the cycle. With a under b, b under c
    // and c under b, the walk is a, b, c and stops at b again; start is index 1, so a is left out
    // and b is chosen.
    if (current && !done.contains(*current) && position.contains(*current)) {
      const auto start = walk.begin() + static_cast<std::ptrdiff_t>(position[*current]);
      // Taking the smallest uid makes the choice independent of where the walk entered the cycle.
      const std::string smallest = *std::min_element(start, walk.end());
      if (chosen.insert(smallest).second) breakers.push_back(smallest);
      parentOf[smallest] = std::nullopt;  // later walks see the cycle broken
    }
    done.insert(walk.begin(), walk.end());
  }
  return breakers;
}

}  // namespace vellumo
