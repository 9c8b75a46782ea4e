// GraphBuilder: turns what the store read into the graph the map shows,
// either the neighbourhood of one page or the whole workspace under the
// map filters. Pure functions; time proportional to pages plus links plus
// the sort of the node set.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/graph_data.h"

namespace vellumo {

struct PendingEdge {
  std::string fromUid;
  std::string toUid;
  GraphEdgeKind kind = GraphEdgeKind::link;

  bool operator==(const PendingEdge&) const = default;
};

// Uids in the order they joined, with constant-time membership.
class OrderedUidSet {
 public:
  bool insert(const std::string& uid);
  bool contains(const std::string& uid) const { return index_.contains(uid); }
  const std::vector<std::string>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<std::string> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

class GraphBuilder {
 public:
  static constexpr int kLocalCap = 300;
  static constexpr int kWholeCap = 2000;

  using PagesByUid = std::unordered_map<std::string, const GraphPage*>;
  using Counts = std::unordered_map<std::string, int>;

  static GraphData local(const GraphSource& source, const std::string& focusUid, int depth, const MapFilters& filters);
  static GraphData whole(const GraphSource& source, const MapFilters& filters, GraphTime now);

  // Per target uid, the live pages linking to it.
  static Counts inboundCounts(const GraphSource& source, const PagesByUid& pages);
  // At most one edge per pair of pages: links before relations before
  // the parent edge.
  static std::vector<PendingEdge> collectEdges(const GraphSource& source, const PagesByUid& pages,
                                               const OrderedUidSet& nodes, const MapFilters& filters,
                                               bool includeLinks);
  static GraphData build(const PagesByUid& pages, const OrderedUidSet& nodes, const std::vector<PendingEdge>& pending,
                         const Counts& inbound, int cap, const Counts* depths,
                         const std::optional<std::string>& focusUid);

  // The order of the node list: focus, depth, degree (more first), edit
  // time (later first), uid. A total order.
  struct CompareNodes {
    const PagesByUid& pages;
    const Counts& degrees;
    const Counts* depths;
    const std::optional<std::string>& focusUid;
    bool operator()(const std::string& a, const std::string& b) const;
  };

  static PagesByUid pagesByUid(const GraphSource& source);
};

}  // namespace vellumo
