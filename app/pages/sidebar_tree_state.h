// What the sidebar shows: the page tree (a run of the top-level pages where
// the view is, the expanded top-level pages, and the children of every
// expanded page), the pinned and recent pages, and the sizes of the trash
// and the archive.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/pages/page.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_tree_query.h"

namespace vellumo {

// Loading until the first tree rows arrive, then ready for good; failed
// while the tree's query fails before it ever gave rows (it keeps running
// again, and its first rows make the sidebar ready).
enum class SidebarStatus { loading, ready, failed };
std::string_view sidebarStatusName(SidebarStatus status);

struct SidebarTreeState {
  SidebarStatus status = SidebarStatus::loading;
  // In query order: by sort key, then uid, levels mixed. Shared with the
  // query that read them and with the views that show them.
  PageTreeRows rows;
  std::set<std::string> expanded;
  // The run of top-level pages read: its length (0 before the load) and
  // how many come before it; and how many top-level pages there are.
  std::int64_t rootLimit = 0;
  std::int64_t rootOffset = 0;
  std::int64_t rootCount = 0;
  std::vector<Page> pinned;
  std::vector<RecentPage> recent;
  std::int64_t trashCount = 0;
  std::int64_t archivedCount = 0;

  friend bool operator==(const SidebarTreeState&, const SidebarTreeState&) = default;
};

}  // namespace vellumo
