/*
 * Keeps the pinned list through the favourite key alone: a page is pinned while it has one, and
 * the key gives its place. Pinning appends a single key, whereas reordering deals out a fresh run
 * of keys to the listed pages.
 */
#include "store/pages/pinned_pages.h"

#include <unordered_map>

#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/sort_key/sort_key.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> SetPinned::call(bool pinned, std::string pageUid) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, pinned, pageUid = std::move(pageUid)](SqlSession& session) {
    const std::optional<Page> page = pages_.byUid(session, pageUid);
    if (!page) throw PageOpException(PageOpException::kMissing);
    // Pinning a pinned page again would otherwise give it a new last key and move it to the end of
    // the list.
    if (page->favoriteKey.has_value() == pinned) return *page;
    std::optional<std::string> key;
    if (pinned) key = SortKey::between(pages_.maxFavoriteKey(session), std::nullopt);
    return pages_.save(session, page->copyWith({.favoriteKey = Set(key)}));
  });
}

QCoro::Task<void> ReorderPinnedPages::call(std::vector<std::string> orderedUids) {
  return unitOfWork_.runLabelled(page_labels::kPages, [this, orderedUids = std::move(orderedUids)](SqlSession& session) {
    std::unordered_map<std::string, Page> pinned;
    for (Page& p : pages_.byUids(session, orderedUids)) {
      if (p.favoriteKey) pinned.emplace(p.uid, std::move(p));
    }
    std::vector<Page> kept;
    // The lookup may return pages in another order than asked, so the map is read back in the
    // order of the uids; unknown and unpinned ones are not in it and fall out.
    for (const std::string& uid : distinctUids(orderedUids)) {
      if (const auto it = pinned.find(uid); it != pinned.end()) kept.push_back(it->second);
    }
    if (kept.empty()) return;
    const std::vector<std::string> keys = SortKey::spread(static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = kept[i].copyWith({.favoriteKey = Set(keys[i])});
    pages_.saveAll(session, kept);
  });
}

}  // namespace vellumo
