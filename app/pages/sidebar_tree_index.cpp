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
  static const std::vector<const PageTreeItem*> none;
  const auto it = childrenByParent.find(uid);
  return it == childrenByParent.end() ? none : it->second;
}

const PageTreeItem* SidebarTreeIndex::find(const std::string& uid) const {
  const auto it = byUid.find(uid);
  return it == byUid.end() ? nullptr : it->second;
}

}  // namespace vellumo
