/*
 * Reorders the children of one parent, or the top level when there is none, by giving new sort
 * keys to the positions they hold. Listed pages trade places among themselves, while siblings that
 * are not listed keep their positions.
 */
#include "store/pages/place_pages.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "store/pages/page_labels.h"
#include "store/pages/page_repository.h"
#include "store/sort_key/sort_key.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<void> PlacePages::call(std::optional<std::string> parentUid, std::vector<std::string> orderedUids) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, parentUid = std::move(parentUid),
                                                       orderedUids = std::move(orderedUids)](SqlSession& session) {
    const std::vector<Page> siblings = pages_.childrenOf(session, parentUid, /*includeTrashed=*/true);
    std::unordered_map<std::string, const Page*> byUid;
    for (const Page& p : siblings) byUid.emplace(p.uid, &p);
    std::deque<const Page*> queue;
    std::unordered_set<std::string> listed;
    // Uids that are not children of this parent are ignored, and a repeated uid counts at its
    // first place only.
    for (const std::string& uid : orderedUids) {
      const auto it = byUid.find(uid);
      if (it != byUid.end() && listed.insert(uid).second) queue.push_back(it->second);
    }
    const std::vector<std::string> keys = SortKey::spread(static_cast<int>(siblings.size()));
    std::vector<Page> changed;
    // With siblings a, b, c, d and the order d, b, the slots of b and d are refilled from the
    // queue, which gives a, d, c, b. The queue holds one page per listed slot, so it is not empty
    // when a slot asks for one.
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      const Page* slot = &siblings[i];
      if (listed.contains(slot->uid)) {
        slot = queue.front();
        queue.pop_front();
      }
      if (slot->sortKey != keys[i]) changed.push_back(slot->copyWith({.sortKey = keys[i]}));
    }
    pages_.saveAll(session, changed);
  });
}

}  // namespace vellumo
