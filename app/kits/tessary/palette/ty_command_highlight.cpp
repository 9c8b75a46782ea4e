/*
 * Keeps the palette's highlight as an id rather than a position, so it survives regrouping and
 * reordering. sync() replaces the groups and derives the choosable ids from them, with the
 * load-more id last; moveHighlight(), highlight() and activate() then work on that data until the
 * next sync().
 */
#include "kits/tessary/palette/ty_command_highlight.h"

#include <algorithm>

namespace vellumo::kits {

const TyCommandId& TyCommandHighlight::loadMoreId() {
  // A control character keeps it apart from any text a caller uses.
  static const TyCommandId id = QStringLiteral("\x01ty-command-palette-load-more");
  return id;
}

int TyCommandHighlight::entryCount() const { return int(choosable_.size()) - (hasMore_ ? 1 : 0); }

void TyCommandHighlight::sync(std::vector<TyCommandGroup> groups, bool hasMore, bool loadingMore) {
  groups_ = std::move(groups);
  hasMore_ = hasMore;
  loadingMore_ = loadingMore;
  // The map points into groups_, so it must be refilled whenever groups_ is replaced.
  itemsById_.clear();
  choosable_.clear();
  std::size_t total = 0;
  for (const auto& g : groups_) total += g.items.size();
  itemsById_.reserve(qsizetype(total));
  choosable_.reserve(total + 1);
  for (const auto& g : groups_) {
    for (const auto& item : g.items) {
      // A later duplicate replaces an earlier one.
      itemsById_.insert(item.id, &item);
      if (item.enabled) choosable_.push_back(item.id);
    }
  }
  if (hasMore_) choosable_.push_back(loadMoreId());

  const int n = entryCount();
  // With 50 enabled entries, activate() stored 50; once loading ends with 70, position 50 is the
  // first new one. Too few entries while more remain leaves the request waiting for a later sync.
  if (pendingIndex_ && !loadingMore_ && *pendingIndex_ < n) {
    highlighted_ = choosable_[std::size_t(*pendingIndex_)];
    pendingIndex_.reset();
    revealPending_ = true;
  } else if (pendingIndex_ && !loadingMore_ && !hasMore_) {
    // The list ended without a new entry, so the request lapses.
    pendingIndex_.reset();
  }
  if (!highlighted_ || std::find(choosable_.begin(), choosable_.end(), *highlighted_) == choosable_.end()) {
    if (choosable_.empty()) highlighted_.reset();
    else highlighted_ = choosable_.front();
  }
}

bool TyCommandHighlight::moveHighlight(int delta) {
  if (choosable_.empty()) return false;
  const auto count = int(choosable_.size());
  int i = -1;
  if (highlighted_) {
    const auto it = std::find(choosable_.begin(), choosable_.end(), *highlighted_);
    if (it != choosable_.end()) i = int(it - choosable_.begin());
  }
  // With five choosable ids and no highlight, +1 gives 0 and -1 gives 4; from 4, +1 stays at 4.
  const int target = i < 0 ? (delta < 1 ? count - 1 : 0) : std::clamp(i + delta, 0, count - 1);
  highlighted_ = choosable_[std::size_t(target)];
  revealPending_ = true;
  return true;
}

bool TyCommandHighlight::highlight(const TyCommandId& id) {
  if (std::find(choosable_.begin(), choosable_.end(), id) == choosable_.end()) return false;
  highlighted_ = id;
  return true;
}

const TyCommandItem* TyCommandHighlight::item(const TyCommandId& id) const { return itemsById_.value(id, nullptr); }

void TyCommandHighlight::activate(const TyCommandId& id, bool alternate, const Hooks& hooks) {
  if (id == loadMoreId()) {
    if (!hasMore_ || loadingMore_) return;
    // Counts enabled entries without the load-more id, which is the position the next one will
    // take.
    pendingIndex_ = entryCount();
    if (hooks.onLoadMore) hooks.onLoadMore();
    return;
  }
  const TyCommandItem* found = item(id);
  if (!found || !found->enabled) return;
  // Copies: the callbacks may rebuild the palette, which replaces the items.
  const std::function<void()> action =
      alternate && found->onSelectedAlternate ? found->onSelectedAlternate : found->onSelected;
  if (found->closesPalette && hooks.closePalette) hooks.closePalette();
  if (action) action();
}

}  // namespace vellumo::kits
