// GraphBuilder: turns what the store read into the graph the map shows,
// either the neighbourhood of one page or the whole workspace under the
// map filters. Pure functions; time proportional to pages plus links plus
// the sort of the node set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// The builder's uids are views of the source's texts, which outlive every
// step of a build: no uid is copied until the graph is made.
using UidView = std::string_view;

// Uids in the order they joined, with constant-time membership.
class OrderedUidSet {
 public:
  bool insert(UidView uid);
  bool contains(UidView uid) const { return index_.contains(uid); }
  const std::vector<UidView>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  void reserve(std::size_t n) {
    items_.reserve(n);
    index_.reserve(n);
  }

 private:
  std::vector<UidView> items_;
  std::unordered_map<UidView, std::size_t> index_;
};

class GraphBuilder {
 public:
  static constexpr int kLocalCap = 300;
  static constexpr int kWholeCap = 2000;

  using PagesByUid = std::unordered_map<UidView, const GraphPage*>;
  using Counts = std::unordered_map<UidView, int>;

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

  // What the order of the node list looks at, gathered once per node.
  struct NodeKey {
    UidView uid;
    bool focus = false;
    int depth = 0;
    int degree = 0;
    GraphTime editedAt{};
  };
  // The order of the node list: focus, depth, degree (more first), edit
  // time (later first), uid. A total order.
  static bool compareNodes(const NodeKey& a, const NodeKey& b);

  static PagesByUid pagesByUid(const GraphSource& source);
};

}  // namespace vellumo
