// InspectorState: what the inspector column shows of one page.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/pages/compute_page_stats.h"
#include "store/pages/page.h"
#include "store/write/link_queries.h"

namespace vellumo {

// In this order: nothing read yet, the page is gone, the page's details.
enum class InspectorStatus { loading, notFound, ready };

struct InspectorState {
  InspectorStatus status = InspectorStatus::loading;
  std::optional<Page> page;
  std::vector<Page> ancestors;  // root first
  std::optional<PageStatistics> stats;
  std::vector<Backlink> backlinks;  // LinkQueries' order
  std::int64_t attachmentBytes = 0;
  std::optional<Page> collection;  // the collection the page is an entry of

  bool isCollection() const { return page && page->kind == PageKind::collection; }
  // The number of distinct pages among the backlinks.
  std::int64_t mentioningPages() const;
  friend bool operator==(const InspectorState&, const InspectorState&) = default;
};

}  // namespace vellumo
