// TyCommandHighlight: which palette entry is highlighted, kept steady across
// rebuilds, and what choosing an entry runs.
//
// sync() runs at the start of every build with the caller's new groups: the
// highlight stays on its entry while that entry stays choosable (wherever it
// moved), else falls to the first choosable one. "Load more" remembers the
// index the first new entry will take and highlights it once it arrives.
// No widget: the palette feeds it and paints what it says.
#pragma once
#include <QtCore/QHash>
#include <functional>
#include <optional>
#include <vector>

#include "kits/tessary/palette/ty_command_item.h"

namespace vellumo::kits {

class TyCommandHighlight {
 public:
  // The "Load more" row's id; no entry may use it.
  static const TyCommandId& loadMoreId();

  void sync(std::vector<TyCommandGroup> groups, bool hasMore, bool loadingMore);
  // +1 or -1; stops at both ends. Returns false when nothing is choosable.
  bool moveHighlight(int delta);
  // Highlights `id` when it is choosable (pointer entry). No reveal.
  bool highlight(const TyCommandId& id);

  struct Hooks {
    std::function<void()> onLoadMore;
    std::function<void()> closePalette;  // runs before a closing entry's action
  };
  // Chooses `id`: "Load more" (unless loading), or an enabled entry's action.
  void activate(const TyCommandId& id, bool alternate, const Hooks& hooks);

  const std::optional<TyCommandId>& highlightedId() const { return highlighted_; }
  std::optional<int> pendingIndex() const { return pendingIndex_; }
  bool revealPending() const { return revealPending_; }
  // Reads and clears the reveal request.
  bool takeRevealPending() { return std::exchange(revealPending_, false); }
  const std::vector<TyCommandId>& choosableIds() const { return choosable_; }
  const TyCommandItem* item(const TyCommandId& id) const;
  const std::vector<TyCommandGroup>& groups() const { return groups_; }
  bool hasMore() const { return hasMore_; }
  bool loadingMore() const { return loadingMore_; }
  // Choosable entries other than "Load more".
  int entryCount() const;

 private:
  std::vector<TyCommandGroup> groups_;
  QHash<TyCommandId, const TyCommandItem*> itemsById_;
  std::vector<TyCommandId> choosable_;
  std::optional<TyCommandId> highlighted_;
  std::optional<int> pendingIndex_;
  bool revealPending_ = false;
  bool hasMore_ = false, loadingMore_ = false;
};

}  // namespace vellumo::kits
