/*
 * Finds loops in the parent links by walking upwards from each page, and breaks each loop by
 * moving one of its pages to the top level. The search works on plain uid pairs read from the
 * table, while the repair goes page by page through the repository so that each move is an
 * ordinary save.
 */
#include "store/pages/page_tree.h"

#include <algorithm>
#include <unordered_map>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_store.h"
#include "store/sort_key/sort_key.h"

namespace vellumo {
namespace {

// An entry directly under its collection fails the comparison and is dropped. A row with a
// collection but no parent drops out too, because comparing with NULL is not true in SQL; having
// no parent, it could not be part of a cycle.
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
  // Uids become positions once, so each walk step is an array read.
  constexpr int kNone = -1;
  const int n = static_cast<int>(parents.size());
  // The keys are views into the strings of `parents`, which must stay unchanged while the map is
  // in use.
  std::unordered_map<std::string_view, int> indexOf;
  indexOf.reserve(parents.size());
  for (int i = 0; i < n; ++i) indexOf[parents[i].first] = i;
  std::vector<int> parentOf(parents.size(), kNone);
  for (int i = 0; i < n; ++i) {
    if (!parents[i].second) continue;
    // A parent uid that is not among the pairs leaves the page at kNone, so a walk ends there as
    // it does at the top level.
    if (const auto it = indexOf.find(*parents[i].second); it != indexOf.end()) parentOf[i] = it->second;
  }

  std::vector<char> done(parents.size(), 0);
  std::vector<int> seenInWalk(parents.size(), kNone);  // the walk that last saw each page
  std::vector<int> positionInWalk(parents.size(), 0);
  std::vector<int> walk;
  std::vector<std::string> breakers;
  for (int start = 0; start < n; ++start) {
    if (done[start]) continue;
    walk.clear();
    int current = start;
    // A walk ends at a page without a parent, at one settled by an earlier walk, or at one it has
    // already passed; only the last means a new cycle. For the pairs (a, b), (b, c), (c, b) the
    // walk from a is a, b, c and stops on b at position 1, so the cycle is b, c and the breaker is
    // b, while a merely leads in.
    while (current != kNone && !done[current] && seenInWalk[current] != start) {
      seenInWalk[current] = start;
      positionInWalk[current] = static_cast<int>(walk.size());
      walk.push_back(current);
      current = parentOf[current];
    }
    if (current != kNone && !done[current]) {  // stopped on a page of this walk: a cycle
      const auto first = walk.begin() + positionInWalk[current];
      const int smallest = *std::min_element(first, walk.end(), [&](int a, int b) {
        return parents[a].first < parents[b].first;
      });
      breakers.push_back(parents[smallest].first);
      parentOf[smallest] = kNone;  // later walks see the cycle broken
    }
    // Each page is settled after its first walk, so it enters only one and the total number of
    // steps grows linearly with the pages.
    for (const int member : walk) done[member] = 1;
  }
  return breakers;
}

std::vector<std::string> PageTree::repairCycles(SqlSession& session, const PageRepository& pages) {
  std::vector<std::string> moved;
  for (const std::string& uid : cycleBreakers(session)) {
    const std::optional<Page> page = pages.byUid(session, uid);
    if (!page) continue;
    // Read again for each page, so that one moved earlier in this loop counts and the next lands
    // after it.
    const std::optional<std::string> last = PageStore::maxSiblingSortKey(session, std::nullopt);
    const std::optional<std::string_view> after = last ? std::optional<std::string_view>(*last) : std::nullopt;
    pages.save(session, page->copyWith({.sortKey = SortKey::between(after, std::nullopt),
                                        .parentUid = Set<std::string>(std::nullopt)}));
    moved.push_back(uid);
  }
  return moved;
}

QCoro::Task<std::vector<std::string>> PageTree::repairCycles(AppDatabase& database, const PageRepository& pages) {
  auto repairing =
      database.transaction([pages = &pages](SqlSession& s) { return repairCycles(s, *pages); });
  co_return co_await std::move(repairing);
}

}  // namespace vellumo
