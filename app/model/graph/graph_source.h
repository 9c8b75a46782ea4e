// What the map reads from the store: every live page as the graph sees it,
// the distinct page links and the distinct relation links. Filled by the
// store's read and turned into a graph by GraphBuilder.
//
// A workspace holds a hundred thousand pages and several hundred thousand
// links, and a map keeps two thousand of them at most, so the source is
// compact: the pages' texts in one buffer, each page addressed by its
// position in the read, and links as pairs of those positions. A page
// becomes a GraphPage record only when it is wanted.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// (source, target) of a page link, (from, to) of a relation link, as the
// positions of the two pages in the source.
struct GraphPair {
  std::int32_t from = 0;
  std::int32_t to = 0;

  bool operator==(const GraphPair&) const = default;
};

// The columns of one page row as the store read them; texts are borrowed
// for the length of the call that takes them.
struct GraphPageRow {
  std::string_view uid;
  std::string_view title;
  std::optional<std::string_view> icon;
  GraphNodeKind kind = GraphNodeKind::page;
  std::optional<std::string_view> parentUid;
  std::optional<std::string_view> collectionUid;
  GraphTime editedAt{};
};

class GraphSource {
 public:
  // Room for about `count` pages, so that filling does not grow the uid
  // index step by step.
  void reservePages(std::size_t count);
  // Filling, in the order of the read. A uid met a second time keeps its
  // first page.
  void addPage(const GraphPageRow& row);
  // Links and relation links by their pages' positions (from find()). Only
  // pairs of two different live pages count for the graph; the caller
  // leaves out the others.
  void addLink(std::int32_t from, std::int32_t to) { links_.push_back({from, to}); }
  void addRelationLink(std::int32_t from, std::int32_t to) { relationLinks_.push_back({from, to}); }

  // The position of the live page `uid`, or -1.
  std::int32_t find(std::string_view uid) const;
  // find() of every uid of `uids` into `found` (as long): for long lists,
  // where looking up several at once lets their memory arrive together.
  void findAll(const std::vector<std::string_view>& uids, std::vector<std::int32_t>& found) const;

  std::int32_t pageCount() const { return static_cast<std::int32_t>(pages_.size()); }
  std::string_view uid(std::int32_t page) const { return text(pages_[at(page)].uid); }
  GraphNodeKind kind(std::int32_t page) const { return pages_[at(page)].kind; }
  GraphTime editedAt(std::int32_t page) const { return pages_[at(page)].editedAt; }
  std::optional<std::string_view> parentUid(std::int32_t page) const { return optionalText(pages_[at(page)].parent); }
  std::optional<std::string_view> collectionUid(std::int32_t page) const {
    return optionalText(pages_[at(page)].collection);
  }
  // The page as a record of its own.
  GraphPage page(std::int32_t page) const;

  // In the order of the read.
  const std::vector<GraphPair>& links() const { return links_; }
  const std::vector<GraphPair>& relationLinks() const { return relationLinks_; }

 private:
  // A text of the buffer; `absent` for a missing optional text.
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool absent = false;
  };
  struct Row {
    Text uid;
    Text title;
    Text icon;
    Text parent;
    Text collection;
    GraphTime editedAt{};
    GraphNodeKind kind = GraphNodeKind::page;
  };

  static std::size_t at(std::int32_t page) { return static_cast<std::size_t>(page); }
  Text keep(std::string_view text);
  Text keep(const std::optional<std::string_view>& text);
  std::string_view text(const Text& t) const { return std::string_view(texts_).substr(t.offset, t.size); }
  std::optional<std::string_view> optionalText(const Text& t) const {
    return t.absent ? std::nullopt : std::optional<std::string_view>(text(t));
  }
  // Open addressing over the pages' positions, never more than half full.
  // A slot keeps the uid's hash and place in the buffer, so that a probe
  // reads the page's text only for a uid of the same hash.
  struct Slot {
    std::int32_t page = -1;  // -1: free
    std::uint32_t hash = 0;
    Text uid;
  };
  static std::uint32_t hashOf(std::string_view uid);
  void growIndex();
  std::size_t slotOf(std::string_view uid, std::uint32_t hash) const;

  std::string texts_;
  std::vector<Row> pages_;
  std::vector<Slot> slots_;
  std::vector<GraphPair> links_;
  std::vector<GraphPair> relationLinks_;
};

// The stored edit time (epoch milliseconds) as the graph's timestamp.
// Throws std::range_error beyond the range a timestamp can hold.
GraphTime graphTimeFromMs(long long ms);

}  // namespace vellumo
