// The state of one map view and the events that change it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "graph/graph_data.h"
#include "graph/graph_layout_service.h"

namespace vellumo {

enum class MapStatus { loading, ready, failed };

using LayoutPositions = std::shared_ptr<const std::vector<float>>;

struct GraphState {
  MapStatus status = MapStatus::loading;
  SharedGraphData data = std::make_shared<const GraphData>();
  // The latest layout positions, two floats per node; none before a frame.
  LayoutPositions positions;
  bool layoutDone = false;
  MapFilters filters;
  int depth = 1;
  bool listMode = false;
  std::optional<int> selected;
  std::optional<int> focusIndex;
  std::vector<GraphPage> collections;

  bool operator==(const GraphState& other) const;
};

struct GraphLoadRequested {
  bool animate = true;
};
struct MapFiltersChanged {
  MapFilters filters;
};
struct GraphDepthChanged {
  int depth = 1;
};
struct MapListToggled {};
struct MapNodeSelected {
  std::optional<int> index;
};
struct LayoutFrameReceived {
  LayoutFrame frame;
  int generation = 0;
};
struct LayoutFailed {
  int generation = 0;
};

}  // namespace vellumo
