// The sidebar's rows arranged for the tree view, rebuilt in one pass on
// every build: the top-level items, the children of each parent (both in
// row order), and every item by uid. An item whose parent is not among the
// rows is reachable only by uid. The keys are the rows' own uids, not copies.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/pages/page_tree_query.h"

namespace vellumo {

struct SidebarTreeIndex {
  std::vector<const PageTreeItem*> roots;
  std::unordered_map<std::string_view, std::vector<const PageTreeItem*>> childrenByParent;
  std::unordered_map<std::string_view, const PageTreeItem*> byUid;

  // Points into `rows`, which must outlive the index.
  static SidebarTreeIndex build(const std::vector<PageTreeItem>& rows);

  const std::vector<const PageTreeItem*>& childrenOf(const std::string& uid) const;
  const PageTreeItem* find(const std::string& uid) const;
  // How many rows the tree shows below `uid` with `expanded` open: its
  // children, theirs when open, and so on, each page once however the
  // stored parents run.
  std::int64_t shownBelow(const std::string& uid, const std::set<std::string>& expanded) const;
};

}  // namespace vellumo
