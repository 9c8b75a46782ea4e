// GraphBuilder: turns what the store read into the graph the map shows,
// either the neighbourhood of one page or the whole workspace under the
// map filters. Pure functions over the source's page positions: flat
// arrays instead of maps keyed by uid, in time proportional to pages plus
// links plus the ordering of the kept nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/graph_data.h"

namespace vellumo {

// An edge before the nodes get their indices: its pages by their positions
// in the source.
struct PendingEdge {
  std::int32_t from = 0;
  std::int32_t to = 0;
  GraphEdgeKind kind = GraphEdgeKind::link;

  bool operator==(const PendingEdge&) const = default;
};

// Pages of the source in the order they joined, with constant-time
// membership.
class PageSet {
 public:
  explicit PageSet(std::int32_t pageCount) : member_(static_cast<std::size_t>(pageCount), 0) {}
  bool insert(std::int32_t page);
  bool contains(std::int32_t page) const { return member_[static_cast<std::size_t>(page)] != 0; }
  const std::vector<std::int32_t>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<std::int32_t> items_;
  std::vector<char> member_;
};

class GraphBuilder {
 public:
  static constexpr int kLocalCap = 300;
  static constexpr int kWholeCap = 2000;

  // One value per page of the source, by position.
  using Counts = std::vector<int>;

  static GraphData local(const GraphSource& source, const std::string& focusUid, int depth, const MapFilters& filters);
  static GraphData whole(const GraphSource& source, const MapFilters& filters, GraphTime now);

  // Per page, the live pages linking to it.
  static Counts inboundCounts(const GraphSource& source);
  // At most one edge per pair of pages: links before relations before
  // the parent edge.
  static std::vector<PendingEdge> collectEdges(const GraphSource& source, const PageSet& nodes,
                                               const MapFilters& filters, bool includeLinks);
  // `depths`: per page, its distance from the focus (local graphs only).
  static GraphData build(const GraphSource& source, const PageSet& nodes, const std::vector<PendingEdge>& pending,
                         const Counts& inbound, int cap, const Counts* depths, std::int32_t focus);

  // What the order of the node list looks at, gathered once per node.
  struct NodeKey {
    std::int32_t page = 0;
    std::string_view uid;
    bool focus = false;
    int depth = 0;
    int degree = 0;
    GraphTime editedAt{};
  };
  // The order of the node list: focus, depth, degree (more first), edit
  // time (later first), uid. A total order.
  static bool compareNodes(const NodeKey& a, const NodeKey& b);
};

}  // namespace vellumo
