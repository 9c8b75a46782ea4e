/*
 * Turns the owner's hierarchy into a flat list of rows by walking it with an explicit stack, and
 * picks the row that Tab reaches. The item-to-row hash doubles as the set of items already met
 * during the walk. Collapsed items keep their own row, but their children are not requested.
 */
#include "kits/tessary/tree/ty_tree_rows.h"

#include <algorithm>

namespace vellumo::kits {

TyTreeRows TyTreeRows::flatten(const TyTreeSource& source, const std::optional<TyTreeItem>& selected,
                               const std::optional<TyTreeItem>& focused, std::size_t expectedRows) {
  TyTreeRows out;
  struct Pending {
    TyTreeItem item;
    int depth;
    int parent;  // the parent's row, -1 for roots
  };
  std::vector<Pending> stack;
  stack.reserve(source.roots.size() + 64);
  // Pushed in reverse so that the first root is popped first; children are pushed the same way.
  // Roots A and B, with A expanded to show A1, give A, A1, B.
  for (auto it = source.roots.rbegin(); it != source.roots.rend(); ++it) stack.push_back({*it, 0, -1});
  const std::size_t expected = std::max(expectedRows, source.roots.size());
  out.rows.reserve(expected);
  out.indexOf.reserve(qsizetype(expected));
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    // One lookup: an item shown already is skipped with all below it, so
    // every item is shown at most once and the walk always ends.
    const qsizetype before = out.indexOf.size();
    // Indexing inserts a missing item, so an unchanged size means a repeat.
    int& index = out.indexOf[next.item];
    if (out.indexOf.size() == before) {
      out.repeatSkipped = true;
      continue;
    }
    index = int(out.rows.size());
    const bool has = source.hasChildren(next.item);
    const bool expanded = has && source.isExpanded(next.item);
    TyTreeRow& row = out.rows.emplace_back();
    row.item = std::move(next.item);
    row.depth = next.depth;
    row.hasChildren = has;
    row.expanded = expanded;
    row.selected = selected && *selected == row.item;
    row.focused = focused && *focused == row.item;
    // Parents are kept as positions because growing the vector may move its rows.
    if (next.parent >= 0) row.parent = out.rows[std::size_t(next.parent)].item;
    if (!expanded) continue;
    const int self = index;
    std::vector<TyTreeItem> children = source.childrenOf(row.item);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({std::move(*it), next.depth + 1, self});
  }
  return out;
}

std::optional<TyTreeItem> TyTreeRows::tabStop(const std::optional<TyTreeItem>& focused,
                                              const std::optional<TyTreeItem>& selected) const {
  if (contains(focused)) return focused;
  if (contains(selected)) return selected;
  if (!rows.empty()) return rows.front().item;
  return std::nullopt;
}

}  // namespace vellumo::kits
