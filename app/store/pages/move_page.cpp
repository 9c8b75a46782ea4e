/*
 * Moves a page to a new parent and sort key and carries archive state along its subtree. The
 * public entry wraps write in one labelled unit of work; write loads the page and its new parent,
 * throws before anything is saved when a rule fails, asks keyFor for the key, and hands the page
 * with its changed descendants to a single saveAll. Both steps use the session of that unit.
 */
#include "store/pages/move_page.h"

#include <algorithm>

#include "log/diagnostic_log.h"

#include "store/pages/page_labels.h"
#include "store/write/page_op_exception.h"
#include "store/pages/page_repository.h"
#include "store/sort_key/sort_key.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<Page> MovePage::call(MoveTarget target) {
  return unitOfWork_.runLabelled(page_labels::kPages,
                                 [this, target = std::move(target)](SqlSession& session) { return write(session, target); });
}

std::string MovePage::keyFor(SqlSession& session, const MoveTarget& target) const {
  // A given key is returned as it is: no sibling is read and its validity is not checked.
  if (target.sortKey) return *target.sortKey;
  // Trashed siblings still hold keys, so they count as neighbours. The moved page is then dropped
  // from the list, or its old key could bound its new one.
  std::vector<Page> siblings = pages_.childrenOf(session, target.newParentUid, /*includeTrashed=*/true);
  std::erase_if(siblings, [&](const Page& p) { return p.uid == target.pageUid; });
  // The new key goes after sibling `cut - 1` and before sibling `cut`. Its
  // bounds are the nearest valid keys on either side: a damaged stored key
  // keeps ordering its own page but never bounds a new one.
  std::size_t cut = 0;
  if (target.atEnd) {
    cut = siblings.size();
  } else if (target.afterUid) {
    const auto after = std::find_if(siblings.begin(), siblings.end(),
                                    [&](const Page& p) { return p.uid == *target.afterUid; });
    // An afterUid that is not among the siblings, the moved page's own uid included, leaves cut at
    // 0, so the page goes first.
    if (after != siblings.end()) cut = static_cast<std::size_t>(after - siblings.begin()) + 1;
  }
  // Positions rather than copies of the keys: GCC 12 misreads optional
  // texts built in loops as uninitialised.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t lower = kNone;
  std::size_t upper = kNone;
  bool damaged = false;
  // The test runs before the decrement, so i goes from cut - 1 down to 0, and a cut of 0 skips the
  // loop. With keys valid, damaged, valid and cut 2, index 1 is passed over: lower becomes 0 and
  // upper 2.
  for (std::size_t i = cut; i-- > 0 && lower == kNone;) {
    if (SortKey::isValid(siblings[i].sortKey)) lower = i;
    else damaged = true;
  }
  for (std::size_t i = cut; i < siblings.size() && upper == kNone; ++i) {
    if (SortKey::isValid(siblings[i].sortKey)) upper = i;
    else damaged = true;
  }
  if (damaged) DiagnosticLog::warn("store", "unreadable_sort_key");
  // These views point into siblings, which must stay unchanged until between has returned.
  std::optional<std::string_view> lowerKey;
  std::optional<std::string_view> upperKey;
  if (lower != kNone) lowerKey = siblings[lower].sortKey;
  if (upper != kNone) upperKey = siblings[upper].sortKey;
  // Keys written by other devices can collide; dropping the upper bound
  // still places the page after `lower`.
  if (lowerKey && upperKey && !(*lowerKey < *upperKey)) upperKey.reset();
  return SortKey::between(lowerKey, upperKey);
}

Page MovePage::write(SqlSession& session, const MoveTarget& target) const {
  const std::optional<Page> page = pages_.byUid(session, target.pageUid);
  if (!page) throw PageOpException(PageOpException::kMissing);
  std::optional<Page> parent;
  std::vector<std::string> subtree;
  if (target.newParentUid) {
    if (*target.newParentUid == page->uid) throw PageOpException(PageOpException::kIntoItself);
    subtree = pages_.subtreeOf(session, page->uid);
    if (std::find(subtree.begin(), subtree.end(), *target.newParentUid) != subtree.end()) {
      throw PageOpException(PageOpException::kIntoItself);
    }
    parent = pages_.byUid(session, *target.newParentUid);
    if (!parent || parent->isTrashed()) throw PageOpException(PageOpException::kParentMissing);
    // A collection takes only pages that already belong to it: an entry can be reordered there,
    // but a plain page cannot become an entry by being moved.
    if (parent->isCollection() && page->collectionUid != parent->uid) {
      throw PageOpException(PageOpException::kIntoCollection);
    }
  }
  // A move to the top level is refused here too, because an empty newParentUid differs from a set
  // collectionUid.
  if (page->collectionUid && target.newParentUid != page->collectionUid) throw PageOpException(PageOpException::kEntry);

  Page moved = page->copyWith({.sortKey = keyFor(session, target), .parentUid = target.newParentUid});
  std::vector<Page> changed;
  const bool parentArchived = parent && parent->isArchived();
  if (parentArchived && !page->isArchived()) {
    moved = moved.copyWith({.archivedAt = parent->archivedAt, .archiveRootUid = parent->archiveRootUid});
    if (subtree.empty()) subtree = pages_.subtreeOf(session, page->uid);
    for (const Page& d : pages_.byUids(session, subtree)) {
      // Descendants archived earlier keep their own time and root. The page itself is skipped
      // because moved already stands for it, and a second copy would be saved as well.
      if (d.uid == page->uid || d.isArchived()) continue;
      changed.push_back(d.copyWith({.archivedAt = parent->archivedAt, .archiveRootUid = parent->archiveRootUid}));
    }
  } else if (!parentArchived && page->isArchived() && page->archiveRootUid != page->uid) {
    const std::optional<std::string> formerRoot = page->archiveRootUid;
    moved = moved.copyWith({.archivedAt = Set<Page::Time>(std::nullopt), .archiveRootUid = Set<std::string>(std::nullopt)});
    // A move to the top level has skipped the descendant check, so the subtree has not been read
    // yet.
    if (subtree.empty()) subtree = pages_.subtreeOf(session, page->uid);
    for (const Page& d : pages_.byUids(session, subtree)) {
      if (d.uid == page->uid || d.archiveRootUid != formerRoot) continue;
      changed.push_back(d.copyWith({.archivedAt = Set<Page::Time>(std::nullopt),
                                    .archiveRootUid = Set<std::string>(std::nullopt)}));
    }
  }
  // The moved page goes first because the front of what saveAll returns is the answer.
  changed.insert(changed.begin(), moved);
  return pages_.saveAll(session, changed).front();
}

}  // namespace vellumo
