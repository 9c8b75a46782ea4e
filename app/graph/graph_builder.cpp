/*
 * Builds the nodes and indexed edges of a map from the positions of the source's pages. The local
 * graph picks its pages by walking out from the focus, the whole one by filtering every page; both
 * then collect edges among the picked pages and hand them to build, which ranks, cuts and numbers
 * the nodes. Edges stay in page positions until that cut, since the indices do not exist before
 * it. The source must stay unchanged during a call.
 */
#include "graph/graph_builder.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace vellumo {

namespace {

constexpr long long kMicrosPerDay = 86'400'000'000LL;

std::size_t place(std::int32_t page) { return static_cast<std::size_t>(page); }

// Unordered pairs of pages already joined by an edge, as (smaller, larger)
// position packed in 64 bits; open addressing, never more than half full.
class PairSet {
 public:
  explicit PairSet(std::size_t atMost) {
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, atMost * 2));
    slots_.assign(size, kFree);
    shift_ = 64 - std::countr_zero(size);
  }
  // False when the pair is already held in either direction: (7, 3) and (3, 7) give the same key,
  // with 3 in the upper half and 7 in the lower.
  bool insert(std::int32_t a, std::int32_t b) {
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    const std::uint64_t key = low << 32 | high;
    const std::size_t mask = slots_.size() - 1;
    // Nothing is ever removed, so the first free slot on the probe path proves the key absent. The
    // loop has no other bound and relies on the spare slots.
    for (std::size_t slot = (key * 0x9E3779B97F4A7C15ULL) >> shift_;; slot = (slot + 1) & mask) {
      if (slots_[slot] == key) return false;
      if (slots_[slot] == kFree) {
        slots_[slot] = key;
        return true;
      }
    }
  }

 private:
  // Positions are at most 2^31 - 1, so a key's top bit is clear and it cannot equal this mark.
  static constexpr std::uint64_t kFree = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> slots_;
  int shift_ = 0;
};

// Undirected neighbours of every page in the order they were met, as one
// flat array with a start per page. A neighbour met twice appears twice;
// a walk that skips pages it has seen finds the same pages in the same
// order as over a set.
class Adjacency {
 public:
  // Counts first, then fills. Pairs (0, 1) and (0, 2) over three pages give the counts 0, 2, 1, 1,
  // which sum up to the starts 0, 2, 3, 4; page 0 then reads slots 0 and 1. Both passes must meet
  // the same pairs, or the fill would run past a page's share.
  explicit Adjacency(const GraphSource& source, bool hierarchy) : start_(place(source.pageCount()) + 1, 0) {
    forEachPair(source, hierarchy, [this](std::int32_t a, std::int32_t b) {
      ++start_[place(a) + 1];
      ++start_[place(b) + 1];
    });
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    neighbours_.resize(start_.back());
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    forEachPair(source, hierarchy, [&](std::int32_t a, std::int32_t b) {
      neighbours_[next[place(a)]++] = b;
      neighbours_[next[place(b)]++] = a;
    });
  }
  template <typename Visit>
  void forEach(std::int32_t page, Visit visit) const {
    for (std::size_t i = start_[place(page)]; i < start_[place(page) + 1]; ++i) visit(neighbours_[i]);
  }

 private:
  // Page links, then relation links, then with `hierarchy` each page and
  // its live parent, in the source's order.
  template <typename Each>
  static void forEachPair(const GraphSource& source, bool hierarchy, Each each) {
    for (const GraphPair& link : source.links()) each(link.from, link.to);
    for (const GraphPair& link : source.relationLinks()) each(link.from, link.to);
    if (!hierarchy) return;
    for (std::int32_t page = 0; page < source.pageCount(); ++page) {
      const std::optional<std::string_view> parent = source.parentUid(page);
      if (!parent) continue;
      const std::int32_t up = source.find(*parent);
      if (up >= 0 && up != page) each(page, up);
    }
  }

  std::vector<std::size_t> start_;
  std::vector<std::int32_t> neighbours_;
};

}  // namespace

bool PageSet::insert(std::int32_t page) {
  char& member = member_[place(page)];
  if (member) return false;
  member = 1;
  items_.push_back(page);
  return true;
}

