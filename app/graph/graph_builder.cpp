#include "graph/graph_builder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_set>

namespace vellumo {

namespace {

constexpr long long kMicrosPerDay = 86'400'000'000LL;

int countOf(const GraphBuilder::Counts& counts, UidView uid) {
  const auto it = counts.find(uid);
  return it == counts.end() ? 0 : it->second;
}

// Undirected neighbours of a page, in the order they were first met.
using Adjacency = std::unordered_map<UidView, OrderedUidSet>;

void connect(Adjacency& adjacency, const GraphBuilder::PagesByUid& pages, UidView a, UidView b) {
  if (a == b || !pages.contains(a) || !pages.contains(b)) return;
  adjacency[a].insert(b);
  adjacency[b].insert(a);
}

}  // namespace

bool OrderedUidSet::insert(UidView uid) {
  if (!index_.emplace(uid, items_.size()).second) return false;
  items_.push_back(uid);
  return true;
}

GraphBuilder::PagesByUid GraphBuilder::pagesByUid(const GraphSource& source) {
  PagesByUid pages;
  pages.reserve(source.pages.size());
  for (const GraphPage& page : source.pages) pages.emplace(page.uid, &page);
  return pages;
}

GraphBuilder::Counts GraphBuilder::inboundCounts(const GraphSource& source, const PagesByUid& pages) {
  Counts counts;
  counts.reserve(pages.size());
  for (const auto& [from, to] : source.links) {
    if (pages.contains(from)) ++counts[to];
  }
  return counts;
}

GraphData GraphBuilder::local(const GraphSource& source, const std::string& focusUid, int depth,
                              const MapFilters& filters) {
  const PagesByUid pages = pagesByUid(source);
  if (!pages.contains(focusUid)) return {};
  const Counts inbound = inboundCounts(source, pages);

  Adjacency adjacency;
  for (const auto& [a, b] : source.links) connect(adjacency, pages, a, b);
  for (const auto& [a, b] : source.relationLinks) connect(adjacency, pages, a, b);
  if (filters.hierarchy) {
    for (const GraphPage& page : source.pages) {
      if (page.parentUid) connect(adjacency, pages, page.uid, *page.parentUid);
    }
  }

  // The focus as the source spells it, so every view points into it.
  const UidView focus = pages.at(focusUid)->uid;
  Counts depths{{focus, 0}};
  OrderedUidSet nodes;
  nodes.insert(focus);
  std::deque<UidView> queue{focus};
  while (!queue.empty()) {
    const UidView uid = queue.front();
    queue.pop_front();
    const int d = depths.at(uid);
    if (d >= depth) continue;
    const auto around = adjacency.find(uid);
    if (around == adjacency.end()) continue;
    for (const UidView next : around->second.items()) {
      if (!depths.emplace(next, d + 1).second) continue;
      nodes.insert(next);
      queue.push_back(next);
    }
  }

  MapFilters edgeFilters = filters;
  edgeFilters.relations = true;
  const std::vector<PendingEdge> pending = collectEdges(source, pages, nodes, edgeFilters, true);
  return build(pages, nodes, pending, inbound, kLocalCap, &depths, focusUid);
}

GraphData GraphBuilder::whole(const GraphSource& source, const MapFilters& filters, GraphTime now) {
  const PagesByUid pages = pagesByUid(source);
  const Counts inbound = inboundCounts(source, pages);

  std::unordered_set<UidView> linked;
  linked.reserve(pages.size());
  for (const auto& [from, to] : source.links) {
    if (pages.contains(from) && pages.contains(to)) {
      linked.insert(from);
      linked.insert(to);
    }
  }
  std::optional<GraphTime> cutoff;
  if (filters.editedWithinDays) {
    cutoff = now - std::chrono::microseconds(static_cast<long long>(*filters.editedWithinDays) * kMicrosPerDay);
  }

  OrderedUidSet retained;
  retained.reserve(source.pages.size());
  for (const GraphPage& page : source.pages) {
    if (page.kind == GraphNodeKind::entry && !filters.entries && !filters.collectionUid) continue;
    if (cutoff && page.editedAt < *cutoff) continue;
    if (filters.unconnected && linked.contains(page.uid)) continue;
    retained.insert(page.uid);
  }

  OrderedUidSet chosen;
  const OrderedUidSet* nodes = &retained;
  if (filters.collectionUid) {
    const std::string& collection = *filters.collectionUid;
    std::unordered_set<UidView> members;
    for (const UidView uid : retained.items()) {
      const GraphPage& page = *pages.at(uid);
      if (uid == collection || page.collectionUid == collection) {
        members.insert(uid);
        chosen.insert(uid);
      }
    }
    for (const auto& [from, to] : source.links) {
      if (members.contains(from) && retained.contains(to)) chosen.insert(to);
      if (members.contains(to) && retained.contains(from)) chosen.insert(from);
    }
    nodes = &chosen;
  }

  const std::vector<PendingEdge> pending = collectEdges(source, pages, *nodes, filters, !filters.unconnected);
  return build(pages, *nodes, pending, inbound, kWholeCap, nullptr, std::nullopt);
}

std::vector<PendingEdge> GraphBuilder::collectEdges(const GraphSource& source, const PagesByUid& pages,
                                                    const OrderedUidSet& nodes, const MapFilters& filters,
                                                    bool includeLinks) {
  // Unordered pairs by the positions their ends joined the node set.
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(source.links.size() + source.relationLinks.size());
  std::vector<PendingEdge> edges;
  std::unordered_map<UidView, std::uint32_t> position;
  position.reserve(nodes.size());
  for (const UidView uid : nodes.items()) position.emplace(uid, static_cast<std::uint32_t>(position.size()));
  const auto add = [&](UidView a, UidView b, GraphEdgeKind kind) {
    if (a == b) return;
    const auto pa = position.find(a);
    const auto pb = position.find(b);
    if (pa == position.end() || pb == position.end()) return;
    const std::uint64_t low = std::min(pa->second, pb->second);
    const std::uint64_t high = std::max(pa->second, pb->second);
    if (!seen.insert(low << 32 | high).second) return;
    edges.push_back({std::string(a), std::string(b), kind});
  };
  if (includeLinks) {
    for (const auto& [from, to] : source.links) add(from, to, GraphEdgeKind::link);
  }
  if (filters.relations) {
    for (const auto& [from, to] : source.relationLinks) add(from, to, GraphEdgeKind::relation);
  }
  if (filters.hierarchy) {
    for (const UidView uid : nodes.items()) {
      const auto page = pages.find(uid);
      if (page != pages.end() && page->second->parentUid) add(uid, *page->second->parentUid, GraphEdgeKind::hierarchy);
    }
  }
  return edges;
}

bool GraphBuilder::compareNodes(const NodeKey& a, const NodeKey& b) {
  if (a.focus != b.focus) return a.focus;
  if (a.depth != b.depth) return a.depth < b.depth;
  if (a.degree != b.degree) return a.degree > b.degree;
  if (a.editedAt != b.editedAt) return a.editedAt > b.editedAt;
  return a.uid < b.uid;
}

GraphData GraphBuilder::build(const PagesByUid& pages, const OrderedUidSet& nodes,
                              const std::vector<PendingEdge>& pending, const Counts& inbound, int cap,
                              const Counts* depths, const std::optional<std::string>& focusUid) {
  Counts provisional;
  provisional.reserve(nodes.size());
  for (const PendingEdge& edge : pending) {
    ++provisional[edge.fromUid];
    ++provisional[edge.toUid];
  }
  std::vector<NodeKey> keys;
  keys.reserve(nodes.size());
  for (const UidView uid : nodes.items()) {
    keys.push_back({uid, focusUid && uid == *focusUid, depths ? countOf(*depths, uid) : 0, countOf(provisional, uid),
                    pages.at(uid)->editedAt});
  }
  std::sort(keys.begin(), keys.end(), compareNodes);

  GraphData data;
  data.truncated = keys.size() > static_cast<std::size_t>(cap);
  if (data.truncated) keys.resize(static_cast<std::size_t>(cap));
  std::vector<UidView> order;
  order.reserve(keys.size());
  for (const NodeKey& key : keys) order.push_back(key.uid);

  std::unordered_map<UidView, int> index;
  index.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) index.emplace(order[i], static_cast<int>(i));

  std::vector<int> degrees(order.size(), 0);
  for (const PendingEdge& edge : pending) {
    const auto from = index.find(edge.fromUid);
    const auto to = index.find(edge.toUid);
    if (from == index.end() || to == index.end()) continue;
    data.edges.push_back({from->second, to->second, edge.kind});
    ++degrees[static_cast<std::size_t>(from->second)];
    ++degrees[static_cast<std::size_t>(to->second)];
  }
  data.nodes.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    data.nodes.push_back({*pages.at(order[i]), countOf(inbound, order[i]), degrees[i]});
  }
  if (focusUid) {
    const auto focus = index.find(*focusUid);
    if (focus != index.end()) data.focusIndex = focus->second;
  }
  return data;
}

}  // namespace vellumo
