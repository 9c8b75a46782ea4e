// What the map reads from the store: every live page as the graph sees it,
// the distinct page links and the distinct relation links. Plain values,
// filled by the store's read and turned into a graph by GraphBuilder.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

enum class GraphNodeKind { page, collection, entry };

using GraphTime = std::chrono::sys_time<std::chrono::microseconds>;

struct GraphPage {
  std::string uid;
  std::string title;
  std::optional<std::string> icon;
  GraphNodeKind kind = GraphNodeKind::page;
  std::optional<std::string> parentUid;
  std::optional<std::string> collectionUid;
  GraphTime editedAt{};

  bool operator==(const GraphPage&) const = default;
};

// (source, target) of a page link, (from, to) of a relation link.
using GraphPair = std::pair<std::string, std::string>;

struct GraphSource {
  std::vector<GraphPage> pages;  // in the order the store returned them
  std::vector<GraphPair> links;
  std::vector<GraphPair> relationLinks;

  bool operator==(const GraphSource&) const = default;
};

// The stored edit time (epoch milliseconds) as the graph's timestamp.
// Throws std::range_error beyond the range a timestamp can hold.
GraphTime graphTimeFromMs(long long ms);

}  // namespace vellumo