GraphBuilder::Counts GraphBuilder::inboundCounts(const GraphSource& source) {
  // Every pair joins two live pages and comes once.
  Counts counts(place(source.pageCount()), 0);
  for (const GraphPair& link : source.links()) ++counts[place(link.to)];
  return counts;
}

// An unknown focus gives an empty graph. Page links and relation links are both followed whatever
// the filters say; hierarchy is the one filter that counts here.
GraphData GraphBuilder::local(const GraphSource& source, const std::string& focusUid, int depth,
                              const MapFilters& filters) {
  const std::int32_t focus = source.find(focusUid);
  if (focus < 0) return {};
  const Counts inbound = inboundCounts(source);
  const Adjacency adjacency(source, filters.hierarchy);

  Counts depths(place(source.pageCount()), -1);
  depths[place(focus)] = 0;
  PageSet nodes(source.pageCount());
  nodes.insert(focus);
  // Breadth first: the node set is the queue, in discovery order.
  for (std::size_t head = 0; head < nodes.size(); ++head) {
    // Copied out by index, because the inserts below may move the list's storage.
    const std::int32_t page = nodes.items()[head];
    const int d = depths[place(page)];
    // With depth 1 the focus at 0 is expanded; its neighbours at 1 join but are not.
    if (d >= depth) continue;
    adjacency.forEach(page, [&](std::int32_t next) {
      if (depths[place(next)] >= 0) return;
      depths[place(next)] = d + 1;
      nodes.insert(next);
    });
  }

  MapFilters edgeFilters = filters;
  // The walk crosses relation links regardless, so without their edges a page could stand there
  // with no visible way to the focus.
  edgeFilters.relations = true;
  const std::vector<PendingEdge> pending = collectEdges(source, nodes, edgeFilters, true);
  return build(source, nodes, pending, inbound, kLocalCap, &depths, focus);
}

GraphData GraphBuilder::whole(const GraphSource& source, const MapFilters& filters, GraphTime now) {
  const Counts inbound = inboundCounts(source);

  // Taken over all links before any filtering: a page linked only to one that is dropped below
  // still counts as connected. Relations and parents do not count.
  std::vector<char> linked(place(source.pageCount()), 0);
  for (const GraphPair& link : source.links()) {
    linked[place(link.from)] = 1;
    linked[place(link.to)] = 1;
  }
  std::optional<GraphTime> cutoff;
  if (filters.editedWithinDays) {
    cutoff = now - std::chrono::microseconds(static_cast<long long>(*filters.editedWithinDays) * kMicrosPerDay);
  }

  PageSet retained(source.pageCount());
  for (std::int32_t page = 0; page < source.pageCount(); ++page) {
    // Choosing a collection admits entries even with their flag off.
    if (source.kind(page) == GraphNodeKind::entry && !filters.entries && !filters.collectionUid) continue;
    if (cutoff && source.editedAt(page) < *cutoff) continue;
    if (filters.unconnected && linked[place(page)]) continue;
    retained.insert(page);
  }

  PageSet chosen(filters.collectionUid ? source.pageCount() : 0);
  const PageSet* nodes = &retained;
  if (filters.collectionUid) {
    const std::string_view collection = *filters.collectionUid;
    std::vector<char> members(place(source.pageCount()), 0);
    for (const std::int32_t page : retained.items()) {
      if (source.uid(page) == collection || source.collectionUid(page) == collection) {
        members[place(page)] = 1;
        chosen.insert(page);
      }
    }
    // The members are complete and no longer grow here, so this adds one step only, in either
    // direction: with member A and links A to B and B to C, B joins and C does not.
    for (const GraphPair& link : source.links()) {
      if (members[place(link.from)] && retained.contains(link.to)) chosen.insert(link.to);
      if (members[place(link.to)] && retained.contains(link.from)) chosen.insert(link.from);
    }
    nodes = &chosen;
  }

  const std::vector<PendingEdge> pending = collectEdges(source, *nodes, filters, !filters.unconnected);
  return build(source, *nodes, pending, inbound, kWholeCap, nullptr, -1);
}

