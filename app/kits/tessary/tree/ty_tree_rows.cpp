#include "kits/tessary/tree/ty_tree_rows.h"

namespace vellumo::kits {

TyTreeRows TyTreeRows::flatten(const TyTreeSource& source, const std::optional<TyTreeItem>& selected,
                               const std::optional<TyTreeItem>& focused) {
  TyTreeRows out;
  struct Pending {
    TyTreeItem item;
    int depth;
    std::optional<TyTreeItem> parent;
  };
  std::vector<Pending> stack;
  stack.reserve(source.roots.size() + 64);
  for (auto it = source.roots.rbegin(); it != source.roots.rend(); ++it) stack.push_back({*it, 0, std::nullopt});
  out.rows.reserve(source.roots.size() * 2);
  out.indexOf.reserve(qsizetype(source.roots.size() * 2));
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    const auto seen = out.indexOf.constFind(next.item);
    if (seen != out.indexOf.constEnd()) {
      out.repeatSkipped = true;
      continue;
    }
    const bool has = source.hasChildren(next.item);
    const bool expanded = has && source.isExpanded(next.item);
    out.indexOf.insert(next.item, int(out.rows.size()));
    TyTreeRow row;
    row.item = next.item;
    row.depth = next.depth;
    row.hasChildren = has;
    row.expanded = expanded;
    row.selected = selected && *selected == next.item;
    row.focused = focused && *focused == next.item;
    row.parent = std::move(next.parent);
    out.rows.push_back(std::move(row));
    if (!expanded) continue;
    const std::vector<TyTreeItem> children = source.childrenOf(next.item);
    const TyTreeItem& parent = out.rows.back().item;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      // An item already shown is never pushed: a cycle cannot grow the stack.
      if (out.indexOf.contains(*it)) {
        out.repeatSkipped = true;
        continue;
      }
      stack.push_back({*it, next.depth + 1, parent});
    }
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
