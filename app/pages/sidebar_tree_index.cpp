/*
 * Arranges one list of tree rows into three lookups that point back at the items, and answers the
 * tree view's questions from them. build fills the lookups in row order; shownBelow then walks
 * them through find and childrenOf.
 */
#include "pages/sidebar_tree_index.h"

namespace vellumo {

SidebarTreeIndex SidebarTreeIndex::build(const std::vector<PageTreeItem>& rows) {
  SidebarTreeIndex index;
  index.byUid.reserve(rows.size());
  for (const PageTreeItem& item : rows) {
    index.byUid.emplace(item.page.uid, &item);
    if (item.page.parentUid) {
      index.childrenByParent[*item.page.parentUid].push_back(&item);
    } else {
      index.roots.push_back(&item);
    }
  }
  return index;
}

const std::vector<const PageTreeItem*>& SidebarTreeIndex::childrenOf(const std::string& uid) const {
  // One shared empty list, because the result is a reference and must stay valid after the call.
  static const std::vector<const PageTreeItem*> none;
  const auto it = childrenByParent.find(uid);
  return it == childrenByParent.end() ? none : it->second;
}

const PageTreeItem* SidebarTreeIndex::find(const std::string& uid) const {
  const auto it = byUid.find(uid);
  return it == byUid.end() ? nullptr : it->second;
}

std::int64_t SidebarTreeIndex::shownBelow(const std::string& uid, const std::set<std::string>& expanded) const {
  std::int64_t count = 0;
  // The start counts as seen, so with A and B open and each the other's parent, A gives 1: B is
  // counted, A is not.
  std::set<std::string_view> seen{uid};
  std::vector<std::string_view> open{uid};
  while (!open.empty()) {
    const std::string_view parent = open.back();
    open.pop_back();
    const PageTreeItem* item = find(std::string(parent));
    if (item == nullptr || !item->hasChildren || !expanded.contains(std::string(parent))) continue;
    for (const PageTreeItem* child : childrenOf(std::string(parent))) {
      if (!seen.insert(child->page.uid).second) continue;
      ++count;
      open.push_back(child->page.uid);
    }
  }
  return count;
}

}  // namespace vellumo