std::vector<PendingEdge> GraphBuilder::collectEdges(const GraphSource& source, const PageSet& nodes,
                                                    const MapFilters& filters, bool includeLinks) {
  // An upper bound on the pairs stored, which keeps PairSet at least half free. The node count
  // covers the hierarchy pass, where each page brings at most one parent.
  std::size_t candidates = nodes.size();
  if (includeLinks) candidates += source.links().size();
  if (filters.relations) candidates += source.relationLinks().size();
  PairSet seen(candidates);
  std::vector<PendingEdge> edges;
  const auto add = [&](std::int32_t a, std::int32_t b, GraphEdgeKind kind) {
    // The first to claim a pair decides its kind and direction: after a link 3 to 7, a relation 7
    // to 3 is dropped.
    if (a == b || !nodes.contains(a) || !nodes.contains(b) || !seen.insert(a, b)) return;
    edges.push_back({a, b, kind});
  };
  if (includeLinks) {
    for (const GraphPair& link : source.links()) add(link.from, link.to, GraphEdgeKind::link);
  }
  if (filters.relations) {
    for (const GraphPair& link : source.relationLinks()) add(link.from, link.to, GraphEdgeKind::relation);
  }
  if (filters.hierarchy) {
    for (const std::int32_t page : nodes.items()) {
      const std::optional<std::string_view> parent = source.parentUid(page);
      if (!parent) continue;
      const std::int32_t up = source.find(*parent);
      if (up >= 0) add(page, up, GraphEdgeKind::hierarchy);
    }
  }
  return edges;
}

// In a whole map focus and depth are the same for every node, so degree decides first. Distinct
// uids break the last ties; without them the cut in build could keep either of two equal nodes.
bool GraphBuilder::compareNodes(const NodeKey& a, const NodeKey& b) {
  if (a.focus != b.focus) return a.focus;
  if (a.depth != b.depth) return a.depth < b.depth;
  if (a.degree != b.degree) return a.degree > b.degree;
  if (a.editedAt != b.editedAt) return a.editedAt > b.editedAt;
  return a.uid < b.uid;
}

GraphData GraphBuilder::build(const GraphSource& source, const PageSet& nodes, const std::vector<PendingEdge>& pending,
                              const Counts& inbound, int cap, const Counts* depths, std::int32_t focus) {
  // These degrees include edges to pages that may yet be cut. They serve the ranking only; the
  // nodes get a second count over the surviving edges.
  Counts provisional(place(source.pageCount()), 0);
  for (const PendingEdge& edge : pending) {
    ++provisional[place(edge.from)];
    ++provisional[place(edge.to)];
  }
  std::vector<NodeKey> keys;
  keys.reserve(nodes.size());
  for (const std::int32_t page : nodes.items()) {
    keys.push_back({page, source.uid(page), page == focus, depths ? (*depths)[place(page)] : 0, provisional[place(page)],
                    source.editedAt(page)});
  }
  // The order is total, so the first `cap` keys are the same whether the
  // whole list is sorted or only its head.
  GraphData data;
  const auto kept = static_cast<std::size_t>(cap);
  data.truncated = keys.size() > kept;
  if (data.truncated) {
    // Moves the best keys to the front unsorted, so only those need the full sort: of 5000 nodes
    // with a cap of 2000, 3000 are dropped here.
    std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kept), keys.end(), compareNodes);
    keys.resize(kept);
  }
  std::sort(keys.begin(), keys.end(), compareNodes);

  std::vector<std::int32_t> index(place(source.pageCount()), -1);
  for (std::size_t i = 0; i < keys.size(); ++i) index[place(keys[i].page)] = static_cast<std::int32_t>(i);

  std::vector<int> degrees(keys.size(), 0);
  for (const PendingEdge& edge : pending) {
    const std::int32_t from = index[place(edge.from)];
    const std::int32_t to = index[place(edge.to)];
    if (from < 0 || to < 0) continue;
    data.edges.push_back({from, to, edge.kind});
    ++degrees[place(from)];
    ++degrees[place(to)];
  }
  data.nodes.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    data.nodes.push_back({source.page(keys[i].page), inbound[place(keys[i].page)], degrees[i]});
  }
  // The focus sorts first, so a local graph reports 0; the whole map passes -1 and leaves this
  // unset.
  if (focus >= 0 && index[place(focus)] >= 0) data.focusIndex = index[place(focus)];
  return data;
}

}  // namespace vellumo
