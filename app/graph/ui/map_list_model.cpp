/*
 * Turns a graph into a flat list of rows and moves a cursor over it. setData() derives neighbours_
 * and order_ from the graph, and rebuildRows() derives rows_ from these and expanded_. So a change
 * to expanded_ must be followed by a rebuild, and then by putting the cursor right, as row indices
 * shift. Row heights are summed from the top whenever a position is asked for.
 */
#include "graph/ui/map_list_model.h"

#include <QString>

#include <algorithm>

namespace vellumo {

void MapListModel::setData(SharedGraphData data) {
  data_ = std::move(data);
  const std::size_t n = data_ ? data_->nodes.size() : 0;
  neighbours_.assign(n, {});
  if (data_) {
    std::vector<std::set<int>> seen(n);
    const auto add = [&](int a, int b) {
      // Edges that point outside the nodes or back to their own node are dropped. Links count both
      // ways and once per pair: edges 2→5 and 5→2 leave 5 once in the list of 2, and 2 once in
      // that of 5.
      if (a < 0 || b < 0 || std::size_t(a) >= n || std::size_t(b) >= n || a == b) return;
      if (seen[std::size_t(a)].insert(b).second) neighbours_[std::size_t(a)].push_back(b);
    };
    for (const GraphEdge& edge : data_->edges) {
      add(edge.from, edge.to);
      add(edge.to, edge.from);
    }
  }
  std::vector<std::u16string> keys(n);
  // The lower-cased titles are made once here, not at each comparison of the sort.
  for (std::size_t i = 0; i < n; ++i) keys[i] = QString::fromStdString(data_->nodes[i].page.title).toLower().toStdU16String();
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = int(i);
  // Edges 0→1 and 1→2 with titles "Beta", "Zeta", "Alpha" give neighbour counts 1, 2, 1 and so the
  // order 1, 2, 0. Full ties keep the graph's node order.
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    const std::size_t na = neighbours_[std::size_t(a)].size(), nb = neighbours_[std::size_t(b)].size();
    if (na != nb) return na > nb;
    return keys[std::size_t(a)] < keys[std::size_t(b)];
  });
  // Both refer to the old graph's nodes and rows, so they are reset before the rows are built.
  expanded_.clear();
  cursor_ = 0;
  rebuildRows();
}

void MapListModel::rebuildRows() {
  rows_.clear();
  for (int node : order_) {
    rows_.push_back({node, std::nullopt});
    if (!expanded_.contains(node)) continue;
    for (int neighbour : neighbours_[std::size_t(node)]) rows_.push_back({neighbour, node});
  }
}

void MapListModel::setCursor(int row) {
  cursor_ = rows_.empty() ? 0 : std::clamp(row, 0, int(rows_.size()) - 1);
}

void MapListModel::toggle(int node) {
  if (node < 0 || std::size_t(node) >= neighbours_.size() || neighbours_[std::size_t(node)].empty()) return;
  // Copied, because the rebuild replaces the rows. Node and parent together identify a row, since
  // one page can appear as a top row and under several others.
  const MapListRow current = rows_.empty() ? MapListRow{} : rows_[std::size_t(cursor_)];
  if (!expanded_.erase(node)) expanded_.insert(node);
  rebuildRows();
  // The cursor stays on its row; a child row that went moves to its parent.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i] == current) {
      cursor_ = int(i);
      return;
    }
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].parent && current.parent && rows_[i].node == *current.parent) {
      cursor_ = int(i);
      return;
    }
  }
  setCursor(cursor_);
}

bool MapListModel::press(MapListKey key, std::optional<int>* open) {
  // A list of one row or none takes no keys at all, not even Enter.
  if (rows_.size() < 2) return false;
  setCursor(cursor_);
  const MapListRow row = rows_[std::size_t(cursor_)];
  switch (key) {
    case MapListKey::down: setCursor(cursor_ + 1); return true;
    case MapListKey::up: setCursor(cursor_ - 1); return true;
    case MapListKey::home: setCursor(0); return true;
    case MapListKey::end: setCursor(int(rows_.size()) - 1); return true;
    case MapListKey::right:
      // Still true: the key belongs to the list even when there is nothing to expand, so it won't
      // scroll the area instead.
      if (row.parent || neighbours_[std::size_t(row.node)].empty()) return true;
      if (!expanded_.contains(row.node)) {
        toggle(row.node);
      } else {
        // Children directly follow their expanded node, so the next row is its first child.
        setCursor(cursor_ + 1);
      }
      return true;
    case MapListKey::left:
      if (row.parent) {
        for (int i = cursor_; i >= 0; --i) {
          if (!rows_[std::size_t(i)].parent && rows_[std::size_t(i)].node == *row.parent) {
            setCursor(i);
            break;
          }
        }
      } else if (expanded_.contains(row.node)) {
        toggle(row.node);
      }
      return true;
    case MapListKey::enter:
      if (open) *open = row.node;
      return true;
  }
  return false;
}

int MapListModel::rowTop(int row) const {
  // Row 3 below an expanded node with two children starts at 8 + 44 + 32 + 32 = 116. Passing the
  // row count gives the end of the last row, which contentHeight() relies on.
  int top = kListInset;
  for (int i = 0; i < row && std::size_t(i) < rows_.size(); ++i) top += rowHeight(i);
  return top;
}

int MapListModel::contentHeight() const { return rowTop(int(rows_.size())) + kListInset; }

int MapListModel::scrollToShow(int top, int height, int offset, int viewport) {
  if (top < offset) return top;
  // A row at 300, 44 high, with offset 0 and a viewport of 200 gives 300 + 44 - 200 + 8 = 152,
  // which leaves the inset visible below it.
  if (top + height > offset + viewport) return top + height - viewport + kListInset;
  return offset;
}

}  // namespace vellumo
