// The graph the map shows: an ordered, capped list of nodes and the edges
// between them by node index, and the filters of the whole map.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/graph/graph_source.h"

namespace vellumo {

enum class GraphEdgeKind { hierarchy, link, relation };

struct GraphNode {
  GraphPage page;
  // Distinct live pages linking here, over all links, in the graph or not.
  int inbound = 0;
  // Edges of this graph touching the node.
  int degree = 0;

  bool operator==(const GraphNode&) const = default;
};

struct GraphEdge {
  int from = 0;
  int to = 0;
  GraphEdgeKind kind = GraphEdgeKind::link;

  bool operator==(const GraphEdge&) const = default;
};

struct GraphData {
  std::vector<GraphNode> nodes;
  std::vector<GraphEdge> edges;
  bool truncated = false;
  std::optional<int> focusIndex;

  bool operator==(const GraphData&) const = default;
};

// Read-only and shared by the state, the layout request and the views.
using SharedGraphData = std::shared_ptr<const GraphData>;

struct MapFilters {
  bool entries = false;
  bool relations = false;
  bool hierarchy = false;
  bool unconnected = false;
  std::optional<std::string> collectionUid;
  std::optional<int> editedWithinDays;

  bool operator==(const MapFilters&) const = default;
  bool isDefault() const { return *this == MapFilters{}; }

  // New values for the flags given; a producer's result (none included)
  // replaces its field, a missing producer leaves the field as it is.
  struct Changes {
    std::optional<bool> entries;
    std::optional<bool> relations;
    std::optional<bool> hierarchy;
    std::optional<bool> unconnected;
    std::function<std::optional<std::string>()> collectionUid;
    std::function<std::optional<int>()> editedWithinDays;
  };
  MapFilters copyWith(const Changes& changes) const;
};

}  // namespace vellumo
