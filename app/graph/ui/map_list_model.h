// MapListModel: the map as a keyboard-navigable list. Each node is a top
// row (most neighbours first, then by lower-cased title); an expanded node
// is followed by one child row per neighbour. The cursor moves with the
// arrow keys, Home and End; Right expands and then steps into the
// children, Left steps back to the parent and collapses; Enter opens the
// row's page. No widget: MapListView draws it.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "graph/graph_data.h"

namespace vellumo {

struct MapListRow {
  int node = 0;
  std::optional<int> parent;  // set on a child row: the expanded node
  bool operator==(const MapListRow&) const = default;
};

enum class MapListKey { up, down, home, end, left, right, enter };

class MapListModel {
 public:
  static constexpr int kTopRowHeight = 44;
  static constexpr int kChildRowHeight = 32;
  static constexpr int kListInset = 8;

  // New data collapses everything and puts the cursor on the first row.
  void setData(SharedGraphData data);
  const SharedGraphData& data() const { return data_; }

  const std::vector<int>& neighbours(int node) const { return neighbours_[std::size_t(node)]; }
  const std::vector<int>& order() const { return order_; }
  const std::vector<MapListRow>& rows() const { return rows_; }
  int cursor() const { return cursor_; }
  void setCursor(int row);
  bool expanded(int node) const { return expanded_.contains(node); }
  void toggle(int node);

  // What a key does: false when it is not the list's (it passes on). An
  // Enter reports the node to open in `open`.
  bool press(MapListKey key, std::optional<int>* open = nullptr);

  // The top of a row (from the list's top) and its height.
  int rowTop(int row) const;
  int rowHeight(int row) const { return rows_[std::size_t(row)].parent ? kChildRowHeight : kTopRowHeight; }
  int contentHeight() const;
  // The scroll offset that shows the row, from the current one.
  static int scrollToShow(int top, int height, int offset, int viewport);

 private:
  void rebuildRows();

  SharedGraphData data_;
  std::vector<std::vector<int>> neighbours_;
  std::vector<int> order_;
  std::set<int> expanded_;
  std::vector<MapListRow> rows_;
  int cursor_ = 0;
};

}  // namespace vellumo
