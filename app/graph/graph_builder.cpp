#include "graph/graph_builder.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace vellumo {

namespace {

constexpr long long kMicrosPerDay = 86'400'000'000LL;

int countOf(const GraphBuilder::Counts& counts, const std::string& uid) {
  const auto it = counts.find(uid);
  return it == counts.end() ? 0 : it->second;
}

// Undirected neighbours of a page, in the order they were first met.
using Adjacency = std::unordered_map<std::string, OrderedUidSet>;

void connect(Adjacency& adjacency, const GraphBuilder::PagesByUid& pages, const std::string& a, const std::string& b) {
  if (a == b || !pages.contains(a) || !pages.contains(b)) return;
  adjacency[a].insert(b);
  adjacency[b].insert(a);
}

}  // namespace

bool OrderedUidSet::insert(const std::string& uid) {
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

  Counts depths{{focusUid, 0}};
  OrderedUidSet nodes;
  nodes.insert(focusUid);
  std::deque<std::string> queue{focusUid};
  while (!queue.empty()) {
    const std::string uid = std::move(queue.front());
    queue.pop_front();
    const int d = depths.at(uid);
    if (d >= depth) continue;
    const auto around = adjacency.find(uid);
    if (around == adjacency.end()) continue;
    for (const std::string& next : around->second.items()) {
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

  std::unordered_set<std::string> linked;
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
    std::unordered_set<std::string> members;
    for (const std::string& uid : retained.items()) {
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
  std::unordered_set<std::string> seen;
  std::vector<PendingEdge> edges;
  const auto add = [&](const std::string& a, const std::string& b, GraphEdgeKind kind) {
    if (a == b || !nodes.contains(a) || !nodes.contains(b)) return;
    // The unordered pair as one key; uids never hold a NUL.
    std::string key = a < b ? a : b;
    key += '\0';
    key += a < b ? b : a;
    if (!seen.insert(std::move(key)).second) return;
    edges.push_back({a, b, kind});
  };
  if (includeLinks) {
    for (const auto& [from, to] : source.links) add(from, to, GraphEdgeKind::link);
  }
  if (filters.relations) {
    for (const auto& [from, to] : source.relationLinks) add(from, to, GraphEdgeKind::relation);
  }
  if (filters.hierarchy) {
    for (const std::string& uid : nodes.items()) {
      const auto page = pages.find(uid);
      if (page != pages.end() && page->second->parentUid) add(uid, *page->second->parentUid, GraphEdgeKind::hierarchy);
    }
  }
  return edges;
}

bool GraphBuilder::CompareNodes::operator()(const std::string& a, const std::string& b) const {
  if (a == b) return false;
  if (focusUid) {
    if (a == *focusUid) return true;
    if (b == *focusUid) return false;
  }
  if (depths) {
    const int da = countOf(*depths, a);
    const int db = countOf(*depths, b);
    if (da != db) return da < db;
  }
  const int ga = countOf(degrees, a);
  const int gb = countOf(degrees, b);
  if (ga != gb) return ga > gb;
  const GraphTime ea = pages.at(a)->editedAt;
  const GraphTime eb = pages.at(b)->editedAt;
  if (ea != eb) return ea > eb;
  return a < b;
}

GraphData GraphBuilder::build(const PagesByUid& pages, const OrderedUidSet& nodes,
                              const std::vector<PendingEdge>& pending, const Counts& inbound, int cap,
                              const Counts* depths, const std::optional<std::string>& focusUid) {
  Counts provisional;
  for (const PendingEdge& edge : pending) {
    ++provisional[edge.fromUid];
    ++provisional[edge.toUid];
  }
  std::vector<std::string> order = nodes.items();
  std::sort(order.begin(), order.end(), CompareNodes{pages, provisional, depths, focusUid});

  GraphData data;
  data.truncated = order.size() > static_cast<std::size_t>(cap);
  if (data.truncated) order.resize(static_cast<std::size_t>(cap));

  std::unordered_map<std::string, int> index;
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
