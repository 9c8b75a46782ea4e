// A real database to read graphs from: pages, links and relation links
// written as rows, and helpers that show graphs as short texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "graph/graph_data.h"
#include "store/pages/graph_data_loader.h"
#include "store/write_path_fixture.h"

namespace vellumo::testing {

class GraphStoreTest : public WritePathTest {
 protected:
  static constexpr std::int64_t kDayMs = 86'400'000;

  // A live plain page edited at `editedAt` (epoch ms); `extra` sets more
  // columns ("parent_uid = 'a'", "trashed_at = 1", ...).
  void page(const std::string& uid, std::int64_t editedAt, const std::string& extra = "") {
    insertPage(uid, "Title " + uid, editedAt, extra);
  }
  void link(const std::string& from, const std::string& to) {
    const std::string block = from + ">" + to + "#" + std::to_string(++blocks_);
    run([=](SqlSession& s) {
      s.execute("INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES (?, ?, ?, 'page')",
                {from, block, to});
    });
  }
  void relation(const std::string& from, const std::string& to) {
    const std::string uid = "rel" + std::to_string(++blocks_);
    run([=](SqlSession& s) {
      s.execute("INSERT INTO relation_links (from_page_uid, property_uid, to_page_uid, sort_key, updated_at, hlc, uid) "
                "VALUES (?, 'prop', ?, 'a0', 1, 'hlc', ?)",
                {from, to, uid});
    });
  }
  GraphSource source() { return awaitTask(GraphDataLoader::inTransaction(*db)); }
  GraphTime now() const { return graphTimeFromMs(clock.nowMs()); }

  // The source's page links by uid, in the order of the read.
  static std::vector<std::pair<std::string, std::string>> linkUids(const GraphSource& source) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const GraphPair& link : source.links()) {
      out.emplace_back(std::string(source.uid(link.from)), std::string(source.uid(link.to)));
    }
    return out;
  }
  // The source's pages as records, by uid.
  static std::vector<GraphPage> pagesByUid(const GraphSource& source) {
    std::vector<GraphPage> out;
    for (std::int32_t i = 0; i < source.pageCount(); ++i) out.push_back(source.page(i));
    std::sort(out.begin(), out.end(), [](const GraphPage& a, const GraphPage& b) { return a.uid < b.uid; });
    return out;
  }

  static std::vector<std::string> uids(const GraphData& data) {
    std::vector<std::string> out;
    for (const GraphNode& node : data.nodes) out.push_back(node.page.uid);
    return out;
  }
  static std::vector<std::string> sortedUids(const GraphData& data) {
    std::vector<std::string> out = uids(data);
    std::sort(out.begin(), out.end());
    return out;
  }
  // "a>b link", direction as met, sorted.
  static std::vector<std::string> edges(const GraphData& data) {
    std::vector<std::string> out;
    for (const GraphEdge& edge : data.edges) {
      const char* kind = edge.kind == GraphEdgeKind::link       ? "link"
                         : edge.kind == GraphEdgeKind::relation ? "relation"
                                                                : "hierarchy";
      out.push_back(data.nodes[static_cast<std::size_t>(edge.from)].page.uid + ">" +
                    data.nodes[static_cast<std::size_t>(edge.to)].page.uid + " " + kind);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static const GraphNode& node(const GraphData& data, const std::string& uid) {
    for (const GraphNode& n : data.nodes) {
      if (n.page.uid == uid) return n;
    }
    throw std::out_of_range("no node " + uid);
  }

 private:
  int blocks_ = 0;
};

}  // namespace vellumo::testing
