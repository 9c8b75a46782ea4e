// The tree view's rows: the owner's hierarchy flattened into the visible
// run of rows, depth-first in the owner's order, on every build.
//
// The view owns no tree data; it asks the owner through TyTreeSource. The
// walk keeps the set of items already shown, so data that is not a tree (a
// parent cycle from merged moves or a damaged file, or an item listed under
// two parents) shows each item once and the walk always ends; the item's
// repeat is skipped with everything below it.
#pragma once
#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <vector>

namespace vellumo::kits {

// Items are compared by value (the sidebar passes page uids).
using TyTreeItem = QString;

struct TyTreeRow {
  TyTreeItem item;
  int depth = 0;
  bool hasChildren = false;
  bool expanded = false;  // false whenever hasChildren is
  bool selected = false;
  bool focused = false;
  std::optional<TyTreeItem> parent;  // none for roots
  bool active = false;               // set by the row view, false here

  TyTreeRow withActive(bool a) const {
    if (a == active) return *this;
    TyTreeRow copy = *this;
    copy.active = a;
    return copy;
  }
  friend bool operator==(const TyTreeRow&, const TyTreeRow&) = default;
};

struct TyTreeSource {
  std::vector<TyTreeItem> roots;
  // Asked only for an expanded item that has children.
  std::function<std::vector<TyTreeItem>(const TyTreeItem&)> childrenOf;
  std::function<bool(const TyTreeItem&)> hasChildren;
  // Asked only when hasChildren is true.
  std::function<bool(const TyTreeItem&)> isExpanded;
};

struct TyTreeRows {
  std::vector<TyTreeRow> rows;
  QHash<TyTreeItem, int> indexOf;
  // An item came up again under another parent and was skipped.
  bool repeatSkipped = false;

  int find(const TyTreeItem& item) const { return indexOf.value(item, -1); }
  bool contains(const std::optional<TyTreeItem>& item) const { return item && indexOf.contains(*item); }

  // `expectedRows` sizes the result (the view passes its last count).
  static TyTreeRows flatten(const TyTreeSource& source, const std::optional<TyTreeItem>& selected,
                            const std::optional<TyTreeItem>& focused, std::size_t expectedRows = 0);
  // The one row Tab stops at: the focused item, else the selected one when
  // shown, else the first row; none without rows.
  std::optional<TyTreeItem> tabStop(const std::optional<TyTreeItem>& focused,
                                    const std::optional<TyTreeItem>& selected) const;
};

}  // namespace vellumo::kits
